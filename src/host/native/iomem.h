#pragma once
// The kernel's map of physical memory (/proc/iomem) and the questions the
// native backend asks of it before it maps anything: does a range touch
// memory that must never be mapped, is a range free for a PCI card's
// expansion ROM.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace romsmith::host {

// A range of physical addresses, end exclusive; 64 bits wide so a range
// that ends at 4 GB (or a page rounding that reaches it) does not wrap.
struct PhysRange {
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t size() const { return end - begin; }
    bool Overlaps(const PhysRange& other) const { return begin < other.end && other.begin < end; }
    bool Contains(const PhysRange& other) const { return begin <= other.begin && other.end <= end; }
    bool operator==(const PhysRange&) const = default;
};

constexpr uint64_t kPageSize = 4096;

// The range widened to whole pages, as mmap of /dev/mem takes it.
PhysRange PageRounded(PhysRange range);

struct IomemEntry {
    PhysRange range;
    std::string name;
    int depth = 0;  // nesting level: 0 for the top-level entries
    bool operator==(const IomemEntry&) const = default;
};

class IomemMap {
public:
    IomemMap() = default;
    explicit IomemMap(std::vector<IomemEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<IomemEntry>& Entries() const { return entries_; }
    // True when /proc/iomem was read by someone who may see the addresses
    // (the kernel shows zeros to processes without the right to see them).
    bool HasAddresses() const;
    bool TouchesSystemRam(PhysRange range) const;
    // Ok when nothing the range touches forbids mapping it; else the error
    // says what it touches: RAM of any kind the kernel uses (System RAM, Persistent
    // Memory, Soft Reserved), the ACPI tables and NVS the firmware keeps
    // there, or FEC00000h-FEFFFFFFh, where the IOAPIC, HPET and local APIC
    // answer whether or not the map lists them.
    Result<void> MapRefusal(PhysRange range) const;
    // The name of the first entry other than a PCI bus window that the
    // range overlaps: the device or driver that claims it; empty when none.
    std::string Claimant(PhysRange range) const;
    // The name of the first entry the range overlaps that is a device's
    // own: neither a PCI bus window, nor the firmware's "Reserved", nor a
    // Plug and Play reservation of the board's resources ("pnp 00:07");
    // empty when none.
    std::string DeviceClaimant(PhysRange range) const;
    // The same, leaving out a PCI function's own range too ("0000:00:1f.0",
    // which the kernel reserves for a bridge's register blocks): what a
    // driver or ACPI claims.
    std::string DriverClaimant(PhysRange range) const;
    // The first entry whose name begins with prefix ("ACPI PM1a_EVT_BLK"
    // for "ACPI"); empty when none.
    std::string ClaimedByPrefix(std::string_view prefix) const;
    // Free for a card's ROM: inside a top-level PCI bus window, and no
    // entry claims it.
    bool IsFree(PhysRange range) const;
    // The lowest free, size-aligned range of that size inside a top-level
    // PCI bus window, outside avoid; nullopt when there is none.
    std::optional<PhysRange> FindFreeInPciWindow(uint64_t size, PhysRange avoid) const;

private:
    std::vector<IomemEntry> entries_;
};

// Lines "  00100000-bfffffff : System RAM", two blanks per nesting level.
// Lines that are not of that form are an error (named with their number).
// /proc/ioports has the same form, with port numbers.
Result<IomemMap> ParseIomem(std::string_view text);
Result<IomemMap> ReadIomem(const std::string& path = "/proc/iomem");

}  // namespace romsmith::host
