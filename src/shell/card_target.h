#pragma once
// The two card targets of the target selection: a PCI card's expansion ROM
// (the scan for functions that decode one, the choice from a list, the
// mapping of the chosen ROM at 80000000h and its undo) and the c't Flasher
// ISA card. The system ROM, the default target, stays with the main flow.
#include <array>
#include <cstdint>

#include "chipset/expansion_rom.h"
#include "chipset/pci_config.h"
#include "flash/ct_flasher.h"
#include "flash/flash_engine.h"
#include "flash/pci_cards.h"
#include "platform/addresses.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

struct PciRomCard {
    uint32_t RomSize = 0;  // bytes the expansion ROM register decodes
    uint16_t VendorId = 0xFFFF;
    uint16_t DeviceId = 0xFFFF;
    uint8_t Bus = 0;
    DevFn Location;
};

// The functions that decode an expansion ROM, numbered from 1.
struct PciRomCards {
    static constexpr size_t kCapacity = 20;
    std::array<PciRomCard, kCapacity> Cards{};
    uint8_t Count = 0;
    uint8_t SelectedCard = 0;  // 0: none chosen
};

class CardTarget {
public:
    CardTarget(ShellContext& shell, FlashEngine& engine);
    CardTarget(const CardTarget&) = delete;
    CardTarget& operator=(const CardTarget&) = delete;

    // The card branches of the target selection, after ChipBase was set to
    // BaseOverride: false when the command line chose no card (the system
    // ROM is the target). Ends the program when the card is absent or the
    // user quits the card list.
    bool SelectCardTarget();

    // The selected PCI card's ROM size (the chip size when no chip is
    // identified); 0 when the target is not a PCI card.
    uint32_t CardRomSize() const;

    // Puts the PCI card's command and ROM registers back and releases the
    // card (exit and redetection); nothing when no card is mapped.
    void RestorePciCard();

    const PciRomCards& Cards() const { return cards_; }
    const PciCardMapping& Mapping() const { return rom_.Saved(); }
    const PciCards& Pci() const { return pci_cards_; }
    const CtFlasher& Ct() const { return ct_; }

private:
    void SelectPciRom();
    void ScanForCards();
    void Probe(uint8_t bus, uint8_t device, uint8_t function);
    // The card number chosen from the list.
    uint8_t ChooseCard();
    void MapChosenCard();
    PciCardLocation SelectedLocation() const;
    void SelectCtFlasher();

    ShellContext& shell_;
    FlashEngine& engine_;
    PciConfig pci_;
    PciCards pci_cards_;
    CtFlasher ct_;
    PciRomCards cards_;
    ExpansionRomMapping rom_;
};

}  // namespace romsmith::shell
