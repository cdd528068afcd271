#pragma once
// The I/O port bus: 65 536 ports, each answered by at most one device (the
// one mapped last). Ports nobody answers read all ones and lose writes.
// Every access is traced, answered or not, since the trace is a record of
// what the program put on the bus.
#include <cstdint>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "dos_runtime/bus_trace.h"

namespace romsmith::machine {

class PortBus {
public:
    PortBus();

    void Map(uint16_t first, uint16_t last, dos_runtime::PortDevice& device);
    void Unmap(uint16_t first, uint16_t last);
    dos_runtime::PortDevice* DeviceAt(uint16_t port) const { return devices_[port]; }

    void SetTrace(dos_runtime::BusTrace* trace) { trace_ = trace; }

    // width: 1, 2 or 4. An access whose bytes belong to different devices is
    // split into byte accesses, as the bus does for 8-bit devices.
    uint32_t In(uint16_t port, unsigned width);
    void Out(uint16_t port, uint32_t value, unsigned width);

private:
    std::vector<dos_runtime::PortDevice*> devices_;
    dos_runtime::BusTrace* trace_ = nullptr;
};

}  // namespace romsmith::machine
