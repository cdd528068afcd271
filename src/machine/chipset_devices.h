#pragma once
// The chipset and board of an emulated PC, built from its profile: the PCI
// functions of [[pci]] behind configuration mechanism #1, the chipsets'
// index/data port pairs, port 0C6Fh, the [superio] chip, the board output
// latches, the power-management and GPIO blocks of the south bridges, and
// the write gates of [[gate]] that decide whether a write cycle reaches the
// flash chip.
//
// Models, from the chips' data sheets:
// - PIIX, PIIX3, PIIX4 (8086:122E, 7000, 7110): the BIOS write enable (bit 2
//   of register 4Eh) as the default gate, and the BIOS decode: only the top
//   128 KB below 4 GB until bit 6 of 4Eh adds FFF80000h-FFFDFFFFh and bit 7
//   adds FFF00000h-FFF7FFFFh.
// - PIIX4 power management (8086:7113): the I/O base in 40h (bit 0 reads 1)
//   decoded while bit 0 of 80h is set; GPO register at base + 34h.
// - ICH to ICH5 LPC bridges (8086:24xxh/25xxh of class 0601h): BIOS write
//   enable bit 0 of 4Eh as the default gate; GPIO base in 58h (bit 0 reads
//   1) decoded while bit 4 of 5Ch is set.
// - ICH6 and later LPC bridges (8086:26xxh-29xxh of class 0601h): BIOS
//   write enable bit 0 of DCh as the default gate.
// - VT82C686 power management (1106:3057): I/O base in 48h (bit 0 reads 1)
//   decoded while bit 15 of 40h is set; GPO at base + 4Ch.
// - VT8233-family south bridges: ROM write enable bit 4 of 40h as the
//   default gate.
// - Index/data pairs: ALi M1489 at 22h/23h (locked until register 03h holds
//   C5h), Cypress CY82C599 and SiS 5511/5596 at 22h/23h, VIA VT82C505,
//   VT82C576 and VT82C685 at A8h/A9h, PicoPower Vesuvius at 24h/26h, and a
//   plain pair for every "index" gate at other ports.
// - ServerWorks OSB4 (1166:0200): the byte port 0C6Fh.
// - A board latch for every "port" gate that nothing else answers; it powers
//   up in the state that keeps the flash protected.
// The ALi windows below 1 MB are AliBiosWindows'. Not modelled: any register
// side effect beyond the ones listed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "machine/chipset_ports.h"
#include "machine/pci_bus.h"
#include "machine/port_bus.h"
#include "machine/profile.h"
#include "machine/super_io_chip.h"

namespace romsmith::machine {

class ChipsetDevices {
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
    // PIIX-family BIOS control register (XBCS) and its extended BIOS decode
    // bits: 22 adds FFF80000h-FFFDFFFFh, 23 FFF00000h-FFF7FFFFh.
    static constexpr uint8_t kPiixBiosControl = 0x4C;
    static constexpr uint32_t kPiixExtendedBiosDecode = 0x00C00000;

    bool Decodes(uint32_t address) const {
        if (!piix_isa_) return true;
        if (address >= 0xFFFE0000u) return true;
        const uint32_t xbcs = piix_isa_->Get(kPiixBiosControl);
        if (address >= 0xFFF80000u) return (xbcs & 0x00400000) != 0;
        if (address >= 0xFFF00000u) return (xbcs & 0x00800000) != 0;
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
    RegisterFile* PiixPmBlock() { return piix_pm_.get(); }
    RegisterFile* IchGpioBlock() { return ich_gpio_.get(); }
    RegisterFile* Via686PmBlock() { return via_pm_.get(); }

private:
    void AddFunction(const PciFunctionProfile& profile);
    void AddPair(uint16_t index_port, uint16_t data_port, std::optional<IndexDataPair::Lock> lock = std::nullopt);
    void AddLatch(uint16_t port, uint8_t initial);
    void AddDefaultGates(const PciFunctionProfile& profile);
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
    std::unique_ptr<RegisterFile> piix_pm_, ich_gpio_, via_pm_;
    PciFunction* piix_isa_ = nullptr;  // the bridge whose BIOS decode applies
    std::vector<uint32_t> firmware_saved_;
    uint32_t firmware_saved_decode_ = 0;
    bool firmware_open_ = false;
    bool gates_follow_pci_ = true;
};

}  // namespace romsmith::machine
