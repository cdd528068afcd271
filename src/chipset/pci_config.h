#pragma once
// PCI configuration space through mechanism #1 (address port CF8h, data port
// CFCh), whole doublewords only; byte and bit changes are read-modify-write
// by the callers. Searches walk bus 0 in DevFn order.
#include <cstdint>

#include "platform/addresses.h"
#include "platform/hardware_access.h"

namespace romsmith {

class PciConfig {
public:
    static constexpr Port kAddressPort{0xCF8};
    static constexpr Port kDataPort{0xCFC};
    static constexpr Port kMechanismPort{0xCFB};

    explicit PciConfig(HardwareAccess& hardware) : hardware_(hardware) {}

    // The doubleword written to CF8h: enable bit, bus unmasked, device and
    // function masked to 5 and 3 bits, register on a doubleword boundary.
    static constexpr uint32_t ConfigAddress(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
        return 0x80000000u | uint32_t(bus) << 16 | uint32_t(device & 0x1F) << 11 | uint32_t(function & 7) << 8 |
               uint32_t(reg & 0xFC);
    }

    uint32_t PciRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg);
    void PciWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value);

    // The same transfers on bus 0 by DevFn.
    uint32_t Read(DevFn at, uint8_t reg) { return PciRead32(0, at.Device(), at.Function(), reg); }
    void Write(DevFn at, uint8_t reg, uint32_t value) { PciWrite32(0, at.Device(), at.Function(), reg, value); }

    // Sets bit 0 of port CFBh unless the port floats (reads FFh).
    void PciSelectMechanism1();

    // First bus-0 function whose class code (register 8 without the revision
    // byte) is class_code; DevFn 0xFF when none (which a match at 1F.7 is
    // indistinguishable from).
    DevFn PciFindByClass(uint32_t class_code);
    // First bus-0 function whose register 0 is device << 16 | vendor.
    DevFn PciFindById(uint16_t vendor, uint16_t device);

private:
    HardwareAccess& hardware_;
};

}  // namespace romsmith
