#pragma once
// Switching flash write access on and off: through a BIOS maker's interface
// when one was found, otherwise with the north, south and LPC methods chosen
// at identification, applied in that order and restored in the same order.
#include <cstdint>

#include "chipset/bios_interfaces.h"
#include "chipset/board_methods.h"
#include "chipset/chipset_info.h"
#include "chipset/flash_route_control.h"
#include "chipset/pci_config.h"
#include "chipset/register_journal.h"
#include "chipset/super_io.h"
#include "chipset/write_enable_methods.h"
#include "platform/gate_record.h"
#include "platform/hardware_access.h"
#include "platform/log.h"
#include "platform/result.h"

namespace romsmith {

class FlashWriteAccess {
public:
    static constexpr PhysAddr kHookedChipBase{0x000E0000};
    static constexpr PhysAddr kBanked64ChipBase{0xFFFF0000};

    FlashWriteAccess(ChipsetInfo& chipset, PciConfig& pci, HardwareAccess& hardware, Log& log, SuperIo& super_io,
                     BiosInterfaces& bios, BoardSteps& boards, FlashRouteControl& routes)
        : chipset_(chipset),
          pci_(pci),
          hardware_(hardware),
          log_(log),
          super_io_(super_io),
          bios_(bios),
          boards_(boards),
          routes_(routes) {}

    // False when switching off left the gate open: where the machine keeps
    // a gate record, each restored register is read back.
    bool SetFlashWriteAccess(bool on);
    // The machine keeps the closed state on record while the gate is open
    // (nullptr: it does not). The first switch-on then restores what a
    // dead run recorded and closes a gate it finds open.
    void SetGateRecord(GateRecordStore* store) { record_ = store; }

    // The hooks of the hooked read route: register 4Ch of the north bridge
    // around each read, from the value saved at switch-on.
    void AliEnterHook();
    void AliLeaveHook();

    // The power-management function whose register C0h drives A17 (set by
    // the A17 step; none before).
    DevFn PmuLocation;

    const RegisterJournal& Journal(MethodSlot slot) const { return journals_[size_t(slot)]; }

private:
    // The first switch-on where a record is kept: the record a dead run
    // left is restored, then any identified method found open is closed.
    void RecoverGate();
    void RestoreRecord(const std::string& text);
    void CloseFoundOpen(MethodCode method);
    bool IsMethodRegister(const RegisterRef& reg) const;
    // Empty when the record now holds every register changed so far.
    Result<void> KeepRecord();
    // False when the code has no method row: nothing was changed.
    bool SwitchOn(MethodCode method);
    // False when a restored register still lets writes through.
    bool SwitchOff(MethodSlot slot);
    void Apply(const MethodRow& row, const MethodStep& step, RegisterJournal& journal);
    void Extra(MethodExtra extra, RegisterJournal& journal);
    void AliA17Step(RegisterJournal& journal);
    void Board(BoardStep step, RegisterJournal& journal);
    RegisterRef Resolve(const MethodStep& step) const;
    // A step's configuration register, index/data pair or port, named to
    // the machine before its first use.
    void OpenRegister(const RegisterRef& reg);
    uint32_t Read(const RegisterRef& reg);
    // The register as the step left it, and a line when a decided bit did
    // not take the value written (a bridge that locks its gate, a missing
    // device).
    uint32_t ReadBack(const RegisterRef& reg, const MethodStep& step, std::string_view prefix, uint32_t written);
    void Write(const RegisterRef& reg, uint32_t value);

    ChipsetInfo& chipset_;
    PciConfig& pci_;
    HardwareAccess& hardware_;
    Log& log_;
    SuperIo& super_io_;
    BiosInterfaces& bios_;
    BoardSteps& boards_;
    FlashRouteControl& routes_;
    RegisterJournal journals_[3];
    uint32_t ali_saved_4c_ = 0;
    GateRecordStore* record_ = nullptr;
    bool recovered_ = false;
};

}  // namespace romsmith
