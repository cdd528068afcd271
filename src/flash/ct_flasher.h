#pragma once
// The c't Flasher: an 8-bit ISA programmer card with a socket for a chip of
// up to 512 KB. A 2 KB window in upper memory shows one page of the chip;
// the card's page register, one I/O port, selects the page (chip address
// bits 18-11) and reads back the jumpers that place the window.
#include <cstdint>

#include "flash/flash_bus.h"
#include "flash/flash_engine.h"
#include "platform/addresses.h"

namespace romsmith {

class CtFlasherRoute final : public FlashRoute {
public:
    static constexpr uint32_t kPageSize = 0x800;
    // Chips below 512 KB sit in the upper half of the card's address range.
    static constexpr uint32_t kSmallChipBit = 0x40000;

    // The engine's LargeChip decides the addressing at every access, so the
    // ID cycles of detection go out as for a chip below 512 KB.
    CtFlasherRoute(FlashEngine& engine, Port port, PhysAddr window)
        : engine_(engine), hardware_(engine.Bus.Hardware()), port_(port), window_(window) {}

    uint8_t ReadByte(ChipOffset offset) override;
    void WriteByte(ChipOffset offset, uint8_t value) override;
    // In pieces that never cross a 2 KB page, each after writing its page.
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override;
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override;
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override;

    uint8_t Page(ChipOffset offset) const;
    PhysAddr Address(ChipOffset offset) const { return window_ + (offset.value & (kPageSize - 1)); }

private:
    // Calls piece(chip offset, memory index, length) for each page-bounded
    // piece after selecting its page; stops early when piece answers false.
    template <typename Piece>
    bool ForEachPiece(ChipOffset offset, uint32_t count, Piece piece);
    void SelectPage(ChipOffset offset) { hardware_.PortOut8(port_, Page(offset)); }

    FlashEngine& engine_;
    HardwareAccess& hardware_;
    Port port_;
    PhysAddr window_;
};

class CtFlasher {
public:
    static constexpr uint16_t kFirstPort = 0x200;
    static constexpr uint16_t kLastPort = 0x3FC;
    static constexpr uint32_t kFirstWindow = 0xC0000;

    explicit CtFlasher(FlashEngine& engine) : engine_(engine) {}

    // The page register's port; 0 asks DetectCtFlasher to search for the card.
    uint16_t CtPort = 0;
    PhysAddr CtWindow;

    // Finds the card (searching when CtPort is 0), sets CtWindow and
    // ChipBase and installs the CtFlasherRoute; false when no card answers.
    // A port that was given is not searched around.
    [[nodiscard]] bool DetectCtFlasher();

private:
    bool Present(uint16_t port);

    FlashEngine& engine_;
};

}  // namespace romsmith
