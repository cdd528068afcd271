#pragma once
// The three ways the native backend reaches the machine: I/O ports,
// windows of physical memory and PCI configuration space through the
// kernel. The backend's logic sits on these interfaces,
// so it is tested against fakes; the Linux forms (linux_hardware.h) are
// made only after the preflight has passed, inside the machine to flash.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dos_runtime/bus_device.h"
#include "host/native/allow_list.h"
#include "platform/addresses.h"
#include "platform/result.h"

namespace romsmith::host {

class PortIo {
public:
    virtual ~PortIo() = default;
    // Asks the kernel for access to the range, or says why it was refused.
    virtual Result<void> Grant(PortRange range) = 0;
    // width 1, 2 or 4; only ports granted before are passed here. An access
    // the kernel would not allow is not made: it is refused, and says why.
    virtual Result<uint32_t> In(uint16_t port, unsigned width) = 0;
    virtual Result<void> Out(uint16_t port, uint32_t value, unsigned width) = 0;
};

class PhysicalMemory {
public:
    virtual ~PhysicalMemory() = default;
    // Maps the window (already checked against the memory map): the device
    // whose offset 0 is the window's first byte. A read-only window loses
    // writes.
    virtual Result<std::unique_ptr<dos_runtime::MemoryDevice>> Map(const MemoryWindow& window) = 0;
};

// PCI configuration space as the kernel offers it: the kernel serialises
// these accesses with its own configuration cycles, which raw CF8h/CFCh
// cycles from user space would race.
class ConfigSpace {
public:
    virtual ~ConfigSpace() = default;
    // width 1, 2 or 4 at offset (aligned to the width); nullopt when the
    // function does not exist; an error when it does and the read failed
    // (the kernel refused it, or gave fewer bytes).
    virtual Result<std::optional<uint32_t>> Read(uint8_t bus, DevFn devfn, uint8_t offset, unsigned width) = 0;
    // Writes the register, or says why not.
    virtual Result<void> Write(uint8_t bus, DevFn devfn, uint8_t offset, uint32_t value, unsigned width) = 0;
    // The name of the kernel driver bound to the function; empty: none.
    virtual std::string Driver(uint8_t bus, DevFn devfn) = 0;
};

}  // namespace romsmith::host
