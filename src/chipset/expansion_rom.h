#pragma once
// A PCI function's expansion ROM register: the size it decodes, and the ROM
// mapped into memory with the function's memory decode on, then put back.
#include <cstdint>

#include "chipset/pci_config.h"
#include "platform/addresses.h"
#include "platform/hardware_access.h"

namespace romsmith {

// Bytes the function's expansion ROM register decodes, 0 when it decodes
// none. The ROM register is sized with its enable bit clear, so the ROM
// never decodes at the sizing patterns, and written back before the
// function returns; the command register is not touched. Interrupts are off
// throughout.
uint32_t ProbeRomSize(HardwareAccess& hardware, PciConfig& pci, uint8_t bus, uint8_t device, uint8_t function);

// The mapped function's registers before they were changed.
struct PciCardMapping {
    uint32_t SavedPciCommand = 0;
    uint32_t SavedPciRomBar = 0;
    bool PciCardMapped = false;
};

// One function's expansion ROM, mapped at an address and put back.
class ExpansionRomMapping {
public:
    ExpansionRomMapping(HardwareAccess& hardware, PciConfig& pci) : hardware_(hardware), pci_(pci) {}

    // Names the function's command and ROM registers to the machine, saves
    // them and turns its memory decode on; the ROM itself is not decoded
    // yet.
    void EnableMemoryDecode(uint8_t bus, uint8_t device, uint8_t function);
    // Puts the command register back when the ROM is not to be mapped after
    // all.
    void CancelMemoryDecode();
    // Decodes the ROM of rom_size bytes at place. False when the register
    // does not hold the place; the mapping is then still to be restored.
    [[nodiscard]] bool MapAt(PhysAddr place, uint32_t rom_size);
    // Puts the command and ROM registers back; nothing when no ROM is mapped.
    void Restore();

    const PciCardMapping& Saved() const { return saved_; }

private:
    HardwareAccess& hardware_;
    PciConfig& pci_;
    uint8_t bus_ = 0, device_ = 0, function_ = 0;
    PciCardMapping saved_;
};

}  // namespace romsmith
