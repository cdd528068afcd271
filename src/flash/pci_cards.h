#pragma once
// The PCI cards whose boot ROM needs more than the expansion-ROM window: the
// card table (vendor and model names, how the ROM is reached), the card's
// I/O and memory bases from its base-address registers, and SelectPciCard,
// which names the selected card and sets up its ROM access.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chipset/pci_config.h"
#include "flash/flash_engine.h"
#include "flash/pci_rom_route.h"

namespace romsmith {

// How a card's ROM is reached beyond the flat route at its expansion ROM.
enum class CardRomAccess : uint8_t {
    Registers,         // PciRomRoute with the row's registers
    SmscWriteBit,      // window; bit 8 of the controller doubleword at CardIoBase + 10h while selected
    ThreeDfxWriteBit,  // window; bit 4 of configuration doubleword 14h while selected
    MemoryWindow,      // ChipBase := CardMemBase when the card has a memory range
};

struct CardModel {
    uint16_t DeviceId;
    std::string_view Text;  // appended to the vendor text, with its leading blank
};

struct PciCardRow {
    uint16_t VendorId;
    std::string_view VendorText;
    std::span<const CardModel> Models;
    CardRomAccess Access;
    RomRegisters Registers;  // Access Registers only
    // The access applies to every device of the vendor, listed or not.
    bool EveryDevice;
};

std::span<const PciCardRow> PciCardTable();

// The card the shell selected.
struct PciCardLocation {
    uint8_t Bus = 0, Device = 0, Function = 0;
    uint16_t VendorId = 0xFFFF, DeviceId = 0xFFFF;
};

inline constexpr uint16_t kNoIoBase = 0xFFFF;
inline constexpr uint32_t kNoMemBase = 0xFFFFFFFF;

struct CardBases {
    uint16_t IoBase = kNoIoBase;
    uint32_t MemBase = kNoMemBase;
};

// The first I/O range and the first memory range among the base-address
// registers 10h-28h. A 64-bit memory register takes the next register as
// its upper half, which is therefore skipped. A register reading 0 is not
// implemented (or not assigned) and names no range.
CardBases ReadCardBases(PciConfig& pci, const PciCardLocation& card);

// The table row that applies to the card (vendor and device matched, or the
// vendor's every-device row); nullptr when none does.
const PciCardRow* FindCardRow(uint16_t vendor_id, uint16_t device_id);

// The card's name: vendor text and model text, the vendor text alone for an
// unknown model, "PCI or AGP card" for an unknown vendor.
std::string CardNameOf(uint16_t vendor_id, uint16_t device_id);

class PciCards {
public:
    PciCards(FlashEngine& engine, PciConfig& pci) : engine_(engine), pci_(pci) {}

    // enable true after the shell mapped the card's expansion ROM: names the
    // card and installs its route, sets its write bit or its ChipBase. false
    // when the card is released: puts back the saved write-bit register (the
    // route stays installed). A call with the state already in force does
    // nothing.
    void SelectPciCard(const PciCardLocation& card, bool enable);

    const std::string& CardName() const { return card_name_; }
    uint16_t CardIoBase() const { return bases_.IoBase; }
    uint32_t CardMemBase() const { return bases_.MemBase; }
    bool CardRomState() const { return card_rom_state_; }

private:
    void SetWriteBit(const PciCardLocation& card, CardRomAccess access, bool enable);

    FlashEngine& engine_;
    PciConfig& pci_;
    std::string card_name_;
    CardBases bases_;
    bool card_rom_state_ = false;
    // The SMSC or 3Dfx register as found before its bit was set.
    std::optional<uint32_t> saved_register_;
};

}  // namespace romsmith
