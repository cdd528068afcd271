#pragma once
// Boards that wired a chipset output or a Super I/O pin to the flash chip's
// write protection: recognised by the Award BIOS ID or the DMI board text,
// their steps hang off the chipset method their chipset uses. Also the
// reading of the Award BIOS ID itself.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chipset/board_identity.h"
#include "chipset/chipset_info.h"
#include "chipset/pci_config.h"
#include "chipset/super_io.h"
#include "platform/hardware_access.h"
#include "platform/log.h"
#include "ui/console.h"

namespace romsmith {

// Which board step a method runs after its own registers.
enum class BoardStep { PiixGpo, IchGpio, Via686Gpo, Vt8233Boards };

// The scan of the BIOS ID text for the ID after its last dash that has at
// least three characters behind it (the text is the 80 bytes at F000:EC71).
BiosIdBytes AwardIdFromText(std::span<const uint8_t> text);

class AwardBiosId {
public:
    static constexpr PhysAddr kIdAddress{0xFFFFFFE8};
    static constexpr PhysAddr kTextAddress{0x000FEC71};
    static constexpr uint32_t kTextLength = 80;

    AwardBiosId(HardwareAccess& hardware, Log& log, Console& console, BoardIdentity& identity)
        : hardware_(hardware), log_(log), console_(console), identity_(identity) {}

    // Fills BiosId, shows it at column 73 of row 23 and logs it.
    void ReadAwardBiosId();

private:
    HardwareAccess& hardware_;
    Log& log_;
    Console& console_;
    BoardIdentity& identity_;
};

class BoardSteps {
public:
    BoardSteps(PciConfig& pci, HardwareAccess& hardware, Log& log, SuperIo& super_io, const BoardIdentity& identity,
               const ChipsetInfo& chipset)
        : pci_(pci), hardware_(hardware), log_(log), super_io_(super_io), identity_(identity), chipset_(chipset) {}

    void SwitchOn(BoardStep step);
    void SwitchOff(BoardStep step);

    // Set when the PIIX4 step changed the GPO at the last switch-on.
    bool GpoChanged() const { return piix_.GpoChanged; }

private:
    struct PiixSaved {
        bool GpoChanged = false;
        uint32_t pm_base = 0;
        uint32_t pm_misc = 0;  // function 3 register 80h
        uint32_t gpo = 0;      // ports 6134h-6137h, 6134h lowest
    };
    struct PortSaved {
        bool changed = false;
        uint16_t base = 0;
        uint32_t value = 0;
    };

    void PiixGpoOn();
    void PiixGpoOff();
    void IchGpioOn();
    void IchGpioOff();
    void Via686GpoOn();
    void Via686GpoOff();
    void Vt8233BoardsOn();
    void Vt8233BoardsOff();
    void A7v266SuperIo(bool on);

    uint32_t ReadPiixGpo();
    // Logs "changed to" with the value read back, and a line before it when
    // a bit the step decided did not take the value written.
    void LogGpoChange(std::string_view prefix, uint32_t written, uint32_t now, uint32_t decided,
                      const std::string& shown);
    bool BiosIdIsOneOf(std::span<const std::string_view> keys) const;
    uint32_t SouthFunction(uint8_t function, uint8_t reg);
    void WriteSouthFunction(uint8_t function, uint8_t reg, uint32_t value);
    void OrPort(uint16_t port, uint8_t bits);
    void AndPort(uint16_t port, uint8_t bits);

    PciConfig& pci_;
    HardwareAccess& hardware_;
    Log& log_;
    SuperIo& super_io_;
    const BoardIdentity& identity_;
    const ChipsetInfo& chipset_;
    PiixSaved piix_;
    PortSaved ich_;
    PortSaved via_;
};

}  // namespace romsmith
