#pragma once
// A device with an 8-bit data path. A 16- or 32-bit access to it becomes
// byte accesses to consecutive ports, low byte first, as the ISA bus
// splits them.
#include <cstdint>

#include "dos_runtime/bus_device.h"

namespace romsmith::dos_runtime {

class IsaDevice : public PortDevice {
public:
    virtual uint8_t In8(uint16_t port) = 0;
    virtual void Out8(uint16_t port, uint8_t value) = 0;

    uint32_t In(uint16_t port, unsigned width) final {
        uint32_t value = 0;
        for (unsigned i = 0; i < width; ++i) value |= uint32_t(In8(uint16_t(port + i))) << (8 * i);
        return value;
    }
    void Out(uint16_t port, uint32_t value, unsigned width) final {
        for (unsigned i = 0; i < width; ++i) Out8(uint16_t(port + i), uint8_t(value >> (8 * i)));
    }
};

}  // namespace romsmith::dos_runtime
