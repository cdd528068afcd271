#pragma once
// The built-in chipset knowledge as data: the north- and south-bridge name
// tables, the write-enable method choices made while they are looked up, the
// chipset-name rules over bridge pairs and the Super I/O chips.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace romsmith {

// One or two ranges of device ids (a single id is a range of one).
struct DeviceIds {
    uint16_t first = 0, last = 0;
    uint16_t second_first = 1, second_last = 0;  // empty unless set

    constexpr bool Contains(uint16_t device) const {
        return (device >= first && device <= last) || (device >= second_first && device <= second_last);
    }
};
constexpr DeviceIds Id(uint16_t device) { return {device, device}; }
constexpr DeviceIds Ids(uint16_t a, uint16_t b) { return {a, a, b, b}; }
constexpr DeviceIds Range(uint16_t first, uint16_t last) { return {first, last}; }

struct BridgeNameRow {
    uint16_t vendor = 0;
    DeviceIds devices;
    std::string_view name;
    // A revision rule: below revision_from the bridge is name_below instead.
    uint8_t revision_from = 0;
    std::string_view name_below = {};
};

std::span<const BridgeNameRow> NorthBridgeTable();
std::span<const BridgeNameRow> SouthBridgeTable();

// The name of the first row for this vendor and device, empty when none.
std::string_view LookUpBridgeName(std::span<const BridgeNameRow> table, uint16_t vendor, uint16_t device,
                                  uint8_t revision);

enum class BridgeSide { North, South };

// One method choice. A row without devices applies to every device of its
// vendor; such rows come first for their vendor, so a device row overrides
// them. Effects apply in field order: north code, south code, south
// increment (only when the north name is when_north_name, if that is set),
// Super I/O detection.
struct MethodChoiceRow {
    BridgeSide side = BridgeSide::North;
    uint16_t vendor = 0;
    std::span<const DeviceIds> devices;  // empty: any device
    std::optional<uint16_t> north_method;
    std::optional<uint16_t> south_method;
    uint16_t south_increment = 0;
    std::string_view when_north_name = {};
    bool detect_super_io = false;
};

std::span<const MethodChoiceRow> MethodChoiceTable();

inline constexpr size_t kMaxRuleSouthNames = 5;

// A chipset name for a pair of bridge names; no south names: any south
// bridge, found or not.
struct ChipsetNameRule {
    using SouthNames = std::array<std::string_view, kMaxRuleSouthNames>;

    std::string_view north;
    SouthNames south;
    std::string_view name;

    constexpr bool AnySouth() const { return south[0].empty(); }
    constexpr bool Matches(std::string_view north_name, std::string_view south_name) const {
        if (north_name != north) return false;
        if (AnySouth()) return true;
        for (std::string_view s : south)
            if (!s.empty() && s == south_name) return true;
        return false;
    }
};

std::span<const ChipsetNameRule> ChipsetNameRules();

// ITE chips are told apart by their exact ID, Winbond chips by the ID with
// the revision nibble cleared.
enum class SuperIoMatch { ExactId, RevisionMasked };

struct SuperIoChipRow {
    SuperIoMatch match = SuperIoMatch::ExactId;
    uint16_t id = 0;
    std::string_view name;
    uint16_t lpc_method = 0;
};

std::span<const SuperIoChipRow> SuperIoChipTable();

}  // namespace romsmith
