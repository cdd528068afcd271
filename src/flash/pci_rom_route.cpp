#include "flash/pci_rom_route.h"

#include <memory>

#include "platform/conversions.h"

namespace romsmith {
namespace {

// Pattern A: one doubleword register.
constexpr uint32_t kAKeptBits = 0x78000000;
constexpr uint32_t kARead = 0x08000000;   // bit 27
constexpr uint32_t kAWrite = 0x04000000;  // bit 26

// Pattern B: control and address registers.
constexpr uint16_t kBControl = 0x24;
constexpr uint16_t kBAddress = 0x28;
constexpr uint32_t kBReadKeep = 0xFFFFF7FF;   // all but the serial-EEPROM select
constexpr uint32_t kBWriteKeep = 0xFFFFF700;  // also without the data byte
constexpr uint32_t kBRead = 0x4000;           // bit 14
constexpr uint32_t kBWrite = 0x2000;          // bit 13

// Pattern C.
constexpr uint16_t kCAddress = 0x04;
constexpr uint16_t kCData = 0x08;

// Pattern D: strobe bits over the chip offset, data in the top byte.
constexpr uint32_t kDRead = 0x001A0000;
constexpr uint32_t kDWrite = 0x00160000;

// Pattern E.
constexpr uint16_t kEAddress = 0x8C;
constexpr uint16_t kEWriteData = 0x8F;
constexpr uint16_t kECommand = 0x90;
constexpr uint16_t kEReadData = 0x91;
constexpr uint8_t kERead = 0x01;
constexpr uint8_t kEWrite = 0x02;
constexpr uint8_t kEDone = 0x80;

// Pattern F.
constexpr uint16_t kFAddress = 0x40;
constexpr uint16_t kFData = 0x44;

}  // namespace

PciRomRoute::PciRomRoute(FlashEngine& engine, RomRegisters registers, Port io_base)
    : engine_(engine), hardware_(engine.Bus.Hardware()), registers_(registers), io_base_(io_base) {}

template <typename Done>
uint32_t PciRomRoute::WaitUntil(Port status, Done done) {
    // Pattern E's command register is one byte wide, and its read data sits at the very next port,
    // so a doubleword read here would take that in as well.
    const bool wide = registers_.Pattern != RomPattern::E;
    // For a dead card, ten reads that wait cost 10000 polls for the first and one for each of the
    // other nine.
    const uint32_t limit = answering_ ? kPollLimit : 1;
    uint32_t value = 0;
    for (uint32_t poll = 0; poll < limit; ++poll) {
        value = wide ? hardware_.PortIn32(status) : hardware_.PortIn8(status);
        if (done(value)) {
            answering_ = true;
            return value;
        }
    }
    ++timeouts_;
    // Tested before it is cleared below, so later timeouts in the same stretch are counted but not
    // logged.
    if (answering_) {
        engine_.LogLine("PCI card ROM access: no answer from the controller at port " + HexWord(status.value) +
                        " after " + IntToText(int32_t(limit)) + " polls; the card's ROM cannot be read or written");
    }
    answering_ = false;
    return value;
}

uint8_t PciRomRoute::ReadByte(ChipOffset offset) {
    const uint32_t o = offset.value;
    switch (registers_.Pattern) {
        case RomPattern::A: {
            const Port r = io_base_ + registers_.Offset;
            const uint32_t c = hardware_.PortIn32(r);
            hardware_.PortOut32(r, (o << 8) | (c & kAKeptBits) | kARead);
            return uint8_t(WaitUntil(r, [](uint32_t v) { return (v & kARead) == 0; }));
        }
        case RomPattern::B: {
            const Port control = io_base_ + kBControl;
            hardware_.PortOut32(io_base_ + kBAddress, o);
            const uint32_t c = hardware_.PortIn32(control);
            hardware_.PortOut32(control, (c & kBReadKeep) | kBRead);
            return uint8_t(WaitUntil(control, [](uint32_t v) { return (v & kBRead) == 0; }));
        }
        case RomPattern::C: hardware_.PortOut32(io_base_ + kCAddress, o); return hardware_.PortIn8(io_base_ + kCData);
        case RomPattern::D: {
            const Port r = io_base_ + registers_.Offset;
            hardware_.PortOut32(r, o | kDRead);
            return uint8_t(hardware_.PortIn32(r) >> 24);
        }
        case RomPattern::E:
            hardware_.PortOut16(io_base_ + kEAddress, uint16_t(o));
            hardware_.PortOut8(io_base_ + kECommand, kERead);
            WaitUntil(io_base_ + kECommand, [](uint32_t v) { return (v & kEDone) != 0; });
            return hardware_.PortIn8(io_base_ + kEReadData);
        case RomPattern::F: hardware_.PortOut32(io_base_ + kFAddress, o); return hardware_.PortIn8(io_base_ + kFData);
    }
    return 0xFF;
}

void PciRomRoute::WriteByte(ChipOffset offset, uint8_t value) {
    const uint32_t o = offset.value;
    switch (registers_.Pattern) {
        case RomPattern::A: {
            const Port r = io_base_ + registers_.Offset;
            const uint32_t c = hardware_.PortIn32(r);
            hardware_.PortOut32(r, (o << 8) | (c & kAKeptBits) | value | kAWrite);
            WaitUntil(r, [](uint32_t v) { return (v & kAWrite) == 0; });
            return;
        }
        case RomPattern::B: {
            const Port control = io_base_ + kBControl;
            hardware_.PortOut32(io_base_ + kBAddress, o);
            const uint32_t c = hardware_.PortIn32(control);
            // The old data byte is masked out first, because OR alone would mix the two: 55h left
            // over and AAh to write would give FFh.
            hardware_.PortOut32(control, (c & kBWriteKeep) | value | kBWrite);
            WaitUntil(control, [](uint32_t v) { return (v & kBWrite) == 0; });
            return;
        }
        case RomPattern::C:
            hardware_.PortOut32(io_base_ + kCAddress, o);
            hardware_.PortOut8(io_base_ + kCData, value);
            return;
        case RomPattern::D:
            // Value A5h at offset 1234h goes out as A5161234h. The byte is widened before the
            // shift so that values from 80h up do not run into the sign bit of an int.
            hardware_.PortOut32(io_base_ + registers_.Offset, o | kDWrite | uint32_t(value) << 24);
            return;
        case RomPattern::E:
            hardware_.PortOut16(io_base_ + kEAddress, uint16_t(o));
            // The data must be loaded before the command, which starts the write.
            hardware_.PortOut8(io_base_ + kEWriteData, value);
            hardware_.PortOut8(io_base_ + kECommand, kEWrite);
            WaitUntil(io_base_ + kECommand, [](uint32_t v) { return (v & kEDone) != 0; });
            return;
        case RomPattern::F:
            hardware_.PortOut32(io_base_ + kFAddress, o);
            hardware_.PortOut8(io_base_ + kFData, value);
            return;
    }
}

void PciRomRoute::ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) hardware_.WritePhysByte(destination + i, ReadByte(offset + i));
}

void PciRomRoute::WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) WriteByte(offset + i, hardware_.ReadPhysByte(source + i));
}

bool PciRomRoute::CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
    // Stops at the first difference, so later bytes are not read from the card; a count of 0
    // compares as equal.
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadByte(offset + i) != hardware_.ReadPhysByte(address + i)) return false;
    }
    return true;
}

void InstallPciRomRoute(FlashEngine& engine, RomRegisters registers, Port io_base) {
    // The bus is handed ownership of the route, which keeps references to the engine and its
    // hardware access, so both must outlive it.
    engine.Bus.Install(std::make_unique<PciRomRoute>(engine, registers, io_base));
}

}  // namespace romsmith
