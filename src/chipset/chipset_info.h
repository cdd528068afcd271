#pragma once
// What chipset identification found: the two bridges, the composed chipset
// line, the three write-enable method codes and the BIOS interface flags.
#include <cstdint>
#include <string>

#include "platform/addresses.h"

namespace romsmith {

// A write-enable method code: family in the high byte, variant in the low
// byte; 0 = none.
struct WriteEnableMethod {
    uint16_t code = 0;

    constexpr WriteEnableMethod() = default;
    constexpr explicit WriteEnableMethod(uint16_t c) : code(c) {}
    constexpr uint8_t Family() const { return uint8_t(code >> 8); }
    constexpr uint8_t Variant() const { return uint8_t(code); }
    constexpr bool operator==(const WriteEnableMethod&) const = default;
};

struct BridgeInfo {
    DevFn location;
    uint16_t vendor = 0;
    uint16_t device = 0;
    uint8_t revision = 0;
    std::string name;  // empty when the bridge is not in the tables
};

struct ChipsetInfo {
    BridgeInfo north;
    BridgeInfo south;
    std::string super_io_name;  // empty when no Super I/O chip was recognised
    std::string ChipsetName;
    WriteEnableMethod NorthMethod;
    WriteEnableMethod SouthMethod;
    WriteEnableMethod LpcMethod;
    bool award_interface = false;
    bool ami_interface = false;
    bool asus_interface = false;
    bool WriteAccessEnabled = false;
};

// Texts are held to this length, as the program's strings are.
inline constexpr size_t kMaxTextLength = 255;

}  // namespace romsmith
