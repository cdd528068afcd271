#include "flash/hooked_read_route.h"

#include <memory>
#include <utility>

namespace romsmith {

HookedReadRoute::HookedReadRoute(FlashBus& bus, Hook enter, Hook leave)
    : machine_(bus.Hardware().machine()), flat_(bus), enter_(std::move(enter)), leave_(std::move(leave)) {}

void HookedReadRoute::InstallOn(FlashBus& bus, Hook enter, Hook leave) {
    bus.Install(std::make_unique<HookedReadRoute>(bus, std::move(enter), std::move(leave)));
    bus.SetChipBase(kChipBase);
}

template <typename Read>
auto HookedReadRoute::Hooked(Read read) {
    const bool were_enabled = machine_.InterruptsEnabled();
    machine_.DisableInterrupts();
    if (enter_) enter_();
    auto result = read();
    if (leave_) leave_();
    // Comes after the leave hook, so a handler meets the window switched back; a caller that had
    // interrupts off keeps them off.
    if (were_enabled) machine_.EnableInterrupts();
    return result;
}

uint8_t HookedReadRoute::ReadByte(ChipOffset offset) {
    return Hooked([&] { return flat_.ReadByte(offset); });
}

void HookedReadRoute::ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
    Hooked([&] {
        flat_.ReadBlock(offset, destination, count);
        // A dummy result, because Hooked stores what the read returns.
        return true;
    });
}

bool HookedReadRoute::CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
    return Hooked([&] { return flat_.CompareBlock(offset, address, count); });
}

}  // namespace romsmith
