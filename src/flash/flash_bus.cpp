/*
 * Installs and swaps the route behind the bus, and carries out the flat route's block transfers at
 * the chip base, which is read anew for each call.
 */
#include "flash/flash_bus.h"

#include <utility>

namespace romsmith {

// The route is made in the body because its constructor already asks this bus for hardware_.
FlashBus::FlashBus(HardwareAccess& hardware) : hardware_(hardware) {
    (void)Install(std::make_unique<FlatRoute>(*this));
}

std::unique_ptr<FlashRoute> FlashBus::Install(std::unique_ptr<FlashRoute> route) {
    std::swap(route_, route);
    // Must follow every swap, or single cycles would bypass the new route.
    flat_ = dynamic_cast<FlatRoute*>(route_.get());
    return route;
}

void FlatRoute::ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
    hardware_.CopyPhys(bus_.ChipBase() + offset.value, destination, count);
}

void FlatRoute::WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) {
    hardware_.CopyPhysBytes(source, bus_.ChipBase() + offset.value, count);
}

bool FlatRoute::CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
    return hardware_.ComparePhys(bus_.ChipBase() + offset.value, address, count);
}

}  // namespace romsmith
