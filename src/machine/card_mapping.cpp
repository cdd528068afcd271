/*
 * Builds the chip for each PCI expansion ROM and for the c't Flasher, registers whatever saves its
 * contents with the machine, and places the finished card on the PCI bus or in the port and memory
 * maps. MakeSocketChip serves both kinds of card and chooses between a flash model and a plain
 * ROM. Ownership moves from the chip to the card and then to the bus or machine, so raw pointers
 * are taken before each move. An error ends the work at once and leaves cards placed earlier where
 * they are.
 */
#include "machine/card_mapping.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "machine/flash/chip_catalogue.h"
#include "machine/flash_mapping.h"
#include "machine/rom_device.h"
#include "machine/state_file.h"

namespace romsmith::machine {

namespace {

constexpr uint32_t kBridgeClass = 0x06;

// What goes into a socket: the chip, the addresses it decodes, and the
// part of it that saves its contents (a plain ROM, which never changes,
// only makes its file when it is missing).
struct SocketChip {
    // Owns the chip until a card takes it. For a flash chip, persistent points into this same
    // object; moving the unique_ptr does not move the object, so the pointer stays good.
    std::unique_ptr<dos_runtime::MemoryDevice> device;
    uint32_t span = 0;
    uint32_t size = 0;
    PersistentDevice* persistent = nullptr;
    std::unique_ptr<RomFile> rom_file;
};

// Rounds up: 96 KB gives 128 KB, while 64 KB stays 64 KB.
uint32_t PowerOfTwoAtLeast(uint32_t size) {
    uint32_t span = 1;
    while (span < size) span <<= 1;
    return span;
}

std::string HexId(uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", id);
    return text;
}

// An absent id, or one the catalogue does not know, gives a plain ROM of plain_size bytes. For a
// catalogue chip the row's size decides and plain_size is ignored.
Result<SocketChip> MakeSocketChip(EmulatedPc& pc, std::optional<uint16_t> id, const std::filesystem::path& file,
                                  uint32_t plain_size) {
    SocketChip chip;
    const CatalogueRow* row = id ? FindCatalogueRow(*id) : nullptr;
    chip.size = row ? uint32_t(row->size_kb) * 1024 : plain_size;
    // FFh is the erased state; without a file the chip keeps it throughout.
    std::vector<uint8_t> contents(chip.size, 0xFF);
    std::optional<std::array<uint8_t, 2>> saved_id;
    if (!file.empty()) {
        Result<std::vector<uint8_t>> loaded = LoadStateFile(file, chip.size, 0xFF, chip.size);
        if (!loaded.ok()) return loaded.error();
        contents = std::move(loaded).value();
        Result<std::optional<std::array<uint8_t, 2>>> saved = LoadSavedChipId(file);
        if (!saved.ok()) return saved.error();
        saved_id = *saved;
    }
    if (row) {
        std::unique_ptr<FlashModel> model = MakeFlashModel(*id, std::move(contents), FlashFaults{}, pc.Clock());
        if (saved_id) model->RestoreIdCells(*saved_id);
        // Read before the model moves into the socket, after which this pointer is null.
        chip.span = model->DecodeSpan();
        // The file, when there is one, was loaded whole into the cells.
        auto socket = std::make_unique<FlashSocket>(std::move(model), file, !file.empty(), saved_id.has_value());
        // Taken while the type is still FlashSocket, since device holds it as a plain
        // MemoryDevice.
        chip.persistent = socket.get();
        chip.device = std::move(socket);
    } else {
        chip.span = PowerOfTwoAtLeast(chip.size);
        auto rom = std::make_unique<RomDevice>(std::move(contents));
        if (!file.empty()) chip.rom_file = std::make_unique<RomFile>(file, *rom);
        chip.device = std::move(rom);
    }
    return chip;
}

// Functions the board's chipset models with registers of its own.
bool ChipsetPart(const PciFunctionProfile& f) {
    // The top byte is the base class, so 060100h and 060400h both give 06h. The two ids below
    // count whatever class the profile gives them.
    if ((f.class_code >> 16) == kBridgeClass) return true;
    return (f.vendor == 0x8086 && f.device == 0x7113) || (f.vendor == 0x1106 && f.device == 0x3057);
}

}  // namespace

Result<PluggedCards> PlugCards(EmulatedPc& pc, PciBus& bus) {
    PluggedCards plugged;
    const Profile& profile = pc.profile();
    const std::string file = profile.file.string();
    for (size_t i = 0; i < profile.pci.size(); ++i) {
        const PciFunctionProfile& f = profile.pci[i];
        if (f.rom_kb == 0) continue;
        // Uses the index in the profile, counting functions without a ROM, so the error names the
        // right key.
        const std::string key = "pci[" + std::to_string(i) + "]";
        if (ChipsetPart(f)) {
            return Error(file + ": " + key + ".rom_kb: " + HexId(f.vendor) + ":" + HexId(f.device) +
                         " is part of the chipset and carries no expansion ROM");
        }
        Result<SocketChip> made = MakeSocketChip(pc, f.rom_chip, f.rom_contents, f.rom_kb * 1024);
        if (!made.ok()) return made.error();
        SocketChip& chip = *made;
        if (chip.persistent) pc.AddPersistentDevice(*chip.persistent);
        if (chip.rom_file) pc.AddPersistentDevice(std::move(chip.rom_file));
        auto card = std::make_unique<PciRomCard>(pc, f, std::move(chip.device), chip.span);
        plugged.pci.push_back(card.get());
        bus.Add(f.at, std::move(card));
    }
    // Runs after the loop, so it sees the bus with the cards in place.
    bus.MarkMultiFunctionDevices();

    if (profile.ctflash) {
        const CtFlashProfile& ct = *profile.ctflash;
        Result<SocketChip> made = MakeSocketChip(pc, ct.id, ct.contents, 128 * 1024);
        if (!made.ok()) return made.error();
        SocketChip& chip = *made;
        // Checked before anything is registered, so a refused chip leaves nothing of itself in the
        // machine.
        if (chip.size > CtCard::kLargestChip) {
            return Error(file + ": ctflash.id: " + HexId(ct.id) + " is a chip of " + std::to_string(chip.size / 1024) +
                         " KB; the c't Flasher holds up to 512 KB");
        }
        if (chip.persistent) pc.AddPersistentDevice(*chip.persistent);
        if (chip.rom_file) pc.AddPersistentDevice(std::move(chip.rom_file));
        auto card = std::make_unique<CtCard>(ct.window, std::move(chip.device), chip.span);
        // Kept because the next call gives the card away; the window mapping and the result still
        // need it.
        CtCard& placed = *card;
        pc.MapPorts(Port(ct.port), Port(ct.port), std::move(card));
        pc.MapDevice(placed.Window(), CtCard::kWindowSize, placed.WindowDevice());
        plugged.ct = &placed;
    }
    return plugged;
}

}  // namespace romsmith::machine
