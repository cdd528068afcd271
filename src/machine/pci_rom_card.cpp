/*
 * Turns guest accesses to a PCI card into cycles on its ROM chip. Configuration writes end in
 * Remap, which derives from the command and base registers where each range decodes and tells the
 * machine only about differences. Memory cycles then arrive at a Window and port cycles at
 * Registers; both reach back into the card for its controller type, chip and chip span. Registers
 * keeps the I/O range as plain bytes and makes chip cycles when an access touches a ROM access
 * register. Everything depends on the chip span being a power of two, since addresses are reduced
 * by masking.
 */
#include "machine/pci_rom_card.h"

#include <algorithm>
#include <cstdio>

namespace romsmith::machine {

namespace {

constexpr uint8_t kCommand = 0x04;
constexpr uint8_t kFirstBar = 0x10;
constexpr uint8_t kRomRegister = 0x30;
constexpr uint32_t kIoSpace = 1u << 0;
constexpr uint32_t kMemorySpace = 1u << 1;
constexpr uint32_t kRomEnable = 1u << 0;
// The ROM register's address field starts at 2 KB.
constexpr uint32_t kRomAddressBits = 0xFFFFF800;
// Memory every PC decodes itself: RAM and the legacy ranges below 1 MB,
// and the boot flash below 4 GB.
constexpr uint64_t kLowMemoryEnd = 0x100000;
constexpr uint64_t kBootFlashBegin = 0xFF000000;

// Pattern A: STE10/100 and ADMtek.
constexpr uint8_t kARegister = 0xA0;
constexpr uint32_t kARead = 1u << 27;
constexpr uint32_t kAWrite = 1u << 26;
// Eighteen address bits, so pattern A reaches 256 KB; the mask applies after the register has been
// shifted right by 8.
constexpr uint32_t kAAddressMask = 0x3FFFF;  // bits 8-25
constexpr uint32_t kASettingsAtStart = 0x30000000;

// Pattern B: W89C840.
constexpr uint8_t kBControl = 0x24;
constexpr uint8_t kBAddress = 0x28;
constexpr uint32_t kBRead = 1u << 14;
constexpr uint32_t kBWrite = 1u << 13;
constexpr uint32_t kBSerialSelect = 1u << 11;
constexpr uint32_t kBAddressMask = 0x3FFFF;

// Patterns C and F: an address register and a data byte.
constexpr uint8_t kCAddress = 0x04, kCData = 0x08;
constexpr uint8_t kFAddress = 0x40, kFData = 0x44;
// Twenty address bits, or 1 MB, before the chip's own span narrows the address further.
constexpr uint32_t kByteAddressMask = 0xFFFFF;

// Pattern D: RTL8129/8139 and RTL8169.
constexpr uint8_t kD8139Register = 0xD4;
constexpr uint8_t kD8169Register = 0x30;
constexpr uint32_t kDSoftwareAccess = 1u << 20;
constexpr uint32_t kDWriteStrobeHigh = 1u << 19;
constexpr uint32_t kDOutputOffHigh = 1u << 18;
constexpr uint32_t kDAddressMask = 0x1FFFF;

// Pattern E: VIA Rhine.
constexpr uint8_t kEAddress = 0x8C, kEWriteData = 0x8F, kECommand = 0x90, kEReadData = 0x91;
constexpr uint8_t kERead = 0x01, kEWrite = 0x02, kEDone = 0x80;

// SMSC: the controller doubleword whose bit 8 lets window writes through.
constexpr uint8_t kSmscControl = 0x10;
constexpr uint32_t kSmscWriteEnable = 1u << 8;
// 3Dfx Banshee: configuration doubleword 14h, bit 4.
constexpr uint8_t kBansheeRegister = 0x14;
constexpr uint32_t kBansheeWriteEnable = 1u << 4;

// True when two byte ranges overlap, so narrow and partial accesses count too: a byte access at
// A3h touches the doubleword at A0h because A3h < A4h and A0h < A4h. The sums are made in unsigned
// int, so a range ending at 100h does not wrap to 0.
bool Touches(uint8_t offset, unsigned width, uint8_t reg, unsigned reg_width) {
    return offset < reg + reg_width && reg < offset + width;
}

}  // namespace

// IDs that match nothing fall back to Plain, which means their ROM window accepts writes. A new
// controller needs a case here and in the switches of Registers and WindowWritesReachChip.
CardController ControllerOf(uint16_t vendor, uint16_t device) {
    switch (vendor) {
        case 0x104A: return device == 0x0981 || device == 0x2774 ? CardController::PatternA : CardController::Plain;
        case 0x1317: return CardController::PatternA;  // the whole ADMtek Comet and Centaur family
        case 0x1050: return device == 0x0840 ? CardController::PatternB : CardController::Plain;
        case 0x10B7: return device == 0x9001 ? CardController::PatternC : CardController::Plain;
        case 0x10B8: return device == 0x0006 ? CardController::SmscEpic : CardController::Plain;
        case 0x10EC:
            if (device == 0x8129 || device == 0x8139) return CardController::PatternD8139;
            if (device == 0x8169) return CardController::PatternD8169;
            return CardController::Plain;
        case 0x1106: return CardController::PatternE;  // the Rhine family
        case 0x121A: return device == 0x0003 ? CardController::Banshee : CardController::Plain;
        case 0x13F0: return device == 0x0201 ? CardController::PatternF : CardController::Plain;
        case 0x9004: return device == 0x6915 ? CardController::Starfire : CardController::Plain;
        default: return CardController::Plain;
    }
}

// A window onto the socket: the chip sees the low address bits.
class PciRomCard::Window final : public dos_runtime::MemoryDevice {
public:
    // AsTheCardAllows asks the card again on every write, so a changed enable bit takes effect
    // with the next byte. Always serves the memory range, which has no such gate.
    enum class Writes { AsTheCardAllows, Always };

    Window(PciRomCard& card, Writes writes) : card_(card), writes_(writes) {}

    uint8_t Read(uint32_t offset) override { return card_.chip_->Read(Pin(offset)); }
    void Write(uint32_t offset, uint8_t value) override {
        if (WritesPass()) card_.chip_->Write(Pin(offset), value);
    }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
        // The block goes to the chip in one call only if it stays inside one copy of it. Otherwise
        // it is read bytewise so that each address wraps: with a span of 8000h, four bytes from
        // 7FFEh come from 7FFEh, 7FFFh, 0 and 1. The 64-bit sum keeps a large block from
        // overflowing the test.
        if (Pin(offset) + uint64_t(into.size()) <= card_.chip_span_) {
            card_.chip_->ReadBlock(Pin(offset), into);
            return;
        }
        for (size_t i = 0; i < into.size(); ++i) into[i] = Read(offset + uint32_t(i));
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override {
        // Kept bytewise and in ascending order, so the chip sees one write cycle per byte and each
        // one passes the write gate by itself.
        for (size_t i = 0; i < from.size(); ++i) Write(offset + uint32_t(i), from[i]);
    }

private:
    // With a span of 10000h, offset 12345h reaches chip address 2345h. This is what makes a small
    // chip repeat through a larger window.
    uint32_t Pin(uint32_t offset) const { return offset & (card_.chip_span_ - 1); }
    bool WritesPass() const { return writes_ == Writes::Always || card_.WindowWritesReachChip(); }

    PciRomCard& card_;
    Writes writes_;
};

// The controller's I/O range: plain storage, with the ROM access registers
// of the card's pattern acting on the chip.
class PciRomCard::Registers final : public dos_runtime::PortDevice {
public:
    // Sets what a driver finds before its first command. Pattern E must start with its done bit
    // set, or a driver that waits for it before issuing a command would wait forever. The
    // constructor reads controller_, so the card has to initialize that member before registers_.
    explicit Registers(PciRomCard& card) : card_(card) {
        switch (card_.controller_) {
            case CardController::PatternA: Store(kARegister, kASettingsAtStart, 4); break;
            case CardController::PatternB: Store(kBControl, kBSerialSelect, 4); break;
            case CardController::PatternE: Store(kECommand, kEDone, 1); break;
            case CardController::Plain:
            case CardController::SmscEpic:
            case CardController::Banshee:
            case CardController::Starfire:
            case CardController::PatternC:
            case CardController::PatternD8139:
            case CardController::PatternD8169:
            case CardController::PatternF: break;
        }
    }

    void SetBase(uint16_t base) { base_ = base; }
    // Assembles the value with the lowest offset in the lowest bits. Offsets wrap within the 256
    // bytes, so an access at the end of the range never leaves the array.
    uint32_t Load(uint8_t offset, unsigned width) const {
        uint32_t value = 0;
        for (unsigned i = 0; i < width; ++i) value |= uint32_t(regs_[uint8_t(offset + i)]) << (8 * i);
        return value;
    }

    // Patterns C, D and F fetch the chip byte into the register before it is loaded, so the guest
    // sees fresh data. Patterns A, B and E made their chip cycle when the command was written;
    // here reads only count down the busy time.
    uint32_t In(uint16_t port, unsigned width) override {
        const uint8_t offset = uint8_t(port - base_);
        bool completes = false;
        switch (card_.controller_) {
            case CardController::PatternA: completes = Touches(offset, width, kARegister, 4) && Poll(); break;
            case CardController::PatternB: completes = Touches(offset, width, kBControl, 4) && Poll(); break;
            case CardController::PatternE: completes = Touches(offset, width, kECommand, 1) && Poll(); break;
            case CardController::PatternC:
                // One access that touches the data register makes one chip read, whatever its
                // width.
                if (Touches(offset, width, kCData, 1)) regs_[kCData] = ChipRead(Load(kCAddress, 4) & kByteAddressMask);
                break;
            case CardController::PatternF:
                if (Touches(offset, width, kFData, 1)) regs_[kFData] = ChipRead(Load(kFAddress, 4) & kByteAddressMask);
                break;
            case CardController::PatternD8139:
            case CardController::PatternD8169: {
                const uint8_t reg = DRegister();
                const uint32_t v = Load(reg, 4);
                if (Touches(offset, width, reg, 4) && (v & kDSoftwareAccess) && !(v & kDOutputOffHigh))
                    regs_[uint8_t(reg + 3)] = ChipRead(v & kDAddressMask);
                break;
            }
            case CardController::Plain:
            case CardController::SmscEpic:
            case CardController::Banshee:
            case CardController::Starfire: break;
        }
        // The value is taken before Complete runs, so the read that ends the busy stretch still
        // shows busy. With kBusyReads at 2, the first two status reads show busy and the third
        // shows the result.
        const uint32_t value = Load(offset, width);
        if (completes) Complete();
        return value;
    }

    void Out(uint16_t port, uint32_t value, unsigned width) override {
        const uint8_t offset = uint8_t(port - base_);
        switch (card_.controller_) {
            case CardController::PatternA:
                if (Touches(offset, width, kARegister, 4)) {
                    // The whole write is dropped, not just its command bits; storing it would
                    // disturb the busy value that the guest is polling.
                    if (busy_reads_ > 0) return;
                    Store(offset, value, width);
                    // The command is taken from the merged register, not from the written value. A
                    // byte write of 08h to A3h therefore sets bit 27 and starts a read at the
                    // address stored earlier.
                    CommandA(Load(kARegister, 4));
                    return;
                }
                break;
            case CardController::PatternB:
                if (Touches(offset, width, kBControl, 4)) {
                    if (busy_reads_ > 0) return;
                    Store(offset, value, width);
                    CommandB(Load(kBControl, 4));
                    return;
                }
                break;
            case CardController::PatternE:
                if (Touches(offset, width, kECommand, 1)) {
                    if (busy_reads_ > 0) return;
                    Store(offset, value, width);
                    CommandE(regs_[kECommand]);
                    return;
                }
                break;
            case CardController::PatternC:
                // Stored first, so that the chip write below uses the register contents as this
                // access leaves them.
                Store(offset, value, width);
                if (Touches(offset, width, kCData, 1)) ChipWrite(Load(kCAddress, 4) & kByteAddressMask, regs_[kCData]);
                return;
            case CardController::PatternF:
                Store(offset, value, width);
                if (Touches(offset, width, kFData, 1)) ChipWrite(Load(kFAddress, 4) & kByteAddressMask, regs_[kFData]);
                return;
            case CardController::PatternD8139:
            case CardController::PatternD8169: {
                // The test runs on the register after the store. A doubleword of 5A100555h writes
                // 5Ah to chip address 555h, while 5A180555h only updates the register because bit
                // 19 is high. Each further write that leaves bit 19 low is another chip cycle.
                Store(offset, value, width);
                const uint8_t reg = DRegister();
                const uint32_t v = Load(reg, 4);
                if (Touches(offset, width, reg, 4) && (v & kDSoftwareAccess) && !(v & kDWriteStrobeHigh))
                    ChipWrite(v & kDAddressMask, uint8_t(v >> 24));
                return;
            }
            case CardController::Plain:
            case CardController::SmscEpic:
            case CardController::Banshee:
            case CardController::Starfire: break;
        }
        Store(offset, value, width);
    }

private:
    void Store(uint8_t offset, uint32_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i) regs_[uint8_t(offset + i)] = uint8_t(value >> (8 * i));
    }
    uint8_t ChipRead(uint32_t address) { return card_.chip_->Read(address & (card_.chip_span_ - 1)); }
    void ChipWrite(uint32_t address, uint8_t value) { card_.chip_->Write(address & (card_.chip_span_ - 1), value); }
    uint8_t DRegister() const {
        return card_.controller_ == CardController::PatternD8169 ? kD8169Register : kD8139Register;
    }

    // Starts a busy stretch; done_value replaces the register when it ends.
    void Start(uint8_t reg, unsigned width, uint32_t done_value) {
        // By this point the chip cycle has been made, in the caller or while its arguments were
        // evaluated. Only the visible result is delayed.
        busy_reg_ = reg;
        busy_width_ = width;
        done_value_ = done_value;
        busy_reads_ = kBusyReads;
    }
    // One status read: true when it is the last that shows busy.
    bool Poll() {
        // Counts 2 to 1 (false), then 1 to 0 (true). Once idle it keeps returning false, so a
        // finished command is not completed again.
        if (busy_reads_ == 0) return false;
        return --busy_reads_ == 0;
    }
    void Complete() {
        // Replacing the register clears the busy bits and brings in the data together. Pattern E
        // keeps its data in a separate register, so that one is filled here too; after a write
        // command done_data_ still holds the last byte read, or FFh if there was none.
        Store(busy_reg_, done_value_, busy_width_);
        if (card_.controller_ == CardController::PatternE) regs_[kEReadData] = done_data_;
    }

    // A value of 38055500h reads chip address 555h, and the register ends as 30055500h with the
    // byte in its low bits: the command bit is gone, the address and settings remain. Read wins if
    // both command bits are set, and with neither set the value is just stored.
    void CommandA(uint32_t v) {
        const uint32_t address = (v >> 8) & kAAddressMask;
        if (v & kARead) {
            Start(kARegister, 4, (v & ~(kARead | 0xFFu)) | ChipRead(address));
        } else if (v & kAWrite) {
            ChipWrite(address, uint8_t(v));
            Start(kARegister, 4, v & ~kAWrite);
        }
    }
    // The address comes from its own register and is used at once, so changing it while busy does
    // not affect the running command. With the serial EEPROM selected, the command still goes
    // through its busy stretch but makes no chip cycle.
    void CommandB(uint32_t v) {
        const uint32_t address = Load(kBAddress, 4) & kBAddressMask;
        const bool boot_rom = (v & kBSerialSelect) == 0;
        if (v & kBRead) {
            Start(kBControl, 4, (v & ~(kBRead | 0xFFu)) | (boot_rom ? ChipRead(address) : 0xFF));
        } else if (v & kBWrite) {
            if (boot_rom) ChipWrite(address, uint8_t(v));
            Start(kBControl, 4, v & ~kBWrite);
        }
    }
    // The byte is fetched now but held in done_data_, so the guest cannot find it at 91h before
    // the done bit appears. The address is one 16-bit word, which limits this interface to 64 KB.
    void CommandE(uint8_t command) {
        const uint32_t address = Load(kEAddress, 2);
        if (command & kERead) {
            done_data_ = ChipRead(address);
            Start(kECommand, 1, kEDone);
        } else if (command & kEWrite) {
            ChipWrite(address, regs_[kEWriteData]);
            Start(kECommand, 1, kEDone);
        }
    }

    PciRomCard& card_;
    uint16_t base_ = 0;
    std::array<uint8_t, 256> regs_{};
    // Nonzero while a command is pending; the busy and done fields around it matter only then,
    // except done_data_, which keeps its byte between commands.
    unsigned busy_reads_ = 0;
    uint8_t busy_reg_ = 0;
    unsigned busy_width_ = 0;
    uint32_t done_value_ = 0;
    uint8_t done_data_ = 0xFF;
};

// The windows and registers hold a reference to this card, and Registers already reads controller_
// while being built, so they must stay declared after the plain members and the chip.
PciRomCard::PciRomCard(EmulatedPc& pc, const PciFunctionProfile& profile,
                       std::unique_ptr<dos_runtime::MemoryDevice> chip, uint32_t chip_span)
    : PciFunction(profile.vendor, profile.device, profile.revision, profile.class_code),
      pc_(pc),
      controller_(ControllerOf(profile.vendor, profile.device)),
      rom_size_(profile.rom_kb * 1024),
      chip_span_(chip_span),
      chip_(std::move(chip)),
      rom_window_(std::make_unique<Window>(*this, Window::Writes::AsTheCardAllows)),
      memory_window_(std::make_unique<Window>(*this, Window::Writes::Always)),
      registers_(std::make_unique<Registers>(*this)) {
    // For a 64 KB ROM this gives FFFF0001h: address bits 16-31 and the enable bit. The mask forms
    // one unbroken address field only if the ROM size is a power of two.
    const uint32_t rom_writable = (kRomAddressBits & ~(rom_size_ - 1)) | kRomEnable;
    for (unsigned i = 0; i < 4; ++i)
        SetWritable(uint8_t(kRomRegister + i), uint8_t(kRomRegister + i), uint8_t(rom_writable >> (8 * i)));

    uint32_t command = 0;
    bool first_memory = true;
    for (size_t i = 0; i < profile.bars.size(); ++i) {
        const uint8_t reg = uint8_t(kFirstBar + 4 * i);
        const BarProfile& bar = profile.bars[i];
        uint32_t writable = 0;
        if (bar.io) {
            Set(reg, bar.base | 1);
            // The low byte stays outside the writable mask, so the I/O flag in bit 0, which
            // FirstBar relies on, is out of the guest's reach.
            writable = ~(kIoRangeSize - 1);
            command |= kIoSpace;
        } else {
            Set(reg, bar.base);
            uint32_t size = kMemoryRangeSize;
            // This controller exposes the chip through its first memory range, so the range must
            // cover the whole chip: a span of 40000h makes the writable mask FFFC0000h. Remap
            // computes the same size and must stay in step with this.
            if (controller_ == CardController::Starfire && first_memory) size = std::max(size, chip_span_);
            first_memory = false;
            writable = ~(size - 1);
            command |= kMemorySpace;
        }
        for (unsigned b = 0; b < 4; ++b) SetWritable(uint8_t(reg + b), uint8_t(reg + b), uint8_t(writable >> (8 * b)));
    }
    // Done after the loop because 14h is also the second base register, and the loop would
    // otherwise have the last word on that byte's mask.
    if (controller_ == CardController::Banshee) SetWritable(kBansheeRegister, kBansheeRegister, kBansheeWriteEnable);
    // As the BIOS leaves a card: its decoders on, the ROM off.
    Set(kCommand, command, 2);
    Remap();
}

PciRomCard::~PciRomCard() {
    // The machine refers to the windows and registers by reference, so they have to be unmapped
    // before the members are destroyed.
    if (rom_at_) pc_.UnmapDevice(*rom_window_);
    if (memory_at_) pc_.UnmapDevice(*memory_window_);
    if (io_at_) pc_.UnmapPorts(Port(*io_at_), Port(uint16_t(std::min<uint32_t>(*io_at_ + kIoRangeSize - 1, 0xFFFF))));
}

uint32_t PciRomCard::Register32(uint8_t offset) const { return registers_->Load(offset, 4); }

// Starfire answers false because its writes go through the memory range, and the register patterns
// because theirs go through I/O. Banshee's enable bit lives in configuration space, the SMSC one
// in the I/O registers.
bool PciRomCard::WindowWritesReachChip() const {
    switch (controller_) {
        case CardController::Plain: return true;
        case CardController::SmscEpic: return (registers_->Load(kSmscControl, 4) & kSmscWriteEnable) != 0;
        case CardController::Banshee: return (Get(kBansheeRegister) & kBansheeWriteEnable) != 0;
        case CardController::Starfire:
        case CardController::PatternA:
        case CardController::PatternB:
        case CardController::PatternC:
        case CardController::PatternD8139:
        case CardController::PatternD8169:
        case CardController::PatternE:
        case CardController::PatternF: return false;
    }
    return false;
}

void PciRomCard::AfterWrite(uint8_t reg, unsigned width) {
    (void)reg;
    (void)width;
    // Recomputed whichever register was written; a write that moves nothing leaves the mappings
    // alone.
    Remap();
}

void PciRomCard::RecordDecodeConflict(uint32_t rom) {
    // Needs 64 bits: a 64 KB ROM at FFFF0000h ends at 100000000h, which would wrap to 0 and miss
    // the boot flash test.
    const uint64_t end = uint64_t(rom) + rom_size_;
    const char* over = rom < kLowMemoryEnd     ? "the memory below 1 MB"
                       : end > kBootFlashBegin ? "the boot flash"
                                               : nullptr;
    if (!over) return;
    char text[128];
    std::snprintf(text, sizeof text, "PCI card %04X:%04X decodes its expansion ROM at %08X-%08llX, over %s", Vendor(),
                  Device(), rom, (unsigned long long)(end - 1), over);
    pc_.RecordFault(text);
}

std::optional<uint8_t> PciRomCard::FirstBar(bool io) const {
    for (uint8_t reg = kFirstBar; reg < kFirstBar + 24; reg = uint8_t(reg + 4)) {
        const uint32_t bar = Get(reg);
        // Zero is taken as a range the card does not have. An I/O range at address 0 still reads 1
        // and is found, but a memory range at 0 is skipped.
        if (bar == 0) continue;
        if (((bar & 1) != 0) == io) return reg;
    }
    return std::nullopt;
}

void PciRomCard::Remap() {
    const uint32_t command = Get(kCommand, 2);

    std::optional<uint32_t> rom;
    const uint32_t rom_register = Get(kRomRegister);
    if ((command & kMemorySpace) && (rom_register & kRomEnable))
        rom = rom_register & kRomAddressBits & ~(rom_size_ - 1);
    // Comparing the optionals covers enabling, disabling and moving in one test. The old mapping
    // goes first because the same window object is mapped again, and rom_at_ changes last. A
    // conflict is recorded once per new placement, not on each configuration write.
    if (rom != rom_at_) {
        if (rom_at_) pc_.UnmapDevice(*rom_window_);
        if (rom) {
            pc_.MapDevice(PhysAddr(*rom), rom_size_, *rom_window_);
            RecordDecodeConflict(*rom);
        }
        rom_at_ = rom;
    }

    std::optional<uint16_t> io;
    const std::optional<uint8_t> io_bar = FirstBar(true);
    if ((command & kIoSpace) && io_bar) io = uint16_t(Get(*io_bar) & 0xFFFC);
    if (io != io_at_) {
        // Keeps the last port within 16 bits: a base of FF80h would end at 1007Fh and is cut to
        // FFFFh. The destructor repeats this calculation, and the two must agree for the unmapping
        // to match.
        auto last = [](uint16_t first) { return Port(uint16_t(std::min<uint32_t>(first + kIoRangeSize - 1, 0xFFFF))); };
        if (io_at_) pc_.UnmapPorts(Port(*io_at_), last(*io_at_));
        if (io) {
            // The base must be set before the ports are mapped, because In and Out subtract it to
            // find the register offset.
            registers_->SetBase(*io);
            pc_.MapPorts(Port(*io), last(*io), *registers_);
        }
        io_at_ = io;
    }

    // For other controllers the memory ranges exist only as configuration registers, and nothing
    // is mapped for them.
    if (controller_ != CardController::Starfire) return;
    std::optional<uint32_t> memory;
    const std::optional<uint8_t> memory_bar = FirstBar(false);
    const uint32_t size = std::max(kMemoryRangeSize, chip_span_);
    if ((command & kMemorySpace) && memory_bar) memory = Get(*memory_bar) & ~(size - 1) & 0xFFFFFFF0;
    if (memory != memory_at_) {
        if (memory_at_) pc_.UnmapDevice(*memory_window_);
        if (memory) pc_.MapDevice(PhysAddr(*memory), size, *memory_window_);
        memory_at_ = memory;
    }
}

}  // namespace romsmith::machine
