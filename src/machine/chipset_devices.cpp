/*
 * Assembles the chipset side of the board from a profile: PCI functions, Super I/O, index/data
 * pairs, port latches and movable I/O blocks, plus the list of gates a flash write must pass. Each
 * bridge model wires its extras through the BridgeWiring methods of this class while its function
 * is being added. Register writes call back into the router, which then places the I/O windows
 * again. EveryGateHolds tests the gates against live register values, while FirmwareOpenGates and
 * FirmwareCloseGates change those registers and put them back as a pair.
 */
#include "machine/chipset_devices.h"

namespace romsmith::machine {

namespace {

constexpr uint32_t kPciBridgeClass = 0x060400;

// A PCI-to-PCI bridge's type-1 header: header type 01h; bus numbers, the
// I/O and memory windows, the upper 16 bits of the I/O base and limit at
// 30h-33h and the bridge control writable; no expansion ROM register at 30h.
void BridgeHeader(PciFunction& f) {
    f.Set(0x0E, 0x01, 1);
    f.SetWritable(0x18, 0x1A, 0xFF);  // primary, secondary, subordinate bus
    f.SetWritable(0x1C, 0x1D, 0xF0);  // I/O base and limit
    f.SetWritable(0x20, 0x2F, 0xF0);  // memory and prefetchable windows
    f.SetWritable(0x30, 0x33, 0xFF);  // I/O base and limit, upper 16 bits
    f.SetWritable(0x3E, 0x3E, 0xFF);  // bridge control
}

// Value equals mask, so the gate holds when the masked bits read 1: for mask 00040000h, bit 18
// must be set.
GateProfile PciGate(const PciAddress& at, uint16_t reg, uint32_t mask) {
    GateProfile gate;
    gate.kind = GateKind::Pci;
    gate.at = at;
    gate.reg = reg;
    gate.mask = mask;
    gate.value = mask;
    return gate;
}

}  // namespace

// The order matters: functions come first, so pairs and latches brought by their models already
// exist when the gates are examined, and the gates add just what is still absent.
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

    // Gates named by the profile replace the models' defaults entirely; the two are not merged.
    if (!profile.gates.empty()) {
        gates_ = profile.gates;
    } else {
        for (const PciFunctionProfile& f : profile.pci) {
            const BridgeModel* model = ModelOf(f);
            if (model && model->gate) gates_.push_back(PciGate(f.at, model->gate->reg, model->gate->mask));
        }
    }
    // Each fast entry points at an element of gates_, so that vector must not grow or be
    // reassigned from here on.
    for (const GateProfile& gate : gates_) {
        FastGate fast;
        fast.gate = &gate;
        if (gate.kind != GateKind::Pci) gates_follow_pci_ = false;
        if (gate.kind == GateKind::Pci && gate.at.bus == 0) {
            // Packs device and function as in a PCI address: device 7, function 0 gives 38h, and
            // device 31, function 0 gives F8h.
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
                // A pair that a model added on this port stays, together with its lock.
                if (!Pair(gate.index_port)) AddPair(gate.index_port, gate.data_port);
                break;
            // With mask 01h and value 01h a new latch starts at FEh: the tested bit is wrong and
            // the others read 1.
            case GateKind::Port:
                // Powers up with the condition false: the flash starts protected.
                if (!Latch(gate.port)) AddLatch(gate.port, uint8_t((~gate.value & gate.mask) | (~gate.mask & 0xFF)));
                break;
            case GateKind::Pci:
            case GateKind::SuperIo: break;
        }
    }
    // Places the windows that the defaults already switch on, without waiting for a register
    // write.
    router_.Refresh();
}

// Removes the bus's pointers before the members they point to are destroyed, so the bus must
// outlive this object. A port is released if this object's device still answers there; one taken
// over by another device is left alone.
ChipsetDevices::~ChipsetDevices() {
    for (auto& pair : pairs_) {
        if (bus_.DeviceAt(pair->IndexPort()) == pair.get()) bus_.Unmap(pair->IndexPort(), pair->IndexPort());
        if (bus_.DeviceAt(pair->DataPort()) == pair.get()) bus_.Unmap(pair->DataPort(), pair->DataPort());
    }
    if (super_io_ && bus_.DeviceAt(super_io_->IndexPort()) == super_io_.get()) {
        bus_.Unmap(super_io_->IndexPort(), uint16_t(super_io_->IndexPort() + 1));
    }
    if (bus_.DeviceAt(PciBus::kAddressPort) == &pci_) bus_.Unmap(PciBus::kAddressPort, PciBus::kDataPort + 3);
}

// The bridge header and the model's wiring come before the presets, because presets go through
// ConfigWrite and so meet the writable bits and write rules set up by then. Each preset writes one
// byte.
void ChipsetDevices::AddFunction(const PciFunctionProfile& p) {
    const BridgeModel* model = ModelOf(p);
    std::unique_ptr<PciFunction> made = model && model->make ? model->make(p)
                                                             : std::make_unique<PciFunction>(p.vendor, p.device,
                                                                                             p.revision, p.class_code);
    PciFunction& f = pci_.Add(p.at, std::move(made));
    f.OnWrite([this] { router_.Refresh(); });
    if ((p.class_code >> 8) == (kPciBridgeClass >> 8)) BridgeHeader(f);
    if (model && model->wire) model->wire(f, *this);
    // What the firmware set up before the program starts, over the defaults.
    for (const PciRegisterPreset& preset : p.registers) f.ConfigWrite(preset.offset, preset.value, 1);
}

RegisterFile& ChipsetDevices::AddIoBlock(IoBlock block, uint16_t size, std::function<uint16_t()> base) {
    auto& owned = blocks_[block];
    owned = std::make_unique<RegisterFile>(size);
    RegisterFile* registers = owned.get();
    // Asks for the base whenever the router collects windows, so a moved or disabled block takes
    // effect at the next refresh. Port 0 means no window.
    router_.AddWindowSource([registers, size, base = std::move(base)]() -> std::vector<IoWindow> {
        const uint16_t at = base();
        if (at == 0) return {};
        return {{at, size, registers}};
    });
    return *registers;
}

RegisterFile* ChipsetDevices::Block(IoBlock block) {
    auto it = blocks_.find(block);
    return it == blocks_.end() ? nullptr : it->second.get();
}

// The first bridge to call this is kept and later ones are ignored. The device id is noted because
// bit 9 of the decode register exists on the PIIX4 alone.
void ChipsetDevices::DecodeBiosThrough(PciFunction& bridge) {
    if (piix_isa_) return;
    piix_isa_ = &bridge;
    piix_decodes_one_meg_ = bridge.Device() == kPiix4IsaDevice;
}

// The first pair on an index port wins; a later call changes nothing, not even the lock.
void ChipsetDevices::AddPair(uint16_t index_port, uint16_t data_port, std::optional<IndexDataPair::Lock> lock) {
    if (Pair(index_port)) return;
    pairs_.push_back(std::make_unique<IndexDataPair>(index_port, data_port, lock));
    IndexDataPair& pair = *pairs_.back();
    // The ports are mapped one by one because they need not be adjacent, as with 24h and 26h.
    bus_.Map(index_port, index_port, pair);
    bus_.Map(data_port, data_port, pair);
}

void ChipsetDevices::AddLatch(uint16_t port, uint8_t initial) {
    if (Latch(port)) return;
    auto latch = std::make_unique<PortLatch>(initial);
    PortLatch& ref = *latch;
    latches_[port] = std::move(latch);
    // Latches are handed to the router instead of being mapped here, which is why PortValue asks
    // the router first.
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

// An empty result means that nothing answers at the port, which GateHolds must tell apart from a
// device that reads FFh.
std::optional<uint8_t> ChipsetDevices::PortValue(uint16_t port) const {
    if (auto value = router_.Peek(port)) return value;
    if (dos_runtime::PortDevice* device = bus_.DeviceAt(port)) return uint8_t(device->In(port, 1));
    return std::nullopt;
}

// Something absent reads as all ones, like an open bus. That would satisfy any gate wanting ones,
// so callers that judge a gate must use GateHolds.
uint32_t ChipsetDevices::GateValue(const GateProfile& gate) const {
    switch (gate.kind) {
        case GateKind::Pci: {
            const PciFunction* f = pci_.Find(gate.at);
            return f ? f->Get(uint8_t(gate.reg), 4) : 0xFFFFFFFF;
        }
        case GateKind::Port: return PortValue(gate.port).value_or(0xFF);
        case GateKind::Index:
            for (const auto& pair : pairs_)
                if (pair->IndexPort() == gate.index_port) return pair->Register(uint8_t(gate.reg));
            return 0xFF;
        case GateKind::SuperIo: return super_io_ ? super_io_->GlobalRegister(uint8_t(gate.reg)) : 0xFF;
    }
    return 0xFFFFFFFF;
}

// True when there are no gates at all. Gates on PCI bus 0 take the short route through the
// function number and register worked out in the constructor.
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
        // Needs no test for presence, since the constructor made a pair for each index gate.
        case GateKind::Index: break;
        case GateKind::SuperIo:
            if (!super_io_) return false;
            break;
    }
    // Both sides are masked, so value bits outside the mask have no influence.
    return (GateValue(gate) & gate.mask) == (gate.value & gate.mask);
}

// A missing target is ignored silently. PCI values go through ConfigWrite, so the bridge's own
// rules still apply: on an ICH bridge with the lock set and the write enable off, the gate stays
// shut.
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
    // A second open would save the opened values over the original ones.
    if (firmware_open_) return;
    // The BIOS flash code reaches the whole chip: on PIIX bridges it opens
    // the decode of FFF00000h-FFFDFFFFh (XBCS bits 7 and 9) first.
    if (piix_isa_) {
        firmware_saved_decode_ = piix_isa_->Get(kPiixBiosControl) & kPiixWholeBiosDecode;
        piix_isa_->ConfigWrite(kPiixBiosControl, piix_isa_->Get(kPiixBiosControl) | kPiixWholeBiosDecode, 4);
    }
    firmware_saved_.clear();
    for (const GateProfile& gate : gates_) {
        const uint32_t old = GateValue(gate);
        firmware_saved_.push_back(old);
        // Changes the masked bits alone: old 02800000h with mask and value 00040000h becomes
        // 02840000h.
        SetGateValue(gate, (old & ~gate.mask) | (gate.value & gate.mask));
    }
    firmware_open_ = true;
}

void ChipsetDevices::FirmwareCloseGates() {
    if (!firmware_open_) return;
    // Goes backwards because gates may share a register. If two gates set bits 18 and 16 of a zero
    // doubleword, they save 0 and 00040000h; undoing the second first ends at 0 again.
    for (size_t i = gates_.size(); i-- > 0;) SetGateValue(gates_[i], firmware_saved_[i]);
    // Must follow the gates: a gate in the same doubleword was saved after the decode was opened,
    // so restoring it turns the decode bits on again. Just those two bits are put back here.
    if (piix_isa_) {
        const uint32_t now = piix_isa_->Get(kPiixBiosControl);
        piix_isa_->ConfigWrite(kPiixBiosControl, (now & ~kPiixWholeBiosDecode) | firmware_saved_decode_, 4);
    }
    firmware_open_ = false;
}

}  // namespace romsmith::machine
