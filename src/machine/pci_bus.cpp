/*
 * Emulates PCI configuration space behind an address port and a data port. A write to the address
 * port selects bus, device, function and doubleword; a data port access then goes to that
 * function's ConfigRead or ConfigWrite. Guest writes pass through a mask per byte, while Set
 * stores directly. Both report to the bus through NoteChange, so that answers derived from the
 * registers can be renewed.
 */
#include "machine/pci_bus.h"

namespace romsmith::machine {

namespace {
// Width 4 is split off because shifting a 32-bit value by 32 is undefined; width 2 gives FFFFh.
uint32_t AllOnes(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
}  // namespace

PciFunction::PciFunction(uint16_t vendor, uint16_t device, uint8_t revision, uint32_t class_code) {
    Set(0x00, uint32_t(device) << 16 | vendor);
    Set(0x08, class_code << 8 | revision);
    SetWritable(0x04, 0x04, 0xFF);  // command: I/O, memory, bus master and the rest
    SetWritable(0x05, 0x05, 0x07);
    SetWritable(0x0C, 0x0D, 0xFF);  // cache line size, latency timer
    SetWritable(0x3C, 0x3C, 0xFF);  // interrupt line
    SetWritable(0x40, 0xFF, 0xFF);
}

// Stores the lowest byte first and ignores the write masks, so read-only registers can be set up
// here.
void PciFunction::Set(uint8_t reg, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) space_[uint8_t(reg + i)] = uint8_t(value >> (8 * i));
    NoteChange();
}

void PciFunction::NoteChange() {
    // The constructor already calls Set, before Add has given the function a bus.
    if (bus_ != nullptr) bus_->Changed();
}

void PciFunction::SetWritable(uint8_t first, uint8_t last, uint8_t mask) {
    for (unsigned r = first; r <= last; ++r) writable_[r] = mask;
}

uint32_t PciFunction::ConfigRead(uint8_t reg, unsigned width) const { return Get(reg, width); }

void PciFunction::ConfigWrite(uint8_t reg, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
        const uint8_t r = uint8_t(reg + i);
        const uint8_t byte = uint8_t(value >> (8 * i));
        // Bits outside the mask keep their value: writing FFh to register 05h, whose mask is 07h,
        // changes only the low three bits.
        space_[r] = uint8_t((space_[r] & ~writable_[r]) | (byte & writable_[r]));
    }
    NoteChange();
    // The hook and the listener run after all bytes are stored, so they see the complete new
    // value.
    AfterWrite(reg, width);
    if (listener_) listener_();
}

PciFunction& PciBus::Add(PciAddress at, std::unique_ptr<PciFunction> function) {
    PciFunction& ref = *function;
    ref.bus_ = this;
    Changed();
    functions_[Key(at)] = std::move(function);
    // Bus 0 functions are also entered in a table indexed directly by key; functions_ remains the
    // owner.
    if (at.bus == 0) bus_zero_[Key(at)] = &ref;
    return ref;
}

PciFunction* PciBus::FindBeyondBusZero(PciAddress at) const {
    auto it = functions_.find(Key(at));
    return it == functions_.end() ? nullptr : it->second.get();
}

void PciBus::MarkMultiFunctionDevices() {
    for (auto& [key, function] : functions_) {
        // The low three bits of a key are the function number. With functions 0 and 1 present,
        // both get bit 7 of the header type at 0Eh; a lone function is left as it is. Functions
        // added later are not covered until this runs again.
        const uint32_t device_key = key & ~7u;
        bool others = false;
        for (uint32_t f = 0; f < 8; ++f)
            if ((device_key | f) != key && functions_.count(device_key | f)) others = true;
        if (others) function->Set(0x0E, function->Get(0x0E, 1) | 0x80, 1);
    }
}

uint32_t PciBus::Read32(PciAddress at, uint8_t reg) const {
    const PciFunction* function = Find(at);
    return function ? function->Get(uint8_t(reg & 0xFC)) : 0xFFFFFFFF;
}

PciFunction* PciBus::Selected(uint16_t port, uint8_t& reg) const {
    // Bit 31 enables configuration cycles. For example, 80003840h selects bus 0, device 7,
    // function 0, register 40h, and an access at kDataPort + 2 then reaches register 42h.
    if ((address_ & 0x80000000u) == 0) return nullptr;
    const PciAddress at{uint8_t(address_ >> 16), uint8_t((address_ >> 11) & 0x1F), uint8_t((address_ >> 8) & 7)};
    reg = uint8_t((address_ & 0xFC) + (port - kDataPort));
    return Find(at);
}

uint32_t PciBus::In(uint16_t port, unsigned width) {
    if (port == kAddressPort && width == 4) return address_;
    if (port == kMechanismPort && width == 1) return mechanism_;
    if (port >= kDataPort && port <= kDataPort + 3) {
        uint8_t reg = 0;
        const PciFunction* function = Selected(port, reg);
        // Only the bytes of the selected doubleword are part of the cycle.
        const unsigned fits = std::min<unsigned>(width, kDataPort + 4 - port);
        const uint32_t value = function ? function->ConfigRead(reg, fits) : AllOnes(fits);
        // A four-byte read at kDataPort + 2 takes two bytes from the function and returns FFFFh in
        // the upper half.
        return value | (AllOnes(width) & ~AllOnes(fits));
    }
    return AllOnes(width);
}

void PciBus::Out(uint16_t port, uint32_t value, unsigned width) {
    if (port == kAddressPort && width == 4) {
        // Keeps the enable bit and the bus, device, function and doubleword fields; the reserved
        // bits and the lowest two read back as zero.
        address_ = value & 0x80FFFFFCu;
        return;
    }
    if (port == kMechanismPort && width == 1) {
        mechanism_ = uint8_t(value);
        return;
    }
    if (port >= kDataPort && port <= kDataPort + 3) {
        uint8_t reg = 0;
        PciFunction* function = Selected(port, reg);
        const unsigned fits = std::min<unsigned>(width, kDataPort + 4 - port);
        if (function) function->ConfigWrite(reg, value, fits);
    }
}

}  // namespace romsmith::machine
