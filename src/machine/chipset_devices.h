#pragma once
// The chipset and board of an emulated PC, built from its profile: the PCI
// functions of [[pci]] behind configuration mechanism #1, the chipsets'
// index/data port pairs, port 0C6Fh, the [superio] chip, the board output
// latches, the power-management and GPIO blocks of the south bridges, and
// the write gates of [[gate]] that decide whether a write cycle reaches the
// flash chip.
//
// The bridges' own behaviour is their family's model (bridge_models.h);
// here: a plain index/data pair for every "index" gate at other ports, and
// a board latch for every "port" gate that nothing else answers, which
// powers up in the state that keeps the flash protected. The ALi windows
// below 1 MB are AliBiosWindows'.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "machine/bridge_models.h"
#include "machine/chipset_ports.h"
#include "machine/pci_bus.h"
#include "machine/port_bus.h"
#include "machine/profile.h"
#include "machine/super_io_chip.h"

namespace romsmith::machine {

class ChipsetDevices final : private BridgeWiring {
public:
    // Builds the devices and maps them on the bus. The bus must outlive them.
    ChipsetDevices(PortBus& bus, const Profile& profile);
    ~ChipsetDevices();
    ChipsetDevices(const ChipsetDevices&) = delete;
    ChipsetDevices& operator=(const ChipsetDevices&) = delete;

    // True when every write gate holds, so a write cycle reaches the chip.
    // Asked on every write cycle to the chip, so the usual PCI register gate
    // is tested here (as GateHolds does, with one look-up of the function),
    // and a board with one such gate (most boards) or none tests no more.
    bool FlashWritesEnabled() const {
        if (fast_gates_.empty()) return true;
        if (fast_gates_.size() == 1 && fast_gates_[0].bus_zero_function >= 0) return RegisterGateHolds(fast_gates_[0]);
        return EveryGateHolds();
    }
    // Whether the bridges pass a cycle at this address (top of 4 GB) on to
    // the flash chip.
    bool Decodes(uint32_t address) const {
        if (!piix_isa_) return true;
        if (address >= 0xFFFE0000u) return true;
        const uint32_t xbcs = piix_isa_->Get(kPiixBiosControl);
        if (address >= 0xFFF80000u) return (xbcs & kPiixExtendedBiosDecode) != 0;
        if (address >= 0xFFF00000u) return piix_decodes_one_meg_ && (xbcs & kPiixOneMegBiosDecode) != 0;
        return false;
    }

    // True when Decodes and FlashWritesEnabled read nothing but PCI
    // configuration registers (no gate on a port, an index pair or the
    // Super I/O chip), so their answers hold while PciChanges() stays the
    // same.
    bool GatesFollowPciRegisters() const { return gates_follow_pci_; }
    uint64_t PciChanges() const { return pci_.Changes(); }
    void TellOfPciChange(dos_runtime::OfferHolder& holder) { pci_.TellOfChange(holder); }

    // The conditions in force: the profile's gates, else the device models'.
    const std::vector<GateProfile>& Gates() const { return gates_; }
    bool GateHolds(const GateProfile& gate) const;

    // What a BIOS flash routine does: make every gate hold, and later put
    // back what it found.
    void FirmwareOpenGates();
    void FirmwareCloseGates();

    PciBus& Pci() { return pci_; }
    PciFunction* Function(uint8_t device, uint8_t function) { return pci_.Find(0, device, function); }
    IndexDataPair* Pair(uint16_t index_port);
    PortLatch* Latch(uint16_t port);
    SuperIoChip* SuperIo() { return super_io_.get(); }
    PortRouter& Router() { return router_; }
    // The register block of a power-management or GPIO block (nullptr when
    // the board has no such function).
    RegisterFile* PiixPmBlock() { return Block(IoBlock::PiixPm); }
    RegisterFile* IchGpioBlock() { return Block(IoBlock::IchGpio); }
    RegisterFile* Via686PmBlock() { return Block(IoBlock::Via686Pm); }

private:
    void AddFunction(const PciFunctionProfile& profile);
    // BridgeWiring, for the bridge models.
    void AddPair(uint16_t index_port, uint16_t data_port,
                 std::optional<IndexDataPair::Lock> lock = std::nullopt) override;
    void AddLatch(uint16_t port, uint8_t initial) override;
    RegisterFile& AddIoBlock(IoBlock block, uint16_t size, std::function<uint16_t()> base) override;
    void DecodeBiosThrough(PciFunction& bridge) override;
    RegisterFile* Block(IoBlock block);
    std::optional<uint8_t> PortValue(uint16_t port) const;
    uint32_t GateValue(const GateProfile& gate) const;
    void SetGateValue(const GateProfile& gate, uint32_t value);

    PortBus& bus_;
    PciBus pci_;
    PortRouter router_;
    std::vector<std::unique_ptr<IndexDataPair>> pairs_;
    std::map<uint16_t, std::unique_ptr<PortLatch>> latches_;
    std::unique_ptr<SuperIoChip> super_io_;
    std::vector<GateProfile> gates_;
    // The gates as FlashWritesEnabled tests them: a register gate on bus 0
    // by its function's number, every other one by its profile.
    struct FastGate {
        int bus_zero_function = -1;  // device x 8 + function, or -1
        uint8_t reg = 0;
        uint32_t mask = 0, value = 0;
        const GateProfile* gate = nullptr;
    };
    std::vector<FastGate> fast_gates_;
    bool RegisterGateHolds(const FastGate& gate) const {
        const PciFunction* f = pci_.FindOnBusZero(uint8_t(gate.bus_zero_function));
        return f != nullptr && ((f->Get(gate.reg, 4) ^ gate.value) & gate.mask) == 0;
    }
    bool EveryGateHolds() const;
    std::map<IoBlock, std::unique_ptr<RegisterFile>> blocks_;
    PciFunction* piix_isa_ = nullptr;    // the bridge whose BIOS decode applies
    bool piix_decodes_one_meg_ = false;  // a PIIX4, which has the 1-Meg decode
    std::vector<uint32_t> firmware_saved_;
    uint32_t firmware_saved_decode_ = 0;
    bool firmware_open_ = false;
    bool gates_follow_pci_ = true;
};

}  // namespace romsmith::machine
