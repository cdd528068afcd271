#include "host/native/linux_hardware.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Without this macro the port class still compiles, but Grant refuses, In returns all ones and Out
// does nothing.
#define ROMSMITH_PORT_IO 1
#endif

#include "host/native/preflight.h"

namespace romsmith::host {
namespace {

// Each thread has its own copy, false until that thread constructs a LinuxPortIo. It mirrors the
// kernel's permissions, which also belong to the thread.
thread_local bool t_port_thread = false;

// The kernel grants ports to a thread: on another one the access would
// fault, so it is refused before it is made.
Error WrongThread() { return Error("port I/O from a thread that was not granted the ports"); }

// Physical memory through /dev/mem: every access is one volatile byte
// access, in ascending order for blocks, as a flash chip needs its command
// cycles.
class DevMemWindow final : public dos_runtime::MemoryDevice {
public:
    // Takes over the mapping. It starts on a page boundary, so offset leads to the window's first
    // byte, while munmap later needs the original pointer and the full mapped size.
    DevMemWindow(void* mapping, size_t mapping_size, size_t offset, size_t size, bool writable)
        : mapping_(mapping),
          mapping_size_(mapping_size),
          bytes_(static_cast<volatile uint8_t*>(mapping) + offset),
          size_(size),
          writable_(writable) {}
    ~DevMemWindow() override { ::munmap(mapping_, mapping_size_); }

    // The limit is the window's size, not the mapping's: bytes that share the last page but lie
    // outside the window read FFh.
    uint8_t Read(uint32_t offset) override { return offset < size_ ? bytes_[offset] : 0xFF; }
    void Write(uint32_t offset, uint8_t value) override {
        // A read-only window is mapped without PROT_WRITE, so a store would raise a signal; the
        // write is dropped before it gets that far.
        if (writable_ && offset < size_) bytes_[offset] = value;
    }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
        for (size_t i = 0; i < into.size(); ++i) into[i] = Read(offset + uint32_t(i));
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override {
        for (size_t i = 0; i < from.size(); ++i) Write(offset + uint32_t(i), from[i]);
    }

private:
    void* mapping_;
    size_t mapping_size_;
    volatile uint8_t* bytes_;
    size_t size_;
    bool writable_;
};

}  // namespace

LinuxPortIo::LinuxPortIo() { t_port_thread = true; }

Result<void> LinuxPortIo::Grant(PortRange range) {
#ifdef ROMSMITH_PORT_IO
    if (!t_port_thread) return WrongThread();
    if (iopl_) return {};
    if (::ioperm(range.first, range.count(), 1) == 0) return {};
    const int ioperm_errno = errno;
    if (::iopl(3) == 0) {
        iopl_ = true;
        return {};
    }
    return Error(PortAccessRefusal(ioperm_errno, errno));
#else
    (void)range;
    return Error(PortAccessRefusal(ENOSYS, ENOSYS));
#endif
}

Result<uint32_t> LinuxPortIo::In(uint16_t port, unsigned width) {
#ifdef ROMSMITH_PORT_IO
    if (!t_port_thread) return WrongThread();
    switch (width) {
        case 1: return uint32_t(::inb(port));
        case 2: return uint32_t(::inw(port));
        default: return uint32_t(::inl(port));
    }
#else
    (void)port;
    (void)width;
    return 0xFFFFFFFFu;
#endif
}

Result<void> LinuxPortIo::Out(uint16_t port, uint32_t value, unsigned width) {
#ifdef ROMSMITH_PORT_IO
    if (!t_port_thread) return WrongThread();
    switch (width) {
        case 1: ::outb(uint8_t(value), port); return {};
        case 2: ::outw(uint16_t(value), port); return {};
        default: ::outl(value, port); return {};
    }
#else
    (void)port;
    (void)value;
    (void)width;
    return {};
#endif
}

// Bus 0, device 7, function 3 gives "/0000:00:07.3/config" below the root. The PCI domain is fixed
// at 0000.
std::string SysfsConfigSpace::Path(uint8_t bus, DevFn devfn, const char* file) const {
    char name[48];
    std::snprintf(name, sizeof name, "/0000:%02x:%02x.%x/%s", bus, devfn.Device(), devfn.Function(), file);
    return root_ + name;
}

std::string SysfsConfigSpace::Driver(uint8_t bus, DevFn devfn) {
    char target[256];
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // function with no driver has no link, and the call fails.
    const ssize_t length = ::readlink(Path(bus, devfn, "driver").c_str(), target, sizeof target - 1);
    if (length <= 0) return {};
    const std::string link(target, size_t(length));
    return link.substr(link.find_last_of('/') + 1);
}

Result<std::optional<uint32_t>> SysfsConfigSpace::Read(uint8_t bus, DevFn devfn, uint8_t offset, unsigned width) {
    const std::string path = Path(bus, devfn);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<uint32_t>();
        return Error("cannot open " + path + ": " + std::strerror(errno));
    }
    uint8_t bytes[4] = {};
    const ssize_t got = ::pread(fd, bytes, width, off_t(offset));
    const int error = errno;
    ::close(fd);
    if (got != ssize_t(width)) {
        char at[64];
        std::snprintf(at, sizeof at, " at register %02X: ", offset);
        return Error("cannot read " + path + at + (got < 0 ? std::strerror(error) : "the kernel gave fewer bytes"));
    }
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= uint32_t(bytes[i]) << (8 * i);
    return std::optional<uint32_t>(value);
}

Result<void> SysfsConfigSpace::Write(uint8_t bus, DevFn devfn, uint8_t offset, uint32_t value, unsigned width) {
    const std::string path = Path(bus, devfn);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Error("cannot open " + path + ": " + std::strerror(errno));
    uint8_t bytes[4];
    for (unsigned i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
    const ssize_t put = ::pwrite(fd, bytes, width, off_t(offset));
    const int error = errno;
    ::close(fd);
    if (put != ssize_t(width)) return Error("cannot write " + path + ": " + std::strerror(put < 0 ? error : EIO));
    return {};
}

Result<void> EnterTimedSection() {
    if (::mlockall(MCL_CURRENT) != 0) return Error(std::string("mlockall: ") + std::strerror(errno));
    sched_param priority{};
    priority.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    if (::sched_setscheduler(0, SCHED_FIFO, &priority) != 0) {
        const int error = errno;
        ::munlockall();
        return Error(std::string("SCHED_FIFO: ") + std::strerror(error));
    }
    return {};
}

void LeaveTimedSection() {
    // SCHED_OTHER accepts only priority 0, which the empty braces give.
    sched_param normal{};
    (void)::sched_setscheduler(0, SCHED_OTHER, &normal);
    ::munlockall();
}

Result<std::unique_ptr<DevMem>> DevMem::Open() {
    const int fd = ::open("/dev/mem", O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        std::string text = std::string("cannot open /dev/mem: ") + std::strerror(error);
        if (error == EPERM) text += kPermissionHint;
        return Error(text);
    }
    return std::unique_ptr<DevMem>(new DevMem(fd));
}

// A mapping stays valid after its descriptor is closed, so windows may outlive this object.
DevMem::~DevMem() { ::close(fd_); }

Result<std::unique_ptr<dos_runtime::MemoryDevice>> DevMem::Map(const MemoryWindow& window) {
    const PhysRange pages = PageRounded(window.range);
    const bool writable = window.access == WindowAccess::ReadWrite;
    void* p = ::mmap(nullptr, size_t(pages.size()), writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_,
                     off_t(pages.begin));
    if (p == MAP_FAILED) {
        char range[48];
        std::snprintf(range, sizeof range, " (%08llX-%08llX)", (unsigned long long)window.range.begin,
                      (unsigned long long)(window.range.end - 1));
        return Error("cannot map the " + window.name + range + " from /dev/mem: " + std::strerror(errno));
    }
    return std::unique_ptr<dos_runtime::MemoryDevice>(std::make_unique<DevMemWindow>(
        p, size_t(pages.size()), size_t(window.range.begin - pages.begin), size_t(window.range.size()), writable));
}

}  // namespace romsmith::host
