/*
 * Builds a board's PCI functions, port devices and write gates from its profile, and tests, opens
 * and restores those gates. The constructor adds the functions with their I/O blocks, pairs and
 * latches first, then the Super I/O chip, then the gate list, and last the pairs and latches that
 * gates still lack. Writes to a PCI function or to the Super I/O chip make the router refresh,
 * because they may move or switch an I/O window. The firmware calls come as a pair: opening saves
 * what closing puts back.
 */
#include "machine/chipset_devices.h"

#include <initializer_list>

namespace romsmith::machine {

namespace {

constexpr uint16_t kIntel = 0x8086, kVia = 0x1106, kAli = 0x10B9, kSis = 0x1039, kCypress = 0x1080,
                   kPicoPower = 0x1066, kServerWorks = 0x1166;
constexpr uint32_t kIsaBridgeClass = 0x060100;

// Compares class and subclass only (0601h); the programming interface in the low byte is ignored.
bool IsIsaBridge(const PciFunctionProfile& f) { return (f.class_code >> 8) == (kIsaBridgeClass >> 8); }

bool IsPiixFamily(const PciFunctionProfile& f) {
    return f.vendor == kIntel && (f.device == 0x122E || f.device == 0x7000 || f.device == 0x7110);
}
bool IsIchLpc(const PciFunctionProfile& f) {
    // The class test is needed because other functions of these chips, such as IDE and USB, share
    // the high byte of the device id.
    return f.vendor == kIntel && IsIsaBridge(f) && ((f.device >> 8) == 0x24 || (f.device >> 8) == 0x25);
}
bool IsIch6Lpc(const PciFunctionProfile& f) {
    return f.vendor == kIntel && IsIsaBridge(f) && (f.device >> 8) >= 0x26 && (f.device >> 8) <= 0x29;
}
bool IsVt8233Family(const PciFunctionProfile& f) {
    if (f.vendor != kVia) return false;
    for (uint16_t d : std::initializer_list<uint16_t>{0x3074, 0x3109, 0x3147, 0x3177, 0x3227, 0x3287})
        if (f.device == d) return true;
    return false;
}

constexpr uint32_t kPciBridgeClass = 0x060400;

// A PCI-to-PCI bridge's type-1 header: header type 01h; bus numbers, the
// I/O and memory windows, the upper 16 bits of the I/O base and limit at
// 30h-33h and the bridge control writable; no expansion ROM register at 30h.
void BridgeHeader(PciFunction& f) {
    f.Set(0x0E, 0x01, 1);
    f.SetWritable(0x18, 0x1A, 0xFF);  // primary, secondary, subordinate bus
    // Bits 0-3 stay read-only, so the I/O window moves in steps of 4 KB.
    f.SetWritable(0x1C, 0x1D, 0xF0);  // I/O base and limit
    f.SetWritable(0x20, 0x2F, 0xF0);  // memory and prefetchable windows
    f.SetWritable(0x30, 0x33, 0xFF);  // I/O base and limit, upper 16 bits
    f.SetWritable(0x3E, 0x3E, 0xFF);  // bridge control
}

GateProfile PciGate(const PciAddress& at, uint16_t reg, uint32_t mask) {
    GateProfile gate;
    gate.kind = GateKind::Pci;
    gate.at = at;
    gate.reg = reg;
    gate.mask = mask;
    // Value equal to mask means that every masked bit must read 1.
    gate.value = mask;
    return gate;
}

// A base register whose bit 0 reads 1 (an I/O space indicator) and whose
// bits below the block size are hard-wired to 0.
void IoBaseRegister(PciFunction& f, uint8_t reg, uint16_t block_size, uint16_t initial_base) {
    // block_size must be a power of two: 64 gives FFC0h and 128 gives FF80h. The upper half of the
    // register is read-only, which keeps the base within the 16-bit port range.
    const uint16_t mask = uint16_t(~(block_size - 1));
    f.SetWritable(reg, reg, uint8_t(mask));
    f.SetWritable(uint8_t(reg + 1), uint8_t(reg + 1), uint8_t(mask >> 8));
    f.SetWritable(uint8_t(reg + 2), uint8_t(reg + 3), 0x00);
    f.Set(reg, uint32_t(initial_base & mask) | 0x01);
}

}  // namespace

ChipsetDevices::ChipsetDevices(PortBus& bus, const Profile& profile) : bus_(bus), router_(bus) {
    bus_.Map(PciBus::kAddressPort, PciBus::kDataPort + 3, pci_);
    for (const PciFunctionProfile& f : profile.pci) AddFunction(f);
    pci_.MarkMultiFunctionDevices();

    if (profile.superio) {
        super_io_ = std::make_unique<SuperIoChip>(profile.superio->port, profile.superio->id);
        bus_.Map(profile.superio->port, uint16_t(profile.superio->port + 1), *super_io_);
        super_io_->OnWrite([this] { router_.Refresh(); });
        router_.AddWindowSource([this] { return super_io_->Windows(); });
    }

    // Gates in the profile replace the defaults altogether; they are not merged. If neither source
    // gives one, the list stays empty and FlashWritesEnabled is true.
    if (!profile.gates.empty()) {
        gates_ = profile.gates;
    } else {
        for (const PciFunctionProfile& f : profile.pci) AddDefaultGates(f);
    }
    for (const GateProfile& gate : gates_) {
        FastGate fast;
        // Points into gates_, so that vector must not grow or be reassigned after this loop.
        fast.gate = &gate;
        if (gate.kind != GateKind::Pci) gates_follow_pci_ = false;
        if (gate.kind == GateKind::Pci && gate.at.bus == 0) {
            // Device 7, function 0 becomes 38h. Gates on other buses and of other kinds keep -1
            // and are tested through GateHolds.
            fast.bus_zero_function = int((gate.at.device & 0x1F) << 3 | (gate.at.function & 7));
            fast.reg = uint8_t(gate.reg);
            fast.mask = gate.mask;
            fast.value = gate.value;
        }
        fast_gates_.push_back(fast);
    }
    for (const GateProfile& gate : gates_) {
        switch (gate.kind) {
            case GateKind::Index:
                // A pair that AddFunction made for a chipset is kept, along with its lock.
                if (!Pair(gate.index_port)) AddPair(gate.index_port, gate.data_port);
                break;
            // With mask 30h and value 10h the latch starts at EFh: bits 4 and 5 hold the opposite
            // of the value (20h) and the rest read 1. A second gate on the same port shares the
            // first one's latch.
            case GateKind::Port:
                // Powers up with the condition false: the flash starts protected.
                if (!Latch(gate.port)) AddLatch(gate.port, uint8_t((~gate.value & gate.mask) | (~gate.mask & 0xFF)));
                break;
            case GateKind::Pci:
            case GateKind::SuperIo:
                break;
        }
    }
    router_.Refresh();
}

ChipsetDevices::~ChipsetDevices() {
    for (auto& pair : pairs_) {
        // A port is given up only while this pair still answers there, so a device mapped over it
        // later keeps its place. The checks below do the same for the other devices.
        if (bus_.DeviceAt(pair->IndexPort()) == pair.get()) bus_.Unmap(pair->IndexPort(), pair->IndexPort());
        if (bus_.DeviceAt(pair->DataPort()) == pair.get()) bus_.Unmap(pair->DataPort(), pair->DataPort());
    }
    if (super_io_ && bus_.DeviceAt(super_io_->IndexPort()) == super_io_.get()) {
        bus_.Unmap(super_io_->IndexPort(), uint16_t(super_io_->IndexPort() + 1));
    }
    if (bus_.DeviceAt(PciBus::kAddressPort) == &pci_) bus_.Unmap(PciBus::kAddressPort, PciBus::kDataPort + 3);
}

void ChipsetDevices::AddFunction(const PciFunctionProfile& p) {
    PciFunction& f = pci_.Add(p.at, std::make_unique<PciFunction>(p.vendor, p.device, p.revision, p.class_code));
    f.OnWrite([this] { router_.Refresh(); });
    if ((p.class_code >> 8) == (kPciBridgeClass >> 8)) BridgeHeader(f);

    // Only the first such bridge in the profile governs the BIOS decode.
    if (IsPiixFamily(p) && !piix_isa_) piix_isa_ = &f;
    if (p.vendor == kIntel && p.device == 0x7113) {
        // As the BIOS leaves it: the block at 4000h, decoding.
        IoBaseRegister(f, 0x40, 64, 0x4000);
        f.Set(0x80, 0x01, 1);
        piix_pm_ = std::make_unique<RegisterFile>(64);
        piix_pm_->Write(0x34, 0xFFFFFFFF, 4);
        // The base and the enable bit are read anew on each call, so the window follows the
        // registers. The lambda holds a reference to the function, which must therefore stay on
        // the bus; PlugCards refuses to put a ROM card in its place.
        router_.AddWindowSource([this, &f]() -> std::vector<IoWindow> {
            // Drops the I/O indicator in bit 0: 4001h gives 4000h. A base of 0 counts as not set
            // up and yields no window.
            const uint16_t base = uint16_t(f.Get(0x40, 2) & 0xFFC0);
            if (!(f.Get(0x80, 1) & 0x01) || base == 0) return {};
            return {{base, 64, piix_pm_.get()}};
        });
    }
    if (IsIchLpc(p)) {
        IoBaseRegister(f, 0x58, 64, 0x0480);
        f.Set(0x5C, 0x10, 1);
        ich_gpio_ = std::make_unique<RegisterFile>(64);
        router_.AddWindowSource([this, &f]() -> std::vector<IoWindow> {
            const uint16_t base = uint16_t(f.Get(0x58, 2) & 0xFFC0);
            if (!(f.Get(0x5C, 1) & 0x10) || base == 0) return {};
            return {{base, 64, ich_gpio_.get()}};
        });
    }
    if (p.vendor == kVia && p.device == 0x3057) {
        IoBaseRegister(f, 0x48, 128, 0x6000);
        // Bit 15 of the word at 40h is bit 7 of the byte at 41h.
        f.Set(0x41, 0x80, 1);
        via_pm_ = std::make_unique<RegisterFile>(128);
        router_.AddWindowSource([this, &f]() -> std::vector<IoWindow> {
            const uint16_t base = uint16_t(f.Get(0x48, 2) & 0xFF80);
            if (!(f.Get(0x41, 1) & 0x80) || base == 0) return {};
            return {{base, 128, via_pm_.get()}};
        });
    }

    if (p.vendor == kAli && p.device == 0x1489) AddPair(0x22, 0x23, IndexDataPair::Lock{0x03, 0xC5});
    if ((p.vendor == kCypress && p.device == 0x0600) || (p.vendor == kSis && (p.device == 0x5511 || p.device == 0x5596))) {
        AddPair(0x22, 0x23);
    }
    if (p.vendor == kVia && (p.device == 0x0505 || p.device == 0x0576 || p.device == 0x0685)) AddPair(0xA8, 0xA9);
    if (p.vendor == kPicoPower && (p.device == 0x0001 || p.device == 0x0002 || p.device == 0x8002)) {
        AddPair(0x24, 0x26);
    }
    if (p.vendor == kServerWorks && p.device == 0x0200) AddLatch(0x0C6F, 0x00);
    // What the firmware set up before the program starts, over the defaults.
    for (const PciRegisterPreset& preset : p.registers) f.ConfigWrite(preset.offset, preset.value, 1);
}

void ChipsetDevices::AddDefaultGates(const PciFunctionProfile& f) {
    // Gates are read as 32 bits from 4Ch, so bit 2 of 4Eh becomes bit 16 + 2 = 18. In the same way
    // bit 0 of 4Eh is bit 16 on the next line.
    if (IsPiixFamily(f)) gates_.push_back(PciGate(f.at, 0x4C, 0x00040000));
    if (IsIchLpc(f)) gates_.push_back(PciGate(f.at, 0x4C, 0x00010000));
    if (IsIch6Lpc(f)) gates_.push_back(PciGate(f.at, 0xDC, 0x00000001));
    if (IsVt8233Family(f)) gates_.push_back(PciGate(f.at, 0x40, 0x00000010));
}

void ChipsetDevices::AddPair(uint16_t index_port, uint16_t data_port, std::optional<IndexDataPair::Lock> lock) {
    // The first pair on an index port wins; a later request is dropped together with its lock.
    if (Pair(index_port)) return;
    pairs_.push_back(std::make_unique<IndexDataPair>(index_port, data_port, lock));
    IndexDataPair& pair = *pairs_.back();
    // The ports are mapped one by one since they need not be neighbours: 24h and 26h leave 25h
    // alone. The bus refers to the pair itself, which stays put when pairs_ grows because the
    // vector holds pointers.
    bus_.Map(index_port, index_port, pair);
    bus_.Map(data_port, data_port, pair);
}

void ChipsetDevices::AddLatch(uint16_t port, uint8_t initial) {
    if (Latch(port)) return;
    auto latch = std::make_unique<PortLatch>(initial);
    PortLatch& ref = *latch;
    latches_[port] = std::move(latch);
    router_.AddLatch(port, ref);
}

IndexDataPair* ChipsetDevices::Pair(uint16_t index_port) {
    for (auto& pair : pairs_)
        if (pair->IndexPort() == index_port) return pair.get();
    return nullptr;
}

PortLatch* ChipsetDevices::Latch(uint16_t port) {
    auto it = latches_.find(port);
    return it == latches_.end() ? nullptr : it->second.get();
}

std::optional<uint8_t> ChipsetDevices::PortValue(uint16_t port) const {
    // The router is asked first, then whatever is mapped on the bus, with a real read. An empty
    // result lets GateHolds tell an unanswered port from one that reads FFh.
    if (auto value = router_.Peek(port)) return value;
    if (dos_runtime::PortDevice* device = bus_.DeviceAt(port)) return uint8_t(device->In(port, 1));
    return std::nullopt;
}

uint32_t ChipsetDevices::GateValue(const GateProfile& gate) const {
    switch (gate.kind) {
        case GateKind::Pci: {
            const PciFunction* f = pci_.Find(gate.at);
            // Something absent reads as all ones, which could satisfy a gate by chance, so
            // GateHolds tests for presence before it compares.
            return f ? f->Get(uint8_t(gate.reg), 4) : 0xFFFFFFFF;
        }
        case GateKind::Port:
            return PortValue(gate.port).value_or(0xFF);
        case GateKind::Index:
            for (const auto& pair : pairs_)
                if (pair->IndexPort() == gate.index_port) return pair->Register(uint8_t(gate.reg));
            return 0xFF;
        case GateKind::SuperIo:
            return super_io_ ? super_io_->GlobalRegister(uint8_t(gate.reg)) : 0xFF;
    }
    return 0xFFFFFFFF;
}

bool ChipsetDevices::EveryGateHolds() const {
    for (const FastGate& gate : fast_gates_) {
        if (!(gate.bus_zero_function >= 0 ? RegisterGateHolds(gate) : GateHolds(*gate.gate))) return false;
    }
    return true;
}

bool ChipsetDevices::GateHolds(const GateProfile& gate) const {
    // A condition on something that is not there cannot hold: an absent
    // function, an unanswered port, a missing chip.
    switch (gate.kind) {
        case GateKind::Pci:
            if (!pci_.Find(gate.at)) return false;
            break;
        case GateKind::Port:
            if (!PortValue(gate.port)) return false;
            break;
        case GateKind::Index:
            // No presence test here: the constructor made a pair for each index gate in gates_.
            break;
        case GateKind::SuperIo:
            if (!super_io_) return false;
            break;
    }
    // Both sides are masked, so bits of value outside the mask cannot make a gate fail: a register
    // of 53h with mask 30h and value 10h compares 10h with 10h and holds.
    return (GateValue(gate) & gate.mask) == (gate.value & gate.mask);
}

void ChipsetDevices::SetGateValue(const GateProfile& gate, uint32_t value) {
    switch (gate.kind) {
        case GateKind::Pci:
            if (PciFunction* f = pci_.Find(gate.at)) f->ConfigWrite(uint8_t(gate.reg), value, 4);
            return;
        case GateKind::Port:
            if (dos_runtime::PortDevice* device = bus_.DeviceAt(gate.port)) device->Out(gate.port, value & 0xFF, 1);
            return;
        case GateKind::Index:
            if (IndexDataPair* pair = Pair(gate.index_port)) pair->SetRegister(uint8_t(gate.reg), uint8_t(value));
            return;
        case GateKind::SuperIo:
            if (super_io_) super_io_->SetGlobalRegister(uint8_t(gate.reg), uint8_t(value));
            return;
    }
}

void ChipsetDevices::FirmwareOpenGates() {
    // A second opening would save the already opened values and lose the ones to put back.
    if (firmware_open_) return;
    // The BIOS flash code reaches the whole chip: on PIIX bridges it opens
    // the decode of FFF00000h-FFFDFFFFh (4Ch bits 22 and 23) first.
    if (piix_isa_) {
        // Only the two decode bits are kept, so that closing leaves the other bits of the register
        // as they are by then.
        firmware_saved_decode_ = piix_isa_->Get(kPiixBiosControl) & kPiixExtendedBiosDecode;
        piix_isa_->ConfigWrite(kPiixBiosControl, piix_isa_->Get(kPiixBiosControl) | kPiixExtendedBiosDecode, 4);
    }
    firmware_saved_.clear();
    for (const GateProfile& gate : gates_) {
        const uint32_t old = GateValue(gate);
        firmware_saved_.push_back(old);
        // Changes the masked bits only; the full old value was saved just before.
        SetGateValue(gate, (old & ~gate.mask) | (gate.value & gate.mask));
    }
    firmware_open_ = true;
}

void ChipsetDevices::FirmwareCloseGates() {
    if (!firmware_open_) return;
    // Runs backwards because gates may share a register. With gates on bits 0 and 1 of a register
    // at 00h, opening saves 00h and then 01h; undoing them in reverse ends at 00h, while forward
    // order would leave 01h.
    for (size_t i = gates_.size(); i-- > 0;) SetGateValue(gates_[i], firmware_saved_[i]);
    if (piix_isa_) {
        // Comes after the gates: a gate on this register saved its value with the decode bits
        // already open, so restoring it sets them again.
        const uint32_t now = piix_isa_->Get(kPiixBiosControl);
        piix_isa_->ConfigWrite(kPiixBiosControl, (now & ~kPiixExtendedBiosDecode) | firmware_saved_decode_, 4);
    }
    firmware_open_ = false;
}

}  // namespace romsmith::machine
