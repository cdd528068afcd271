#include "flash/pci_cards.h"

namespace romsmith {
namespace {

constexpr CardModel kSt[] = {{0x0981, " STE10/100(A)"}, {0x2774, " STE10/100(A)"}};
constexpr CardModel kWinbond[] = {{0x0840, " W89C840AF"}};
constexpr CardModel k3Com[] = {{0x9001, " EtherLink XL PCI Combo"}};
constexpr CardModel kSmsc[] = {{0x0006, " LAN83C175 EPIC/C"}};
constexpr CardModel kRealtek8139[] = {{0x8129, " RTL8129/30/39"}, {0x8139, " RTL8139 series"}};
constexpr CardModel kRealtek8169[] = {{0x8169, " RTL8169 series"}};
constexpr CardModel kVia[] = {{0x3065, " VT6102"}, {0x3106, " VT6105M Rhine III"}};
constexpr CardModel k3Dfx[] = {{0x0003, " Banshee"}};
constexpr CardModel kAdmtek[] = {
    {0x0981, " AL981 Comet"},        {0x0985, " AN983(B/BL) Centaur (B)"}, {0x1985, " AN985(B/BL) Centaur (B)"},
    {0x9511, " ADM9511 Centaur II"}, {0x9513, " ADM9513 Centaur II"},      {0x9514, " ADM9513 Centaur II"}};
constexpr CardModel kSundance[] = {{0x0201, " ST201"}};
constexpr CardModel kAdaptec[] = {{0x6915, " AIC-6915"}};

using Access = CardRomAccess;
constexpr RomRegisters kNone{};

// Realtek has two rows because its two chip families need different register values. The last
// field, true for VIA and ADMtek, accepts device IDs that the model list lacks.
constexpr PciCardRow kCardTable[] = {
    {0x104A, "STMicroelectronics", kSt, Access::Registers, {RomPattern::A, 0xA0}, false},
    {0x1050, "Winbond", kWinbond, Access::Registers, {RomPattern::B, 0}, false},
    {0x10B7, "3Com", k3Com, Access::Registers, {RomPattern::C, 0}, false},
    {0x10B8, "SMSC", kSmsc, Access::SmscWriteBit, kNone, false},
    {0x10EC, "Realtek", kRealtek8139, Access::Registers, {RomPattern::D, 0xD4}, false},
    {0x10EC, "Realtek", kRealtek8169, Access::Registers, {RomPattern::D, 0x30}, false},
    {0x1106, "VIA", kVia, Access::Registers, {RomPattern::E, 0}, true},
    {0x121A, "3Dfx", k3Dfx, Access::ThreeDfxWriteBit, kNone, false},
    {0x1317, "ADMtek", kAdmtek, Access::Registers, {RomPattern::A, 0xA0}, true},
    {0x13F0, "Sundance Technology", kSundance, Access::Registers, {RomPattern::F, 0}, false},
    {0x9004, "Adaptec", kAdaptec, Access::MemoryWindow, kNone, false},
};

constexpr std::string_view kUnknownCard = "PCI or AGP card";

constexpr uint8_t kFirstBar = 0x10;
constexpr uint8_t kLastBar = 0x28;
constexpr uint8_t kThreeDfxRegister = 0x14;
constexpr uint16_t kSmscRegister = 0x10;
constexpr uint32_t kSmscWriteBit = 1u << 8;
constexpr uint32_t kThreeDfxWriteBit = 1u << 4;

const CardModel* FindModel(const PciCardRow& row, uint16_t device_id) {
    for (const CardModel& model : row.Models) {
        if (model.DeviceId == device_id) return &model;
    }
    return nullptr;
}

}  // namespace

std::span<const PciCardRow> PciCardTable() { return kCardTable; }

CardBases ReadCardBases(PciConfig& pci, const PciCardLocation& card) {
    CardBases bases;
    for (unsigned reg = kFirstBar; reg <= kLastBar; reg += 4) {
        const uint32_t bar = pci.PciRead32(card.Bus, card.Device, card.Function, uint8_t(reg));
        if (bar == 0) continue;
        if (bar & 1) {
            if (bases.IoBase == kNoIoBase) bases.IoBase = uint16_t(bar & 0xFFFC);
            continue;
        }
        if (bases.MemBase == kNoMemBase) bases.MemBase = bar & 0xFFFFFFF0;
        // Type bits 10 mark a 64-bit memory BAR, whose next register holds the upper address half.
        // Skipping it keeps that half from being taken for a BAR of its own: after 0x10 the loop
        // goes on at 0x18.
        if ((bar & 7) == 4) reg += 4;
    }
    return bases;
}

// The first fitting row wins, so a row with EveryDevice set would hide later rows of the same
// vendor.
const PciCardRow* FindCardRow(uint16_t vendor_id, uint16_t device_id) {
    for (const PciCardRow& row : kCardTable) {
        if (row.VendorId != vendor_id) continue;
        if (row.EveryDevice || FindModel(row, device_id)) return &row;
    }
    return nullptr;
}

std::string CardNameOf(uint16_t vendor_id, uint16_t device_id) {
    for (const PciCardRow& row : kCardTable) {
        if (row.VendorId != vendor_id) continue;
        // A vendor with two rows (Realtek) names its model from the row that
        // lists it.
        for (const PciCardRow& other : kCardTable) {
            // For 10EC/8169 the outer loop stops at the first Realtek row, and this search finds
            // the model in the second. An unlisted Realtek device gets the bare vendor text.
            if (other.VendorId != vendor_id) continue;
            if (const CardModel* model = FindModel(other, device_id))
                return std::string(row.VendorText) + std::string(model->Text);
        }
        return std::string(row.VendorText);
    }
    return std::string(kUnknownCard);
}

void PciCards::SelectPciCard(const PciCardLocation& card, bool enable) {
    // A repeated enable must not get through, or SetWriteBit would save the already modified
    // register as the original.
    if (enable == card_rom_state_) return;
    card_name_ = CardNameOf(card.VendorId, card.DeviceId);
    // Read on disable too, since restoring the SMSC register needs the I/O base.
    bases_ = ReadCardBases(pci_, card);
    if (const PciCardRow* row = FindCardRow(card.VendorId, card.DeviceId)) {
        switch (row->Access) {
            case CardRomAccess::Registers:
                if (enable) InstallPciRomRoute(engine_, row->Registers, Port(bases_.IoBase));
                break;
            case CardRomAccess::SmscWriteBit:
            case CardRomAccess::ThreeDfxWriteBit: SetWriteBit(card, row->Access, enable); break;
            case CardRomAccess::MemoryWindow:
                if (enable && bases_.MemBase != kNoMemBase) engine_.Bus.SetChipBase(PhysAddr(bases_.MemBase));
                break;
        }
    }
    // Changes even for a card without a row, which still gets its name and bases.
    card_rom_state_ = enable;
}

void PciCards::SetWriteBit(const PciCardLocation& card, CardRomAccess access, bool enable) {
    HardwareAccess& hardware = engine_.Bus.Hardware();
    const bool smsc = access == CardRomAccess::SmscWriteBit;
    const Port smsc_port = Port(bases_.IoBase) + kSmscRegister;
    auto read = [&] {
        return smsc ? hardware.PortIn32(smsc_port)
                    : pci_.PciRead32(card.Bus, card.Device, card.Function, kThreeDfxRegister);
    };
    auto write = [&](uint32_t value) {
        if (smsc)
            hardware.PortOut32(smsc_port, value);
        else
            pci_.PciWrite32(card.Bus, card.Device, card.Function, kThreeDfxRegister, value);
    };
    if (!smsc) hardware.OpenConfigRegister(card.Bus, DevFn::Of(card.Device, card.Function), kThreeDfxRegister);
    if (enable) {
        // The whole value is kept, not just the bit, so a write bit that was already set before
        // enabling stays set after the restore.
        const uint32_t found = read();
        saved_register_ = found;
        write(found | (smsc ? kSmscWriteBit : kThreeDfxWriteBit));
    } else if (saved_register_) {
        write(*saved_register_);
        // Emptied so that a saved value is written back once at most.
        saved_register_.reset();
    }
}

}  // namespace romsmith
