/*
 * Reads and writes PCI configuration doublewords by putting an address in one port and moving the
 * data through another, so nothing else may change the address port between the two accesses.
 */
#include "chipset/pci_config.h"

namespace romsmith {

uint32_t PciConfig::PciRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
    hardware_.PortOut32(kAddressPort, ConfigAddress(bus, device, function, reg));
    return hardware_.PortIn32(kDataPort);
}

void PciConfig::PciWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value) {
    hardware_.PortOut32(kAddressPort, ConfigAddress(bus, device, function, reg));
    hardware_.PortOut32(kDataPort, value);
}

void PciConfig::PciSelectMechanism1() {
    if (hardware_.PortIn8(kMechanismPort) == 0xFF) return;
    hardware_.PortOut8(kMechanismPort, uint8_t(hardware_.PortIn8(kMechanismPort) | 0x01));
}

DevFn PciConfig::PciFindByClass(uint32_t class_code) {
    // The counter is wider than 8 bits because a uint8_t could never pass 0xFF and end the loop.
    for (unsigned slot = 0; slot <= 0xFF; ++slot) {
        const DevFn at{uint8_t(slot)};
        if ((Read(at, 0x00) & 0xFFFF) == 0xFFFF) continue;
        // The shift drops the revision byte: 0x06010002 gives class code 0x060100.
        if ((Read(at, 0x08) >> 8) == (class_code & 0xFFFFFF)) return at;
    }
    return DevFn();
}

DevFn PciConfig::PciFindById(uint16_t vendor, uint16_t device) {
    // Vendor 0x10B9 and device 0x7101 give 0x710110B9.
    const uint32_t wanted = uint32_t(device) << 16 | vendor;
    for (unsigned slot = 0; slot <= 0xFF; ++slot) {
        const DevFn at{uint8_t(slot)};
        const uint32_t id = Read(at, 0x00);
        if ((id & 0xFFFF) == 0xFFFF) continue;
        if (id == wanted) return at;
    }
    return DevFn();
}

}  // namespace romsmith
