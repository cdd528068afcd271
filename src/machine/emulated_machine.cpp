/*
 * Builds the PC of the profile, sets a board around its flash chip or plain ROM, and plugs in the
 * cards last, since they need the PCI bus of the board's chipset. A step that fails returns its
 * error at once, and the machine built so far is released.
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

Result<std::unique_ptr<EmulatedMachine>> AssembleEmulatedMachine(const Profile& profile,
                                                                 const EmulatedMachineOptions& options) {
    Result<std::unique_ptr<EmulatedPc>> created = EmulatedPc::Create(profile);
    if (!created.ok()) return created.error();
    auto assembled = std::make_unique<EmulatedMachine>();
    assembled->pc = std::move(created).value();
    EmulatedPc& pc = *assembled->pc;
    if (options.trace) TRY(pc.SetTraceFile(*options.trace));
    pc.SetRealtime(options.realtime);

    assembled->chip = MapFlashChip(pc);
    if (FlashModel* chip = assembled->chip) {
        chip->SetPowerFailHandler(options.power_failed);
        // The chip answers over its whole power-of-two span; the bridges see that span.
        assembled->board = std::make_unique<EmulatedBoard>(pc, *chip, chip->DecodeSpan());
    } else {
        // With no chip model in the socket, the ROM that EmulatedPc mapped itself goes behind the
        // bridges. It is registered for saving when the profile names a contents file; otherwise
        // there is no file to write it back to.
        dos_runtime::MemoryDevice& rom = pc.FlashRom();
        auto* plain = dynamic_cast<RomDevice*>(&rom);
        const uint32_t size = plain ? uint32_t(plain->Contents().size()) : kPlainRomDefaultSize;
        if (plain && !profile.flash.contents.empty())
            pc.AddPersistentDevice(std::make_unique<RomFile>(profile.flash.contents, *plain));
        assembled->board = std::make_unique<EmulatedBoard>(pc, rom, size);
    }
    TRY(PlugCards(pc, assembled->board->Chipset().Pci()));
    return assembled;
}

}  // namespace romsmith::machine
