#include "chipset/expansion_rom.h"

namespace romsmith {
namespace {

constexpr uint8_t kCommandRegister = 0x04;
constexpr uint8_t kRomRegister = 0x30;
constexpr uint32_t kMemorySpaceEnable = 1u << 1;
constexpr uint32_t kRomEnable = 1u;

}  // namespace

uint32_t ProbeRomSize(HardwareAccess& hardware, PciConfig& pci, uint8_t bus, uint8_t device, uint8_t function) {
    InterruptGuard no_interrupts(hardware.machine());
    hardware.OpenConfigRegister(bus, DevFn::Of(device, function), kRomRegister);
    // The enable bit stays clear while the register holds a sizing pattern:
    // with it set, and the function's memory decode on, the ROM would answer
    // over the system flash at the top of 4 GB and then over RAM at 0. The
    // command register stays as it is.
    const uint32_t rom = pci.PciRead32(bus, device, function, kRomRegister);
    pci.PciWrite32(bus, device, function, kRomRegister, ~kRomEnable);
    const uint32_t all_ones = pci.PciRead32(bus, device, function, kRomRegister);
    pci.PciWrite32(bus, device, function, kRomRegister, 0);
    const uint32_t zeros = pci.PciRead32(bus, device, function, kRomRegister);
    pci.PciWrite32(bus, device, function, kRomRegister, rom);

    // The address bits the register implements are those that follow the
    // writes; they must run unbroken from the lowest one up to bit 31.
    const uint32_t mask = (all_ones ^ zeros) & ~kRomEnable;
    for (unsigned bit = 1; bit < 32; ++bit) {
        const uint32_t lowest = 1u << bit;
        if ((mask & lowest) == 0) continue;
        return mask == uint32_t(0 - lowest) ? lowest : 0;
    }
    return 0;
}

void ExpansionRomMapping::EnableMemoryDecode(uint8_t bus, uint8_t device, uint8_t function) {
    bus_ = bus;
    device_ = device;
    function_ = function;
    hardware_.OpenConfigRegister(bus, DevFn::Of(device, function), kCommandRegister);
    hardware_.OpenConfigRegister(bus, DevFn::Of(device, function), kRomRegister);
    saved_.SavedPciCommand = pci_.PciRead32(bus, device, function, kCommandRegister);
    pci_.PciWrite32(bus, device, function, kCommandRegister, saved_.SavedPciCommand | kMemorySpaceEnable);
    saved_.SavedPciRomBar = pci_.PciRead32(bus, device, function, kRomRegister);
}

void ExpansionRomMapping::CancelMemoryDecode() {
    pci_.PciWrite32(bus_, device_, function_, kCommandRegister, saved_.SavedPciCommand);
}

bool ExpansionRomMapping::MapAt(PhysAddr place, uint32_t rom_size) {
    pci_.PciWrite32(bus_, device_, function_, kRomRegister, place.value | kRomEnable);
    saved_.PciCardMapped = true;
    // The register implements the address bits from the ROM's size up; a
    // place it does not hold would send the chip's cycles elsewhere.
    const uint32_t read_back = pci_.PciRead32(bus_, device_, function_, kRomRegister) & ~kRomEnable;
    return (read_back & uint32_t(0 - rom_size)) == place.value;
}

void ExpansionRomMapping::Restore() {
    if (!saved_.PciCardMapped) return;
    pci_.PciWrite32(bus_, device_, function_, kCommandRegister, saved_.SavedPciCommand);
    pci_.PciWrite32(bus_, device_, function_, kRomRegister, saved_.SavedPciRomBar);
    // The mapping is undone; should a redetection end before it maps the
    // card again, the exit handler finds nothing left to restore.
    saved_.PciCardMapped = false;
}

}  // namespace romsmith
