#pragma once
// The two ways the native backend reaches the machine: I/O ports and
// windows of physical memory. The backend's logic sits on these interfaces,
// so it is tested against fakes; the Linux forms (linux_hardware.h) are
// made only after the preflight has passed, inside the machine to flash.
#include <cstdint>
#include <memory>
#include <string>

#include "host/native/allow_list.h"
#include "dos_runtime/bus_device.h"

namespace romsmith::host {

class PortIo {
public:
    virtual ~PortIo() = default;
    // Asks the kernel for access to the range; empty when granted.
    [[nodiscard]] virtual std::string Grant(PortRange range) = 0;
    // width 1, 2 or 4; only ports granted before are passed here.
    virtual uint32_t In(uint16_t port, unsigned width) = 0;
    virtual void Out(uint16_t port, uint32_t value, unsigned width) = 0;
};

struct [[nodiscard]] WindowMapping {
    std::unique_ptr<dos_runtime::MemoryDevice> device;  // offset 0 = the window's first byte
    std::string error;
    bool ok() const { return device != nullptr; }
};

class PhysicalMemory {
public:
    virtual ~PhysicalMemory() = default;
    // Maps the window (already checked against the memory map). A
    // read-only window loses writes.
    virtual WindowMapping Map(const MemoryWindow& window) = 0;
};

}  // namespace romsmith::host
