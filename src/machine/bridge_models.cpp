/*
 * Matches a PCI function by vendor, device and class against a static table whose entries say how
 * to build its configuration space, what to wire to the board and which register bit gates flash
 * writes. A caller finds the entry with ModelOf, builds the function with make or as a plain one,
 * then passes it to wire. The wiring functions set power-up defaults and hand the board a callback
 * that reads the base and enable bits afresh on each call, so a block follows later register
 * writes. Those callbacks hold a reference to the function, which must outlive them.
 */
#include "machine/bridge_models.h"

namespace romsmith::machine {

namespace {

constexpr uint16_t kIntel = 0x8086, kVia = 0x1106, kAli = 0x10B9, kSis = 0x1039, kCypress = 0x1080, kPicoPower = 0x1066,
                   kServerWorks = 0x1166;
constexpr uint32_t kIsaBridgeClass = 0x060100;

// The shift drops the programming interface byte, so 060100h and 060180h both count as 0601h.
constexpr bool IsIsaBridge(const PciFunctionProfile& f) { return (f.class_code >> 8) == (kIsaBridgeClass >> 8); }

constexpr bool Is(const PciFunctionProfile& f, uint16_t vendor, std::initializer_list<uint16_t> devices) {
    if (f.vendor != vendor) return false;
    for (uint16_t d : devices)
        if (f.device == d) return true;
    return false;
}

// An LPC bridge of the ICH families: its device id's high byte in a range,
// as the ISA bridge (function 0 of device 31).
constexpr bool IsIchLpc(const PciFunctionProfile& f, uint8_t first_high, uint8_t last_high) {
    // The high byte alone is not enough: other functions of the same chips share it, and the class
    // test keeps them out.
    const auto high = uint8_t(f.device >> 8);
    return f.vendor == kIntel && IsIsaBridge(f) && high >= first_high && high <= last_high;
}

// A base register whose bit 0 reads 1 (an I/O space indicator) and whose
// bits below the block size are hard-wired to 0.
void IoBaseRegister(PciFunction& f, uint8_t reg, uint16_t block_size, uint16_t initial_base) {
    // The block size must be a power of two. For 64 the mask is FFC0h, so C0h of the low byte and
    // FFh of the high byte are writable; for 128 it is FF80h. An initial base of 4000h is stored
    // as 4001h.
    const auto mask = uint16_t(~(block_size - 1));
    f.SetWritable(reg, reg, uint8_t(mask));
    f.SetWritable(uint8_t(reg + 1), uint8_t(reg + 1), uint8_t(mask >> 8));
    f.SetWritable(uint8_t(reg + 2), uint8_t(reg + 3), 0x00);
    f.Set(reg, uint32_t(initial_base & mask) | 0x01);
}

// BIOS_CNTL of an ICH LPC bridge: BIOSWE in bit 0, BLE in bit 1.
class IchLpcBridge final : public PciFunction {
public:
    static constexpr uint8_t kBiosWriteEnable = 0x01;
    static constexpr uint8_t kBiosLockEnable = 0x02;

    IchLpcBridge(const PciFunctionProfile& p, uint8_t bios_cntl)
        : PciFunction(p.vendor, p.device, p.revision, p.class_code), bios_cntl_(bios_cntl) {}

protected:
    // Applies the lock rules to a value that is already stored. A wide write counts when it covers
    // the register: four bytes at 4Ch reach 4Eh.
    void AfterWrite(uint8_t reg, unsigned width) override {
        if (bios_cntl_ < reg || bios_cntl_ >= reg + width) return;
        auto value = uint8_t(Get(bios_cntl_, 1));
        // The lock is write-once: only a reset clears it.
        if (last_ & kBiosLockEnable) value |= kBiosLockEnable;
        // With the lock set, turning the write enable on raises an SMI in
        // which the firmware turns it off again.
        if ((value & kBiosLockEnable) && (value & kBiosWriteEnable) && !(last_ & kBiosWriteEnable)) {
            // With 02h held, a write of 03h ends as 02h. Setting both bits at once from 00h also
            // ends as 02h. A write enable that was on before the lock survives a write of 03h, but
            // once cleared it cannot come back.
            value &= uint8_t(~kBiosWriteEnable);
        }
        if (value != Get(bios_cntl_, 1)) Set(bios_cntl_, value, 1);
        // Kept after the corrections, so the next write is compared with the settled value and not
        // with what the program tried to store.
        last_ = value;
    }

private:
    uint8_t bios_cntl_;
    // The register as the previous write left it; it shows which bits a new write turns on.
    uint8_t last_ = 0;
};

void WirePiixIsa(PciFunction& f, BridgeWiring& board) { board.DecodeBiosThrough(f); }

// As the BIOS leaves it: the block at 4000h, decoding; GPOREG reads all ones.
void WirePiix4Pm(PciFunction& f, BridgeWiring& board) {
    // The base 4001h masked with FFC0h gives port 4000h. Clearing bit 0 of 80h makes the callback
    // return 0, which switches the block off.
    IoBaseRegister(f, 0x40, 64, 0x4000);
    f.Set(0x80, 0x01, 1);
    RegisterFile& block = board.AddIoBlock(IoBlock::PiixPm, 64, [&f]() -> uint16_t {
        return (f.Get(0x80, 1) & 0x01) ? uint16_t(f.Get(0x40, 2) & 0xFFC0) : 0;
    });
    block.Write(0x34, 0xFFFFFFFF, 4);
}

// GPIOBASE at 480h, GPIO_EN set, as the BIOS leaves them.
void WireIchGpio(PciFunction& f, BridgeWiring& board) {
    IoBaseRegister(f, 0x58, 64, 0x0480);
    f.Set(0x5C, 0x10, 1);
    board.AddIoBlock(IoBlock::IchGpio, 64,
                     [&f]() -> uint16_t { return (f.Get(0x5C, 1) & 0x10) ? uint16_t(f.Get(0x58, 2) & 0xFFC0) : 0; });
}

void WireVia686Pm(PciFunction& f, BridgeWiring& board) {
    IoBaseRegister(f, 0x48, 128, 0x6000);
    // The byte at 41h is the upper half of the word at 40h, so 80h here is bit 15 of that word.
    f.Set(0x41, 0x80, 1);
    board.AddIoBlock(IoBlock::Via686Pm, 128,
                     [&f]() -> uint16_t { return (f.Get(0x41, 1) & 0x80) ? uint16_t(f.Get(0x48, 2) & 0xFF80) : 0; });
}

// The first matching entry wins. A null make or wire means there is nothing special to do. Gates
// name a doubleword, so a bit of the byte at 4Eh moves up by 16: bit 2 becomes mask 00040000h in
// the doubleword at 4Ch.
constexpr BridgeModel kModels[] = {
    {.family = "Intel PIIX, PIIX3, PIIX4",
     .matches =
         [](const PciFunctionProfile& f) {
             return Is(f, kIntel, {0x122E, 0x7000, 0x7110});
         },
     .wire = WirePiixIsa,
     .gate = DefaultGate{.reg = 0x4C, .mask = 0x00040000}},
    {.family = "Intel PIIX4 power management",
     .matches = [](const PciFunctionProfile& f) { return Is(f, kIntel, {0x7113}); },
     .wire = WirePiix4Pm},
    {.family = "Intel ICH to ICH5 LPC bridge",
     .matches = [](const PciFunctionProfile& f) { return IsIchLpc(f, 0x24, 0x25); },
     .make = [](const PciFunctionProfile& f) -> std::unique_ptr<PciFunction> {
         // The bridge takes the byte address 4Eh while the gate below uses bit 16 of 4Ch; both
         // mean the same bit, so they must change together.
         return std::make_unique<IchLpcBridge>(f, 0x4E);
     },
     .wire = WireIchGpio,
     .gate = DefaultGate{.reg = 0x4C, .mask = 0x00010000}},
    {.family = "Intel ICH6 and later LPC bridge",
     .matches = [](const PciFunctionProfile& f) { return IsIchLpc(f, 0x26, 0x29); },
     .make = [](const PciFunctionProfile& f) -> std::unique_ptr<PciFunction> {
         // DCh is already doubleword-aligned, so here the byte address and the gate's register
         // agree and the mask stays bit 0.
         return std::make_unique<IchLpcBridge>(f, 0xDC);
     },
     .gate = DefaultGate{.reg = 0xDC, .mask = 0x00000001}},
    {.family = "VIA VT82C686 power management",
     .matches = [](const PciFunctionProfile& f) { return Is(f, kVia, {0x3057}); },
     .wire = WireVia686Pm},
    {.family = "VIA VT8233 family",
     .matches =
         [](const PciFunctionProfile& f) {
             return Is(f, kVia, {0x3074, 0x3109, 0x3147, 0x3177, 0x3227, 0x3287});
         },
     .gate = DefaultGate{.reg = 0x40, .mask = 0x00000010}},
    {.family = "ALi M1489",
     .matches = [](const PciFunctionProfile& f) { return Is(f, kAli, {0x1489}); },
     .wire =
         [](PciFunction&, BridgeWiring& board) {
             board.AddPair(0x22, 0x23, IndexDataPair::Lock{0x03, 0xC5});
         }},
    {.family = "Cypress CY82C599",
     .matches = [](const PciFunctionProfile& f) { return Is(f, kCypress, {0x0600}); },
     .wire = [](PciFunction&, BridgeWiring& board) { board.AddPair(0x22, 0x23); }},
    {.family = "SiS 5511, 5596",
     .matches =
         [](const PciFunctionProfile& f) {
             return Is(f, kSis, {0x5511, 0x5596});
         },
     .wire = [](PciFunction&, BridgeWiring& board) { board.AddPair(0x22, 0x23); }},
    {.family = "VIA VT82C505, VT82C576, VT82C685",
     .matches =
         [](const PciFunctionProfile& f) {
             return Is(f, kVia, {0x0505, 0x0576, 0x0685});
         },
     .wire = [](PciFunction&, BridgeWiring& board) { board.AddPair(0xA8, 0xA9); }},
    {.family = "PicoPower Vesuvius",
     .matches =
         [](const PciFunctionProfile& f) {
             return Is(f, kPicoPower, {0x0001, 0x0002, 0x8002});
         },
     .wire = [](PciFunction&, BridgeWiring& board) { board.AddPair(0x24, 0x26); }},
    {.family = "ServerWorks OSB4",
     .matches = [](const PciFunctionProfile& f) { return Is(f, kServerWorks, {0x0200}); },
     .wire = [](PciFunction&, BridgeWiring& board) { board.AddLatch(0x0C6F, 0x00); }},
};

}  // namespace

std::span<const BridgeModel> BridgeModels() { return kModels; }

// The result points into the static table and stays valid for the whole run. Callers must handle
// nullptr, the normal answer for a function without special behaviour.
const BridgeModel* ModelOf(const PciFunctionProfile& function) {
    for (const BridgeModel& model : kModels)
        if (model.matches(function)) return &model;
    return nullptr;
}

}  // namespace romsmith::machine
