/*
 * Routes port reads and writes through a table with one device pointer per port. An access goes to
 * the device whole when all its ports share one owner, otherwise byte by byte in ascending port
 * order, low byte first.
 */
#include "machine/port_bus.h"

namespace romsmith::machine {

namespace {
// Width 4 is handled apart because shifting a 32-bit value by 32 is undefined; width 2 gives
// FFFFh.
uint32_t AllOnes(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
}  // namespace

PortBus::PortBus() : devices_(65536, nullptr) {}

void PortBus::Map(uint16_t first, uint16_t last, dos_runtime::PortDevice& device) {
    // The counter is wider than a port, so the loop still ends when last is FFFFh.
    for (uint32_t p = first; p <= last; ++p) devices_[p] = &device;
}

void PortBus::Unmap(uint16_t first, uint16_t last) {
    for (uint32_t p = first; p <= last; ++p) devices_[p] = nullptr;
}

uint32_t PortBus::In(uint16_t port, unsigned width) {
    dos_runtime::PortDevice* device = devices_[port];
    bool whole = true;
    for (unsigned i = 1; i < width; ++i)
        if (devices_[uint16_t(port + i)] != device) whole = false;

    // Port numbers wrap, so a word read at FFFFh takes its high byte from port 0.
    uint32_t value = 0;
    if (whole) {
        value = device ? device->In(port, width) & AllOnes(width) : AllOnes(width);
    } else {
        for (unsigned i = 0; i < width; ++i) {
            const uint16_t p = uint16_t(port + i);
            const uint32_t byte = devices_[p] ? devices_[p]->In(p, 1) & 0xFF : 0xFF;
            value |= byte << (8 * i);
        }
    }
    if (trace_) trace_->Port(dos_runtime::PortAccess::In, port, value, width);
    return value;
}

void PortBus::Out(uint16_t port, uint32_t value, unsigned width) {
    value &= AllOnes(width);
    // Traced before the device acts, whereas In must wait for the value.
    if (trace_) trace_->Port(dos_runtime::PortAccess::Out, port, value, width);
    dos_runtime::PortDevice* device = devices_[port];
    bool whole = true;
    for (unsigned i = 1; i < width; ++i)
        if (devices_[uint16_t(port + i)] != device) whole = false;

    if (whole) {
        if (device) device->Out(port, value, width);
        return;
    }
    for (unsigned i = 0; i < width; ++i) {
        const uint16_t p = uint16_t(port + i);
        if (devices_[p]) devices_[p]->Out(p, (value >> (8 * i)) & 0xFF, 1);
    }
}

}  // namespace romsmith::machine
