#include "host/native/allow_list.h"

#include <algorithm>
#include <charconv>

namespace romsmith::host {
namespace {

constexpr uint32_t kVendorIntel = 0x8086;
constexpr uint32_t kVendorVia = 0x1106;
constexpr uint32_t kVt82c686Power = 0x3057;
constexpr uint32_t kClassIsaBridge = 0x060100;
constexpr unsigned kBaseAddressRegisters = 6;

// Each at the width its device decodes: byte registers all, but for the
// configuration mechanism.
constexpr PortRule kFixedPorts[] = {
    {{0x002E, 0x002F}, 1},                // Super I/O configuration
    {{0x0042, 0x0043}, 1},                // timer channel 2 and its mode register
    {{0x004E, 0x004F}, 1},                // Super I/O configuration, second address
    {{0x0061, 0x0061}, 1},                // timer gate and speaker
    {{0x0070, 0x0073}, 1},                // CMOS RAM, both banks
    {{0x0CF8, 0x0CFB}, 4, true},          // configuration address
    {{0x0CFB, 0x0CFB}, 1},                // mechanism select
    {{0x0CFC, 0x0CFF}, kAnyWidth, true},  // configuration data
};

constexpr uint16_t kAliCypressSis[] = {0x10B9, 0x1080, 0x1039};
constexpr uint16_t kPicoPower[] = {0x1066};
constexpr uint16_t kVia[] = {0x1106};
constexpr uint16_t kServerWorks[] = {0x1166};
constexpr uint16_t kIntel[] = {kVendorIntel};

constexpr MethodPorts kMethodPorts[] = {
    {{0x0022, 0x0023}, "the ALi, Cypress and SiS index/data pair", kAliCypressSis},
    {{0x0024, 0x0024}, "the PicoPower index port", kPicoPower},
    {{0x0026, 0x0026}, "the PicoPower data port", kPicoPower},
    {{0x00A8, 0x00A9}, "the VIA index/data pair", kVia},
    {{0x0370, 0x0370}, "the ASUS A7V266 board port", kVia},
    {{0x0372, 0x0372}, "the ASUS A7V8X-X board port", kVia},
    {{0x084D, 0x084D}, "the MSI MS-6380 board port", kVia},
    {{0x0C6F, 0x0C6F}, "the ServerWorks (Reliance) flash control", kServerWorks},
    {{0x6134, 0x6137}, "the PIIX4 general-purpose outputs of the Intel board step", kIntel},
};

struct LegacyDevice {
    PortRange range;
    std::string_view name;
};
constexpr LegacyDevice kLegacyDevices[] = {
    {{0x0000, 0x001F}, "the DMA controller"},
    {{0x0020, 0x0021}, "the interrupt controller"},
    {{0x0040, 0x0043}, "the timer"},
    {{0x0060, 0x0064}, "the keyboard controller"},
    {{0x0080, 0x008F}, "the DMA page registers"},
    {{0x00A0, 0x00A1}, "the second interrupt controller"},
    {{0x00C0, 0x00DF}, "the second DMA controller"},
    {{0x0278, 0x027F}, "the second parallel port"},
    {{0x02E8, 0x02EF}, "the fourth serial port"},
    {{0x02F8, 0x02FF}, "the second serial port"},
    {{0x0378, 0x037F}, "the parallel port"},
    {{0x03BC, 0x03BF}, "the parallel port of a monochrome adapter"},
    {{0x03E8, 0x03EF}, "the third serial port"},
    {{0x03F0, 0x03F7}, "the floppy controller"},
    {{0x03F8, 0x03FF}, "the serial port"},
    {{0x04D0, 0x04D1}, "the interrupt controllers' trigger registers"},
};

// The first line of text, taken off it.
std::string_view TakeLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

bool Overlap(PortRange a, PortRange b) { return a.first <= b.last && b.first <= a.last; }

// Memory the c't Flasher window must not write: a ROM or RAM the memory
// map names there.
bool IsRomOrRam(const IomemEntry& entry) {
    return entry.name.find("ROM") != std::string::npos || entry.name.find("RAM") != std::string::npos;
}

// The whole access must fit in one rule: a word at 2Fh also touches 30h, so the 2Eh-2Fh rule does
// not cover it. The width serves directly as its bit in the mask, which works because Allows
// admits only 1, 2 and 4.
bool Covers(const PortRule& rule, uint32_t first, uint32_t last, unsigned width) {
    return first >= rule.range.first && last <= rule.range.last && (rule.widths & width) != 0;
}

// std::from_chars does not accept a "0x" prefix in base 16, so it is removed first. The number
// must fill the whole text: "12g", a bare "0x" and a value beyond 64 bits all give nullopt.
std::optional<uint64_t> Hex(std::string_view text) {
    if (text.starts_with("0x")) text.remove_prefix(2);
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

PortAllowList PortAllowList::Fixed() {
    PortAllowList list;
    for (const PortRule& rule : kFixedPorts) list.Add(rule.range, rule.widths, rule.through_sysfs);
    return list;
}

void PortAllowList::Add(PortRange range, PortWidths widths, bool through_sysfs) {
    // Such a rule is dropped without a report. A reversed range would also make count() wrap
    // around.
    if (range.last < range.first || (widths & kAnyWidth) == 0) return;
    rules_.push_back({range, widths, through_sysfs});
}

bool PortAllowList::Allows(uint16_t port, unsigned width) const {
    if (width != 1 && width != 2 && width != 4) return false;
    // Computed in 32 bits, so a doubleword at FFFEh ends at 10001h and is refused below instead of
    // wrapping round to port 1.
    const uint32_t first = port, last = uint32_t(port) + width - 1;
    if (last > 0xFFFF) return false;
    // A doubleword at CF8h is the configuration address; any narrower
    // access that reaches CF9h is the reset-control register.
    const bool address_register = first == kConfigAddressPort && width == 4;
    // This must come before the rules. A byte at CF9h, a word at CF8h and a doubleword at CF6h all
    // touch the register and are refused, whatever rules were added.
    if (first <= kResetControlPort && kResetControlPort <= last && !address_register) return false;
    for (const PortRule& rule : rules_) {
        if (Covers(rule, first, last, width)) return true;
    }
    return false;
}

std::span<const MethodPorts> MethodPortRanges() { return kMethodPorts; }

bool MethodPortsAllow(PortRange wanted, std::span<const uint16_t> bus_vendors) {
    for (const MethodPorts& method : kMethodPorts) {
        if (!method.range.Contains(wanted)) continue;
        for (uint16_t vendor : method.vendors) {
            if (std::find(bus_vendors.begin(), bus_vendors.end(), vendor) != bus_vendors.end()) return true;
        }
    }
    return false;
}

std::string_view LegacyDeviceAt(PortRange range) {
    for (const LegacyDevice& device : kLegacyDevices) {
        if (Overlap(device.range, range)) return device.name;
    }
    return {};
}

std::vector<PortRange> ParsePnpResources(std::string_view text) {
    std::vector<PortRange> ranges;
    while (!text.empty()) {
        std::string_view line = TakeLine(text);
        if (!line.starts_with("io ")) continue;
        line.remove_prefix(3);
        // A bridge's forwarding window ("io 0x0-0xcf7 window") is no device's.
        if (const size_t blank = line.find(' '); blank != std::string_view::npos) {
            if (line.substr(blank + 1) == "window") continue;
            line = line.substr(0, blank);
        }
        const size_t dash = line.find('-');
        const std::optional<uint64_t> first = Hex(line.substr(0, dash));
        const std::optional<uint64_t> last = dash == std::string_view::npos ? first : Hex(line.substr(dash + 1));
        if (!first || !last || *last < *first || *last > 0xFFFF) continue;
        ranges.push_back({uint16_t(*first), uint16_t(*last)});
    }
    return ranges;
}

std::optional<PnpPorts> PnpDeviceAt(const std::vector<PnpPorts>& devices, PortRange range) {
    for (const PnpPorts& device : devices) {
        if (Overlap(device.range, range)) return device;
    }
    return std::nullopt;
}

std::vector<PortRange> BoardPortRanges(const ConfigReader& read) {
    std::vector<PortRange> ranges;
    for (unsigned devfn = 0; devfn < 256; ++devfn) {
        const uint32_t id = read(uint8_t(devfn), 0x00);
        if ((id & 0xFFFF) == 0xFFFF) continue;
        const uint32_t vendor = id & 0xFFFF, device = id >> 16;
        if (vendor == kVendorIntel && (read(uint8_t(devfn), 0x08) >> 8) == kClassIsaBridge &&
            (read(uint8_t(devfn), 0x5C) & 0x10)) {
            const uint32_t base = read(uint8_t(devfn), 0x58) & 0x7FC0;
            if (base != 0) ranges.push_back({uint16_t(base + 0x0E), uint16_t(base + 0x0E)});
        }
        if (vendor == kVendorVia && device == kVt82c686Power && (read(uint8_t(devfn), 0x40) & 0x8000)) {
            const uint32_t base = read(uint8_t(devfn), 0x48) & 0xFFFE;
            if (base != 0 && base + 0x4F <= 0xFFFF) ranges.push_back({uint16_t(base + 0x4C), uint16_t(base + 0x4F)});
        }
    }
    return ranges;
}

std::vector<MemoryWindow> FixedMemoryWindows(CtFlasherTarget ct) {
    const WindowAccess ct_access = ct == CtFlasherTarget::Yes ? WindowAccess::ReadWrite : WindowAccess::ReadOnly;
    const uint64_t flash = kTopOfFourGigabytes - kFlashWindowSize;
    return {
        {"BIOS segment", {0xF0000, 0x100000}, WindowAccess::ReadOnly, true},
        {"c't Flasher window", {0xC0000, 0xE0000}, ct_access, false},
        {"flash window", {flash, kTopOfFourGigabytes}, WindowAccess::ReadWrite, true},
        {"lock registers", {flash - kFlashWindowSize, flash}, WindowAccess::ReadWrite, false, true},
        {"second lock registers",
         {flash - 2 * kFlashWindowSize, flash - kFlashWindowSize},
         WindowAccess::ReadWrite,
         false,
         true},
    };
}

Result<void> CheckWindow(const MemoryWindow& window, const IomemMap& iomem) {
    const PhysRange pages = PageRounded(window.range);
    if (window.range.size() == 0) return Error(window.name + ": empty window");
    if (pages.end > kTopOfFourGigabytes) return Error(window.name + ": reaches past 4 GB");
    if (Result<void> mappable = iomem.MapRefusal(pages); !mappable.ok()) {
        return Error(window.name + ": " + mappable.message());
    }
    if (window.unclaimed_only) {
        if (const std::string claimant = iomem.DeviceClaimant(pages); !claimant.empty())
            return Error(window.name + ": " + claimant + " has a range there in /proc/iomem");
    }
    return {};
}

std::vector<MemoryWindow> CtWindowPieces(const MemoryWindow& window, const IomemMap& iomem) {
    if (window.access == WindowAccess::ReadOnly) return {window};
    std::vector<MemoryWindow> pieces;
    const PhysRange pages = PageRounded(window.range);
    for (uint64_t page = pages.begin; page < pages.end; page += kPageSize) {
        const PhysRange here{std::max(page, window.range.begin), std::min(page + kPageSize, window.range.end)};
        bool rom_or_ram = false;
        for (const IomemEntry& entry : iomem.Entries())
            rom_or_ram = rom_or_ram || (IsRomOrRam(entry) && entry.range.Overlaps(here));
        const WindowAccess access = rom_or_ram ? WindowAccess::ReadOnly : WindowAccess::ReadWrite;
        if (!pieces.empty() && pieces.back().access == access && pieces.back().range.end == here.begin) {
            pieces.back().range.end = here.end;
        } else {
            pieces.push_back({window.name, here, access, window.required});
        }
    }
    return pieces;
}

std::vector<PciResource> ParsePciResources(std::string_view text) {
    std::vector<PciResource> resources;
    while (!text.empty()) {
        std::string_view line = TakeLine(text);
        std::optional<uint64_t> fields[3];
        for (auto& field : fields) {
            const size_t first = line.find_first_not_of(' ');
            if (first == std::string_view::npos) break;
            line.remove_prefix(first);
            const size_t blank = line.find(' ');
            field = Hex(line.substr(0, blank));
            line = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
        }
        if (!fields[0] || !fields[1] || !fields[2]) break;
        resources.push_back({*fields[0], *fields[1], *fields[2]});
    }
    return resources;
}

std::vector<PortRange> CardIoRanges(const std::vector<PciResource>& resources) {
    std::vector<PortRange> ranges;
    // The limit counts positions, not ranges kept: an unused or memory register still takes its
    // place among the six.
    for (size_t i = 0; i < resources.size() && i < kBaseAddressRegisters; ++i) {
        const PciResource& r = resources[i];
        // An entry of all zeros is an unused register. The bound of FFFFh keeps the casts below
        // from cutting the addresses.
        if (!r.IsIo() || r.end < r.start || r.end > 0xFFFF || (r.start == 0 && r.end == 0)) continue;
        ranges.push_back({uint16_t(r.start), uint16_t(r.end)});
    }
    return ranges;
}

}  // namespace romsmith::host
