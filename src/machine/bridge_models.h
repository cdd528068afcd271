#pragma once
// The emulated bridges, one model per family, as their data sheets describe
// them: what each family adds to the board beside its configuration space
// (index/data pairs, a port, movable I/O blocks, the BIOS decode) and the
// flash write gate it brings when a profile names none.
//
// - Intel PIIX, PIIX3, PIIX4 (8086:122E, 7000, 7110): the BIOS write enable
//   (bit 2 of XBCS at 4Eh) as the gate, and the BIOS decode: only the top
//   128 KB below 4 GB until bit 7 of 4Eh (extended BIOS enable) adds
//   FFF80000h-FFFDFFFFh and, on the PIIX4 alone, bit 9 (1-Meg extended BIOS
//   enable) adds FFF00000h-FFF7FFFFh; the PIIX and PIIX3 never decode the
//   lower 512 KB of a megabyte.
// - PIIX4 power management (8086:7113): the I/O base in 40h (bit 0 reads 1)
//   decoded while bit 0 of 80h is set; GPO register at base + 34h.
// - Intel ICH to ICH5 LPC bridges (8086:24xxh/25xxh of class 0601h): BIOS
//   write enable, bit 0 of BIOS_CNTL at 4Eh, as the gate; GPIO base in 58h
//   (bit 0 reads 1) decoded while bit 4 of 5Ch is set.
// - Intel ICH6 and later LPC bridges (8086:26xxh-29xxh of class 0601h):
//   BIOS write enable, bit 0 of BIOS_CNTL at DCh, as the gate.
// - On both ICH families bit 1 of BIOS_CNTL is the BIOS lock enable: once
//   set it stays set until reset, and a write that sets the write enable
//   raises an SMI in which the board's firmware clears it again, so the
//   write enable does not stick.
// - VIA VT82C686 power management (1106:3057): I/O base in 48h (bit 0 reads
//   1) decoded while bit 15 of 40h is set; GPO at base + 4Ch.
// - VIA VT8233-family south bridges: ROM write enable, bit 4 of 40h, as the
//   gate.
// - Index/data pairs: ALi M1489 at 22h/23h (locked until register 03h holds
//   C5h), Cypress CY82C599 and SiS 5511/5596 at 22h/23h, VIA VT82C505,
//   VT82C576 and VT82C685 at A8h/A9h, PicoPower Vesuvius at 24h/26h.
// - ServerWorks OSB4 (1166:0200): the byte port 0C6Fh.
// Not modelled: any register side effect beyond the ones listed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "machine/chipset_ports.h"
#include "machine/pci_bus.h"
#include "machine/profile.h"

namespace romsmith::machine {

// The movable I/O blocks of the south bridges' functions.
enum class IoBlock { PiixPm, IchGpio, Via686Pm };

// What a model adds to the board beside the function's own registers.
class BridgeWiring {
public:
    virtual void AddPair(uint16_t index_port, uint16_t data_port,
                         std::optional<IndexDataPair::Lock> lock = std::nullopt) = 0;
    virtual void AddLatch(uint16_t port, uint8_t initial) = 0;
    // A block of size bytes that decodes at the port base() gives; 0: off.
    virtual RegisterFile& AddIoBlock(IoBlock block, uint16_t size, std::function<uint16_t()> base) = 0;
    // The function whose BIOS decode limits what reaches the flash chip.
    virtual void DecodeBiosThrough(PciFunction& bridge) = 0;

protected:
    ~BridgeWiring() = default;
};

// A configuration register bit that must be set for a write to reach the
// flash chip.
struct DefaultGate {
    uint8_t reg = 0;  // of a doubleword
    uint32_t mask = 0;
};

struct BridgeModel {
    std::string_view family;
    bool (*matches)(const PciFunctionProfile& function) = nullptr;
    // The configuration space; nullptr: the plain one.
    std::unique_ptr<PciFunction> (*make)(const PciFunctionProfile& function) = nullptr;
    void (*wire)(PciFunction& function, BridgeWiring& board) = nullptr;
    std::optional<DefaultGate> gate = std::nullopt;
};

std::span<const BridgeModel> BridgeModels();
// The model of a function's family; nullptr when it has none.
const BridgeModel* ModelOf(const PciFunctionProfile& function);

// The BIOS decode of the PIIX family's XBCS register (4Eh, the upper word
// of the doubleword at 4Ch) and the two bits that add the ranges below the
// top 128 KB.
inline constexpr uint8_t kPiixBiosControl = 0x4C;
inline constexpr uint32_t kPiixExtendedBiosDecode = 0x00800000;  // bit 7: FFF80000h-FFFDFFFFh
inline constexpr uint32_t kPiixOneMegBiosDecode = 0x02000000;    // bit 9, PIIX4 only: FFF00000h-FFF7FFFFh
inline constexpr uint32_t kPiixWholeBiosDecode = kPiixExtendedBiosDecode | kPiixOneMegBiosDecode;
inline constexpr uint16_t kPiix4IsaDevice = 0x7110;

}  // namespace romsmith::machine
