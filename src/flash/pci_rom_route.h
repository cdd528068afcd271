#pragma once
// The flash chip of a PCI network card reached through its controller's ROM
// access registers instead of through the expansion-ROM window, which these
// controllers do not let the host write. Each byte operation drives one of
// six register handshakes; the block operations are built on them, a byte
// at a time.
#include <cstdint>

#include "flash/flash_bus.h"
#include "flash/flash_engine.h"
#include "platform/addresses.h"

namespace romsmith {

// The ROM access registers of one controller family, relative to the card's
// I/O base:
//   A  one doubleword (at A0h): address in bits 8-25, data in bits 0-7,
//      bit 27 read and bit 26 write, each busy until the controller is done;
//   B  address at 28h, control at 24h: bit 14 read, bit 13 write, bit 11
//      cleared (it selects the serial EEPROM instead of the boot ROM);
//   C  address at 4h, data byte at 8h;
//   D  one doubleword (D4h or 30h): address in the low bits, data in bits
//      24-31, with the strobe bits 1Ah (read) or 16h (write) in bits 16-23;
//   E  address word at 8Ch, data to write at 8Fh, command at 90h (01h read,
//      02h write) whose bit 7 is set when done, read data at 91h;
//   F  address at 40h, data byte at 44h.
enum class RomPattern : uint8_t { A, B, C, D, E, F };

struct RomRegisters {
    RomPattern Pattern = RomPattern::A;
    // The register of Patterns A and D; the others use fixed offsets.
    uint8_t Offset = 0;
};

class PciRomRoute final : public FlashRoute {
public:
    // Status polls of Patterns A, B and E before the controller is taken as
    // not answering. A controller finishes a ROM cycle within a few polls;
    // this is far beyond that and still only milliseconds.
    static constexpr uint32_t kPollLimit = 10000;

    // io_base: CardIoBase (FFFFh when the card has no I/O range; the
    // accesses then go to ports that do not answer).
    PciRomRoute(FlashEngine& engine, RomRegisters registers, Port io_base);

    uint8_t ReadByte(ChipOffset offset) override;
    void WriteByte(ChipOffset offset, uint8_t value) override;
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override;
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override;
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override;

    // Busy-waits that reached their bound since the route was installed.
    uint32_t Timeouts() const { return timeouts_; }

private:
    // Polls until done answers true. Once a wait has reached its bound the
    // controller is taken as not answering: later waits poll once, so a dead
    // card costs a backup read no more than the accesses themselves, until
    // a handshake completes again. The first wait of each such stretch is
    // logged.
    template <typename Done>
    uint32_t WaitUntil(Port status, Done done);

    FlashEngine& engine_;
    HardwareAccess& hardware_;
    RomRegisters registers_;
    Port io_base_;
    bool answering_ = true;
    uint32_t timeouts_ = 0;
};

// Installs the route for the card on the engine's bus; ChipBase is left as
// the shell set it (the expansion-ROM address), which the route does not use.
void InstallPciRomRoute(FlashEngine& engine, RomRegisters registers, Port io_base);

}  // namespace romsmith
