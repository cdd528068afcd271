#pragma once
// Distinct address types, so a chip offset cannot be passed where a physical
// address or a port is meant.
#include <compare>
#include <cstdint>

namespace romsmith {

struct PhysAddr {
    uint32_t value = 0;
    constexpr PhysAddr() = default;
    constexpr explicit PhysAddr(uint32_t v) : value(v) {}
    constexpr PhysAddr operator+(uint32_t delta) const { return PhysAddr(value + delta); }
    constexpr auto operator<=>(const PhysAddr&) const = default;
};

// Real-mode segment:offset as a linear address.
constexpr PhysAddr RealModeAddress(uint16_t segment, uint16_t offset) {
    return PhysAddr(uint32_t(segment) * 16u + offset);
}

struct ChipOffset {
    uint32_t value = 0;
    constexpr ChipOffset() = default;
    constexpr explicit ChipOffset(uint32_t v) : value(v) {}
    constexpr ChipOffset operator+(uint32_t delta) const { return ChipOffset(value + delta); }
    constexpr auto operator<=>(const ChipOffset&) const = default;
};

struct Port {
    uint16_t value = 0;
    constexpr Port() = default;
    constexpr explicit Port(uint16_t v) : value(v) {}
    constexpr Port operator+(uint16_t delta) const { return Port(uint16_t(value + delta)); }
    constexpr auto operator<=>(const Port&) const = default;
};

// PCI device and function as one byte: device * 8 + function, FFh = none.
struct DevFn {
    uint8_t value = 0xFF;
    constexpr DevFn() = default;
    constexpr explicit DevFn(uint8_t v) : value(v) {}
    static constexpr DevFn Of(uint8_t device, uint8_t function) { return DevFn(uint8_t(device * 8 + function)); }
    constexpr uint8_t Device() const { return value >> 3; }
    constexpr uint8_t Function() const { return value & 7; }
    constexpr bool IsNone() const { return value == 0xFF; }
    constexpr auto operator<=>(const DevFn&) const = default;
};

}  // namespace romsmith
