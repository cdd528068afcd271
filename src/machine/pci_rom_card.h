#pragma once
// A PCI card with a flash chip as its boot ROM: the expansion-ROM base
// register, the windows it opens in memory, and the controller registers
// through which some network controllers reach the chip.
//
// Models:
// - The expansion-ROM register (30h): address bits from the ROM size up and
//   the enable bit writable, the rest reading 0, so a write of FFFFFFFFh
//   reads back the size. The ROM decodes at its address while the enable
//   bit and the command register's memory-space bit are both set; the chip
//   sees the low address bits (a chip smaller than the ROM repeats). A ROM
//   decoded below 1 MB (RAM, the BIOS segment, the option ROMs) or in the
//   16 MB below 4 GB (the boot flash the chipset decodes) answers the same
//   cycles as the memory there: the machine records it as a fault. Sizing
//   the register with the enable bit set does that (FFFFFFFFh places the
//   ROM at the top of 4 GB, 00000001h at 0).
// - Base-address registers from the profile: an I/O range of 256 ports
//   (decoded while the command's I/O-space bit is set) and 4 KB memory
//   ranges; the command register as the BIOS left it (I/O and memory space
//   on where the card has such a range).
// - By vendor and device ID, the controller's ROM access:
//   * plain cards: the chip is read and written through the ROM window;
//   * SMSC LAN83C175: through the window, writes only while bit 8 of the
//     doubleword at I/O base + 10h is set;
//   * 3Dfx Banshee: through the window, writes only while bit 4 of
//     configuration doubleword 14h is set;
//   * Adaptec AIC-6915: read and written through the first memory range,
//     the ROM window reads only;
//   * the six register interfaces (the ROM window reads only):
//     A  STMicroelectronics STE10/100 and ADMtek, doubleword at A0h: data in
//        bits 0-7, address in bits 8-25, bit 27 starts a read and bit 26 a
//        write, each reading set while the controller is busy; bits 28-31
//        are other settings, kept as written;
//     B  Winbond W89C840: address at 28h, control at 24h with the data in
//        bits 0-7, bit 14 read and bit 13 write (busy while set); while bit
//        11 selects the serial EEPROM the boot ROM is not reached (reads
//        FFh, writes lost). The controller starts with bit 11 set, as a
//        driver's EEPROM read leaves it;
//     C  3Com EtherLink XL: address at 4h, each data access at 8h is a chip
//        cycle;
//     D  Realtek RTL8129/8139 at D4h, RTL8169 at 30h: a doubleword with the
//        address in bits 0-16 and the data in bits 24-31; with bit 20
//        (software access) set, bit 19 low writes the data to the chip, and
//        bit 18 low lets the chip drive bits 24-31 when the register is read;
//     E  VIA Rhine: address word at 8Ch, data to write at 8Fh, command at
//        90h (01h read, 02h write) whose bit 7 reads 0 while busy and 1 when
//        done, read data at 91h;
//     F  Sundance ST201: address at 40h, each data access at 44h is a chip
//        cycle.
//   A busy controller stays busy for kBusyReads reads of its status and
//   ignores a new command meanwhile; the data of a read appears when it is
//   done. Every chip cycle is made once, when the program asks for it.
// Not modelled: the network functions, serial EEPROMs, bus-master cycles,
// 64-bit base-address registers (a test may set one with Set).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dos_runtime/bus_device.h"
#include "machine/emulated_pc.h"
#include "machine/pci_bus.h"
#include "machine/profile.h"

namespace romsmith::machine {

enum class CardController : uint8_t {
    Plain,
    SmscEpic,
    Banshee,
    Starfire,
    PatternA,
    PatternB,
    PatternC,
    PatternD8139,
    PatternD8169,
    PatternE,
    PatternF,
};

// The controller a card of this vendor and device carries.
CardController ControllerOf(uint16_t vendor, uint16_t device);

class PciRomCard final : public PciFunction {
public:
    static constexpr uint32_t kIoRangeSize = 0x100;
    static constexpr uint32_t kMemoryRangeSize = 0x1000;
    static constexpr unsigned kBusyReads = 2;

    // chip: what sits in the ROM socket (a flash model or a plain ROM),
    // chip_span: the addresses it decodes (a power of two). The card maps
    // its windows into pc as its registers say; pc must outlive the card.
    PciRomCard(EmulatedPc& pc, const PciFunctionProfile& profile, std::unique_ptr<dos_runtime::MemoryDevice> chip,
               uint32_t chip_span);
    ~PciRomCard() override;
    PciRomCard(const PciRomCard&) = delete;
    PciRomCard& operator=(const PciRomCard&) = delete;

    CardController Controller() const { return controller_; }
    uint32_t RomSize() const { return rom_size_; }
    dos_runtime::MemoryDevice& Chip() { return *chip_; }

    // Where the windows are decoded now; nullopt when they are not.
    std::optional<uint32_t> RomWindow() const { return rom_at_; }
    std::optional<uint16_t> IoRange() const { return io_at_; }
    std::optional<uint32_t> MemoryRange() const { return memory_at_; }
    // A controller register as it holds now, without an I/O cycle.
    uint32_t Register32(uint8_t offset) const;
    // Whether a write through the ROM window reaches the chip.
    bool WindowWritesReachChip() const;

protected:
    void AfterWrite(uint8_t reg, unsigned width) override;

private:
    class Window;
    class Registers;

    void Remap();
    void RecordDecodeConflict(uint32_t rom);
    std::optional<uint8_t> FirstBar(bool io) const;

    EmulatedPc& pc_;
    CardController controller_;
    uint32_t rom_size_;
    uint32_t chip_span_;
    std::unique_ptr<dos_runtime::MemoryDevice> chip_;
    std::unique_ptr<Window> rom_window_;
    std::unique_ptr<Window> memory_window_;
    std::unique_ptr<Registers> registers_;
    std::optional<uint32_t> rom_at_;
    std::optional<uint16_t> io_at_;
    std::optional<uint32_t> memory_at_;
};

}  // namespace romsmith::machine
