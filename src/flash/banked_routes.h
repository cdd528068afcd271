#pragma once
// Routes for ALi chipsets that show a 256 KB chip through a smaller window
// and switch the upper half in with a chipset bit. Chip offsets below the
// boundary are bank 1, the rest bank 2 at offset minus the boundary; block
// operations are split at the boundary into one part per bank.
#include <cstdint>
#include <functional>
#include <utility>

#include "flash/flash_bus.h"

namespace romsmith {

class BankedRoute : public FlashRoute {
public:
    static constexpr uint8_t kLowerBank = 1;
    static constexpr uint8_t kUpperBank = 2;

    uint8_t ReadByte(ChipOffset offset) override;
    void WriteByte(ChipOffset offset, uint8_t value) override;
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override;
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override;
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override;

protected:
    BankedRoute(FlashBus& bus, uint32_t boundary) : bus_(bus), boundary_(boundary) {}

    // Switches the chipset to the bank unless it is CurrentBank already.
    void SelectBank(uint8_t bank);
    // Where a write cycle at this offset within the selected bank goes.
    virtual PhysAddr WriteAddress(uint32_t bank_offset) const = 0;
    virtual void SwitchBank(uint8_t bank) = 0;

    FlashBus& bus_;

private:
    PhysAddr ReadAddress(uint32_t bank_offset) const { return bus_.ChipBase() + bank_offset; }
    uint32_t boundary_;
};

// A 64 KB window at FFFF0000h; bit 5 of the chipset's register 2Bh (ports
// 22h/23h) selects the lower bank when set. Writes go through the BIOS
// segment at F0000h instead of through the window.
class Banked64Route final : public BankedRoute {
public:
    static constexpr uint32_t kBoundary = 0x10000;
    static constexpr PhysAddr kChipBase{0xFFFF0000};
    static constexpr PhysAddr kWriteWindow{0x000F0000};

    explicit Banked64Route(FlashBus& bus) : BankedRoute(bus, kBoundary) {}
    // Installs the route on the bus and places the chip at its window.
    static void InstallOn(FlashBus& bus);

private:
    PhysAddr WriteAddress(uint32_t bank_offset) const override { return kWriteWindow + bank_offset; }
    void SwitchBank(uint8_t bank) override;
};

// A 128 KB window; address line A17 of the chip comes from a power-management
// output, bit 19 of the PM device's configuration doubleword C0h (set: upper
// bank). The chip stays at the ChipBase that detection finds.
class Banked128Route final : public BankedRoute {
public:
    static constexpr uint32_t kBoundary = 0x20000;

    // The PM device's configuration doubleword C0h, read and written through
    // the chipset's PCI configuration access.
    struct BankRegister {
        std::function<uint32_t()> Read;
        std::function<void(uint32_t)> Write;
    };

    Banked128Route(FlashBus& bus, BankRegister bank_register)
        : BankedRoute(bus, kBoundary), bank_register_(std::move(bank_register)) {}

private:
    PhysAddr WriteAddress(uint32_t bank_offset) const override { return bus_.ChipBase() + bank_offset; }
    void SwitchBank(uint8_t bank) override;

    BankRegister bank_register_;
};

}  // namespace romsmith
