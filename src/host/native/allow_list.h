#pragma once
// What the native backend lets the program reach on a real machine: the I/O
// ports of the devices the program drives, and a few windows of physical
// memory. Everything else is refused in software, whatever the kernel would
// allow, so a wrong address in the program cannot reach a device it has no
// business with.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/native/iomem.h"

namespace romsmith::host {

struct PortRange {
    uint16_t first = 0;
    uint16_t last = 0;  // inclusive
    uint32_t count() const { return uint32_t(last) - first + 1; }
    bool Contains(const PortRange& other) const { return first <= other.first && other.last <= last; }
    bool operator==(const PortRange&) const = default;
};

// Access widths as bits: a byte (1), a word (2), a doubleword (4).
using PortWidths = uint8_t;
constexpr PortWidths kAnyWidth = 1 | 2 | 4;

struct PortRule {
    PortRange range;
    PortWidths widths = kAnyWidth;
    // Served by the backend over the kernel's configuration access, never
    // granted as ports.
    bool through_sysfs = false;
    bool operator==(const PortRule&) const = default;
};

// The reset-control register, inside the configuration address: a byte
// write of 06h resets the machine at once.
constexpr uint16_t kConfigAddressPort = 0xCF8;
constexpr uint16_t kResetControlPort = 0xCF9;

class PortAllowList {
public:
    // What every run needs from the start: PCI configuration mechanism #1
    // (CF8h as a doubleword only and the data port CFCh-CFFh, both served
    // through sysfs; CFBh as a byte for the mechanism test), CMOS RAM, the Super I/O configuration
    // ports, timer channel 2 and the speaker.
    static PortAllowList Fixed();

    void Add(PortRange range, PortWidths widths = kAnyWidth, bool through_sysfs = false);
    // True when one rule holds every port the access covers (width 1, 2 or
    // 4) and allows that width. The reset-control register never is.
    bool Allows(uint16_t port, unsigned width) const;
    const std::vector<PortRule>& Rules() const { return rules_; }

private:
    std::vector<PortRule> rules_;
};

// The ports that only a chipset method or a board step uses. Each opens
// when the program names it, after it has identified the method or board
// (Machine::OpenPorts), and only on a machine whose bus 0 carries a
// function of one of the vendors whose chipsets have them: elsewhere the
// same ports are another device's (22h/23h is the interrupt mode register
// of a machine with an APIC). Until then they are as closed as any other.
struct MethodPorts {
    PortRange range;
    std::string_view user;
    std::span<const uint16_t> vendors;  // PCI vendor IDs
};
std::span<const MethodPorts> MethodPortRanges();
// The method ranges that hold wanted on a machine whose bus 0 carries
// functions of these vendors.
bool MethodPortsAllow(PortRange wanted, std::span<const uint16_t> bus_vendors);

// The devices every PC has at fixed ports, which no card may share: the
// DMA, interrupt and keyboard controllers, the timer, the serial and
// parallel ports and the floppy controller. The name of the one the range
// reaches; empty when none.
std::string_view LegacyDeviceAt(PortRange range);

// The I/O ranges of one Plug and Play device's sysfs "resources" file
// ("io 0x3f2-0x3f5", "io 0x3f7"; "io disabled" and other kinds left out).
std::vector<PortRange> ParsePnpResources(std::string_view text);
struct PnpPorts {
    std::string device;  // "00:05"
    PortRange range;
    bool operator==(const PnpPorts&) const = default;
};
// The first device whose ranges overlap range; nullopt when none.
std::optional<PnpPorts> PnpDeviceAt(const std::vector<PnpPorts>& devices, PortRange range);

// Reads a configuration doubleword of bus 0 (device and function as one
// byte, register on a doubleword boundary).
using ConfigReader = std::function<uint32_t(uint8_t devfn, uint8_t reg)>;

// The board steps' ports whose base a chipset register holds: the ICH
// general-purpose output byte (base at 58h of the LPC bridge, used when
// bit 4 of 5Ch is set) and the VT82C686 output doubleword (base at 48h of
// its function 4, used when bit 15 of 40h is set).
std::vector<PortRange> BoardPortRanges(const ConfigReader& read);

enum class WindowAccess { ReadOnly, ReadWrite };

struct MemoryWindow {
    std::string name;
    PhysRange range;
    WindowAccess access = WindowAccess::ReadOnly;
    bool required = false;  // the backend refuses to start without it
    // Refused where /proc/iomem shows a device's range (IomemMap::
    // DeviceClaimant): a window that is the chipset's only where nothing
    // else was placed there.
    bool unclaimed_only = false;
};

// 4 MB at the top of 4 GB hold the flash chip of any size the program
// places there; the firmware-hub lock registers sit 4 MB and 8 MB below it.
constexpr uint64_t kFlashWindowSize = 0x400000;
constexpr uint64_t kTopOfFourGigabytes = uint64_t(1) << 32;

enum class CtFlasherTarget { No, Yes };

// The BIOS segment, the c't Flasher window (writable only when the card is
// the target), the flash window and the two lock-register windows.
std::vector<MemoryWindow> FixedMemoryWindows(CtFlasherTarget ct);

// Empty when the window may be mapped; else why not. A window must lie
// below 4 GB and, rounded to whole pages, pass IomemMap::MapRefusal (and,
// where it asks for that, have no device's range in it).
Result<void> CheckWindow(const MemoryWindow& window, const IomemMap& iomem);

// The c't Flasher window in whole pages: writable only where the memory
// map shows no ROM or RAM (a video BIOS, an adapter's option ROM, System
// RAM), read-only there; neighbouring pages of one kind are one window.
// A read-only window is returned as it is.
std::vector<MemoryWindow> CtWindowPieces(const MemoryWindow& window, const IomemMap& iomem);

// One line of a PCI device's sysfs "resource" file.
struct PciResource {
    uint64_t start = 0, end = 0, flags = 0;
    bool IsIo() const { return (flags & 0x100) != 0; }
    bool IsMemory() const { return (flags & 0x200) != 0; }
    bool operator==(const PciResource&) const = default;
};
std::vector<PciResource> ParsePciResources(std::string_view text);
// The I/O ranges among a card's base-address registers (the first six).
std::vector<PortRange> CardIoRanges(const std::vector<PciResource>& resources);

}  // namespace romsmith::host
