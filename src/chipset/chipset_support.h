#pragma once
// The chipset and board support as the shell sees it: one object that owns
// the subsystem's state (the identified chipset, the Super I/O port, the BIOS
// interface tables, the board identity, the methods' saved registers) and
// offers its operations.
#include "chipset/bios_interfaces.h"
#include "chipset/board_identity.h"
#include "chipset/board_methods.h"
#include "chipset/chipset_identification.h"
#include "chipset/chipset_info.h"
#include "chipset/dmi.h"
#include "chipset/flash_route_control.h"
#include "chipset/flash_write_access.h"
#include "chipset/pci_config.h"
#include "chipset/super_io.h"
#include "platform/hardware_access.h"
#include "platform/log.h"
#include "ui/console.h"

namespace romsmith {

class ChipsetSupport {
public:
    ChipsetSupport(HardwareAccess& hardware, Log& log, Console& console, FlashRouteControl& routes);
    ChipsetSupport(const ChipsetSupport&) = delete;
    ChipsetSupport& operator=(const ChipsetSupport&) = delete;

    void ResetChipsetState() { identification_.ResetChipsetState(); }
    [[nodiscard]] bool IdentifyChipset() { return identification_.IdentifyChipset(); }
    bool SetFlashWriteAccess(bool on) { return write_access_.SetFlashWriteAccess(on); }
    // Also hands the board text to the board steps.
    bool FindDmiBoardInfo();
    // Sets every byte of BiosId to 00h; the shell does so before it decides
    // whether to read the ID.
    void ClearBiosId() { identity_.BiosId = {}; }
    void ReadAwardBiosId() { award_id_.ReadAwardBiosId(); }

    const ChipsetInfo& Info() const { return info_; }
    const std::string& ChipsetName() const { return info_.ChipsetName; }
    const BoardIdentity& Identity() const { return identity_; }
    const DmiInfo& Dmi() const { return dmi_.Info(); }
    PciConfig& Pci() { return pci_; }
    SuperIo& SuperIoChip() { return super_io_; }
    // A machine shared with an operating system (Super I/O chips it does not
    // know are left out of configuration mode).
    void SetRealMachine() { super_io_.LeaveUnknownChips(); }
    BiosInterfaces& Bios() { return bios_; }
    FlashWriteAccess& WriteAccess() { return write_access_; }
    const BoardSteps& Boards() const { return boards_; }

private:
    ChipsetInfo info_;
    BoardIdentity identity_;
    PciConfig pci_;
    SuperIo super_io_;
    BiosInterfaces bios_;
    DmiBoardInfo dmi_;
    AwardBiosId award_id_;
    BoardSteps boards_;
    ChipsetIdentification identification_;
    FlashWriteAccess write_access_;
};

}  // namespace romsmith
