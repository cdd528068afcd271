#pragma once
// The flat route for ALi chipsets whose ROM window below 1 MB shows the
// flash chip only while a chipset register is switched around the read: the
// chipset code supplies the two hooks. Writes need no switching and are the
// flat route's.
#include <functional>

#include "flash/flash_bus.h"

namespace romsmith {

class HookedReadRoute final : public FlashRoute {
public:
    static constexpr PhysAddr kChipBase{0x000E0000};
    using Hook = std::function<void()>;

    // Either hook may be empty.
    HookedReadRoute(FlashBus& bus, Hook enter, Hook leave);
    // Installs the route on the bus and places the chip at its window.
    static void InstallOn(FlashBus& bus, Hook enter, Hook leave);

    uint8_t ReadByte(ChipOffset offset) override;
    void WriteByte(ChipOffset offset, uint8_t value) override { flat_.WriteByte(offset, value); }
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override;
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override {
        flat_.WriteBlock(source, offset, count);
    }
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override;

private:
    // Runs a flat read between the hooks with interrupts off, so no handler
    // reads the window while it shows the chip; the interrupt flag is
    // restored afterwards.
    template <typename Read>
    auto Hooked(Read read);

    Machine& machine_;
    FlatRoute flat_;
    Hook enter_;
    Hook leave_;
};

}  // namespace romsmith
