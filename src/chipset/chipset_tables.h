#pragma once
// The built-in chipset knowledge as data: the north- and south-bridge
// tables (a row per device or device range, with its name and the
// write-enable methods it chooses), the choices a vendor makes for all its
// devices, the chipset-name rules over bridge pairs and the Super I/O chips.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "chipset/chipset_info.h"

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

inline constexpr DeviceIds kAnyDevice = Range(0x0000, 0xFFFF);

enum class BridgeSide { North, South };

// The write-enable methods a bridge chooses; an empty field leaves that
// slot as it was.
struct MethodChoice {
    std::optional<NorthMethodCode> north;
    std::optional<SouthMethodCode> south;
    // A named variant: with a host bridge of this name, this south method.
    std::string_view with_north_name = {};
    SouthMethodCode south_with_north = SouthMethodCode::None;
    bool detect_super_io = false;
};

// One bridge: its name and the methods it chooses.
struct BridgeRow {
    uint16_t vendor = 0;
    DeviceIds devices;
    std::string_view name;
    // A revision rule: below revision_from the bridge is name_below instead.
    uint8_t revision_from = 0;
    std::string_view name_below = {};
    MethodChoice choice = {};

    constexpr std::string_view NameAt(uint8_t revision) const {
        return !name_below.empty() && revision < revision_from ? name_below : name;
    }
};

std::span<const BridgeRow> NorthBridgeTable();
std::span<const BridgeRow> SouthBridgeTable();

// The first row for this vendor and device; nullptr when none.
const BridgeRow* LookUpBridge(std::span<const BridgeRow> table, uint16_t vendor, uint16_t device);
// The name of that row, empty when none.
std::string_view LookUpBridgeName(std::span<const BridgeRow> table, uint16_t vendor, uint16_t device, uint8_t revision);

// A choice a vendor makes for every device (or a range of devices) on one
// side, listed or not; the bridge's own row, when it has one, comes after.
struct VendorMethodRow {
    BridgeSide side = BridgeSide::North;
    uint16_t vendor = 0;
    DeviceIds devices = kAnyDevice;
    MethodChoice choice;
};

std::span<const VendorMethodRow> VendorMethodTable();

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
    LpcMethodCode lpc_method = LpcMethodCode::None;
};

std::span<const SuperIoChipRow> SuperIoChipTable();

}  // namespace romsmith
