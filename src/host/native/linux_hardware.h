#pragma once
// Port I/O and physical memory on Linux: ioperm (iopl(3) only when ioperm
// is refused) and /dev/mem opened with O_SYNC, so the maps are uncached.
// Made only by OpenNativeMachine after the preflight; nothing else may
// create them.
#include <memory>
#include <string>

#include "host/native/hardware_io.h"

namespace romsmith::host {

class LinuxPortIo final : public PortIo {
public:
    // The calling thread becomes the one that may do port I/O: the kernel
    // grants ports to a thread, and all of the program's port I/O runs on
    // the thread that asked.
    LinuxPortIo();
    Result<void> Grant(PortRange range) override;
    Result<uint32_t> In(uint16_t port, unsigned width) override;
    Result<void> Out(uint16_t port, uint32_t value, unsigned width) override;

private:
    bool iopl_ = false;
};

// /sys/bus/pci/devices/0000:bb:dd.f/config, read and written with pread
// and pwrite at the register's offset.
class SysfsConfigSpace final : public ConfigSpace {
public:
    explicit SysfsConfigSpace(std::string root = "/sys/bus/pci/devices") : root_(std::move(root)) {}
    Result<std::optional<uint32_t>> Read(uint8_t bus, DevFn devfn, uint8_t offset, unsigned width) override;
    Result<void> Write(uint8_t bus, DevFn devfn, uint8_t offset, uint32_t value, unsigned width) override;
    // The last part of the function's "driver" link.
    std::string Driver(uint8_t bus, DevFn devfn) override;
    std::string Path(uint8_t bus, DevFn devfn, const char* file = "config") const;

private:
    std::string root_;
};

// The process locked in memory (mlockall) and at real-time priority
// (SCHED_FIFO) for a page load, or why not, with neither left in place.
// The leave unlocks and goes back to the normal scheduler.
Result<void> EnterTimedSection();
void LeaveTimedSection();

class DevMem final : public PhysicalMemory {
public:
    static Result<std::unique_ptr<DevMem>> Open();
    ~DevMem() override;
    Result<std::unique_ptr<dos_runtime::MemoryDevice>> Map(const MemoryWindow& window) override;

private:
    explicit DevMem(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace romsmith::host
