#include "host/native/iomem.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace romsmith::host {
namespace {

constexpr std::string_view kSystemRam = "System RAM";
constexpr std::string_view kPciBus = "PCI Bus";

// Entries that are memory the kernel or the firmware relies on; an entry
// whose name begins with one of these ("Persistent Memory (legacy)") is
// one of them.
constexpr std::string_view kNeverMapped[] = {
    kSystemRam, "Persistent Memory", "Soft Reserved", "ACPI Tables", "ACPI Non-volatile Storage",
};

// The interrupt controllers and the event timer.
constexpr PhysRange kLocalDevices{0xFEC00000, 0xFF000000};

bool IsNeverMapped(const IomemEntry& entry) {
    for (std::string_view name : kNeverMapped) {
        if (entry.name.starts_with(name)) return true;
    }
    return false;
}

bool IsPciBusWindow(const IomemEntry& entry) { return entry.name.starts_with(kPciBus); }

bool IsReservation(const IomemEntry& entry) {
    return IsPciBusWindow(entry) || entry.name == "Reserved" || entry.name == "reserved" ||
           entry.name.starts_with("pnp ");
}

// "0000:00:1f.0": domain, bus, device and function in hex.
bool IsPciFunctionName(std::string_view name) {
    constexpr std::string_view kForm = "hhhh:hh:hh.h";
    if (name.size() != kForm.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool hex = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
        if (kForm[i] == 'h' ? !hex : name[i] != kForm[i]) return false;
    }
    return true;
}

// The whole text has to be digits: from_chars stops at the first other character, and the
// comparison of end with the text's end then refuses "1000x". A "0x" prefix is refused the same
// way.
std::optional<uint64_t> ParseHexNumber(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

PhysRange PageRounded(PhysRange range) { return {range.begin / kPageSize * kPageSize, AlignUp(range.end, kPageSize)}; }

bool IomemMap::HasAddresses() const {
    for (const IomemEntry& entry : entries_) {
        // A hidden line reads 00000000-00000000 and is parsed to begin 0, end 1. One entry that
        // differs proves the addresses are real.
        if (entry.range.begin != 0 || entry.range.end != 1) return true;
    }
    return false;
}

bool IomemMap::TouchesSystemRam(PhysRange range) const {
    for (const IomemEntry& entry : entries_) {
        if (entry.name == kSystemRam && entry.range.Overlaps(range)) return true;
    }
    return false;
}

Result<void> IomemMap::MapRefusal(PhysRange range) const {
    for (const IomemEntry& entry : entries_) {
        if (IsNeverMapped(entry) && entry.range.Overlaps(range))
            return Error("overlaps " + entry.name + " in /proc/iomem");
    }
    if (kLocalDevices.Overlaps(range)) return Error("overlaps FEC00000-FEFFFFFF (IOAPIC, HPET, local APIC)");
    return {};
}

std::string IomemMap::Claimant(PhysRange range) const {
    for (const IomemEntry& entry : entries_) {
        // A bus window encloses the devices behind it, so counting it as a claimant would make no
        // address in it free.
        if (!IsPciBusWindow(entry) && entry.range.Overlaps(range)) return entry.name;
    }
    return {};
}

std::string IomemMap::DeviceClaimant(PhysRange range) const {
    for (const IomemEntry& entry : entries_) {
        if (!IsReservation(entry) && entry.range.Overlaps(range)) return entry.name;
    }
    return {};
}

std::string IomemMap::DriverClaimant(PhysRange range) const {
    for (const IomemEntry& entry : entries_) {
        if (!IsReservation(entry) && !IsPciFunctionName(entry.name) && entry.range.Overlaps(range)) return entry.name;
    }
    return {};
}

std::string IomemMap::ClaimedByPrefix(std::string_view prefix) const {
    for (const IomemEntry& entry : entries_) {
        if (entry.name.starts_with(prefix)) return entry.name;
    }
    return {};
}

bool IomemMap::IsFree(PhysRange range) const {
    if (!Claimant(range).empty() || kLocalDevices.Overlaps(range)) return false;
    for (const IomemEntry& entry : entries_) {
        // One window has to hold the whole range; a range that straddles two adjoining windows is
        // not free.
        if (entry.depth == 0 && IsPciBusWindow(entry) && entry.range.Contains(range)) return true;
    }
    return false;
}

// Tries size-aligned places in a window from its start and jumps past obstacles. With size 10000h,
// a window from C0000000h and a device at C0000000h-C0003FFFh, the first place is blocked until
// C0004000h, which realigns to C0010000h.
std::optional<PhysRange> IomemMap::FindFreeInPciWindow(uint64_t size, PhysRange avoid) const {
    if (size == 0) return std::nullopt;
    std::optional<PhysRange> best;
    for (const IomemEntry& window : entries_) {
        if (window.depth != 0 || !IsPciBusWindow(window)) continue;
        uint64_t place = AlignUp(window.range.begin, size);
        while (place + size <= window.range.end) {
            const PhysRange candidate{place, place + size};
            // Step past whatever is in the way, then realign.
            uint64_t blocked_until = 0;
            if (candidate.Overlaps(avoid)) blocked_until = avoid.end;
            if (candidate.Overlaps(kLocalDevices)) blocked_until = kLocalDevices.end;
            for (const IomemEntry& entry : entries_) {
                if (!IsPciBusWindow(entry) && entry.range.Overlaps(candidate))
                    blocked_until = std::max(blocked_until, entry.range.end);
            }
            // Zero can stand for "nothing in the way" because whatever overlaps the candidate ends
            // above its first byte. For the same reason each new place is higher than the last and
            // the loop ends.
            if (blocked_until == 0) {
                if (!best || candidate.begin < best->begin) best = candidate;
                break;
            }
            place = AlignUp(blocked_until, size);
        }
    }
    // Card addresses are 32 bits wide here. As best is the lowest place found, no other one fits
    // when it does not; an end of exactly 4 GB is accepted.
    if (best && best->end > (uint64_t(1) << 32)) return std::nullopt;
    return best;
}

Result<IomemMap> ParseIomem(std::string_view text) {
    std::vector<IomemEntry> entries;
    size_t line_number = 0;
    while (!text.empty()) {
        const size_t line_end = text.find('\n');
        std::string_view line = text.substr(0, line_end);
        text = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
        ++line_number;
        if (line.empty()) continue;

        const size_t indent = line.find_first_not_of(' ');
        const size_t dash = line.find('-', indent);
        const size_t colon = line.find(" : ", indent);
        auto bad = [&] {
            return Error("line " + std::to_string(line_number) +
                         " of the memory map is not understood: " + std::string(line));
        };
        if (indent == std::string_view::npos || dash == std::string_view::npos || colon == std::string_view::npos ||
            dash > colon) {
            return bad();
        }
        const auto first = ParseHexNumber(line.substr(indent, dash - indent));
        const auto last = ParseHexNumber(line.substr(dash + 1, colon - dash - 1));
        if (!first || !last || *last < *first) return bad();
        entries.push_back({{*first, *last + 1}, std::string(line.substr(colon + 3)), int(indent / 2)});
    }
    return IomemMap(std::move(entries));
}

Result<IomemMap> ReadIomem(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseIomem(text.str());
}

}  // namespace romsmith::host
