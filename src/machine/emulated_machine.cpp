/*
 * Builds the PC from the profile, then adds the flash chip or plain ROM, the board and the cards
 * in that order, as each step uses what came before; a failed PC, trace file or card ends the
 * assembly with its error and no machine.
 */
#include "machine/emulated_machine.h"

#include <cstdint>
#include <utility>

#include "machine/card_mapping.h"
#include "machine/flash_mapping.h"
#include "machine/rom_device.h"

namespace romsmith::machine {

// The bridges' span for a ROM device that does not tell its size.
constexpr uint32_t kPlainRomDefaultSize = 0x40000;

AssembledMachine AssembleEmulatedMachine(const Profile& profile, const EmulatedMachineOptions& options) {
    CreateResult created = EmulatedPc::Create(profile);
    if (!created.ok()) return {nullptr, created.error};
    auto assembled = std::make_unique<EmulatedMachine>();
    assembled->pc = std::move(created.machine);
    EmulatedPc& pc = *assembled->pc;
    // Set before chip, board and cards go in, so that any bus cycles of their setup are traced
    // too.
    if (options.trace) {
        dos_runtime::FileResult traced = pc.SetTraceFile(*options.trace);
        if (!traced.ok()) return {nullptr, traced.error};
    }
    pc.SetRealtime(options.realtime);

    assembled->chip = MapFlashChip(pc);
    if (FlashModel* chip = assembled->chip) {
        chip->SetPowerFailHandler(options.power_failed);
        // The chip answers over its whole power-of-two span; the bridges see that span.
        assembled->board = std::make_unique<EmulatedBoard>(pc, *chip, chip->DecodeSpan());
    } else {
        dos_runtime::MemoryDevice& rom = pc.FlashRom();
        auto* plain = dynamic_cast<RomDevice*>(&rom);
        // The 32-bit cast loses nothing, since the PC refuses flash contents above 16 MB on
        // loading. A 128 KB file gives 0x20000, a span from FFFE0000h to the top of 4 GB.
        const uint32_t size = plain ? uint32_t(plain->Contents().size()) : kPlainRomDefaultSize;
        assembled->board = std::make_unique<EmulatedBoard>(pc, rom, size);
    }
    // Cards need the PCI bus of the board's chipset, so the board must exist by now.
    PluggedCards cards = PlugCards(pc, assembled->board->Chipset().Pci());
    if (!cards.ok()) return {nullptr, cards.error};
    return {std::move(assembled), {}};
}

}  // namespace romsmith::machine
