#pragma once
// The cards of a profile plugged into the emulated PC: every [[pci]]
// function with an expansion ROM (rom_kb) becomes a PciRomCard on the PCI
// bus, with the chip of rom_chip in its socket (a plain ROM when rom_chip is
// absent or unknown) holding rom_contents; [ctflash] becomes the c't
// Flasher at its port and window with the chip of its id holding its
// contents. Chip contents are written back whenever the machine saves its
// state.
#include <string>
#include <vector>

#include "machine/ct_card.h"
#include "machine/emulated_pc.h"
#include "machine/pci_bus.h"
#include "machine/pci_rom_card.h"
#include "platform/result.h"

namespace romsmith::machine {

struct PluggedCards {
    std::vector<PciRomCard*> pci;  // in profile order; owned by the bus
    CtCard* ct = nullptr;          // owned by the machine
};

// Replaces the profile's functions that have an expansion ROM by cards on
// bus. A bridge, or a function the board models as part of the chipset,
// cannot carry one: such a profile is refused, the error naming the profile
// key. pc and bus must outlive the cards; the bus owns them.
Result<PluggedCards> PlugCards(EmulatedPc& pc, PciBus& bus);

}  // namespace romsmith::machine
