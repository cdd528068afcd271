/*
 * Builds a bootable test machine in one constructor: it assembles a profile, writes the contents
 * files that the profile names, creates the PC, lays the board over it and plugs the cards into
 * the board's PCI bus. Each step uses the result of the one before, so the order is fixed. Tests
 * then reach the cards through the pointers kept from plugging, through configuration cycles on
 * the PC's ports, or through the hardware layer built last. The free functions prepare the card
 * descriptions and chip images that the constructor takes.
 */
#pragma once
// An emulated PC with expansion-ROM cards and a c't Flasher: a 440BX board
// whose PCI bus carries the cards a test describes, each chip starting with
// known contents from a scratch folder, the flat data segment loaded so
// every address is reachable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/card_mapping.h"
#include "machine/emulated_board.h"
#include "machine/emulated_pc.h"
#include "machine/flash/chip_catalogue.h"
#include "machine/flash_mapping.h"
#include "machine/profile.h"
#include "platform/hardware_access.h"
#include "support/machine_test_support.h"

namespace romsmith::testing_support {

using machine::BarProfile;
using machine::PciFunctionProfile;

inline BarProfile Io(uint32_t base) { return BarProfile{true, base}; }
inline BarProfile Mem(uint32_t base) { return BarProfile{false, base}; }

// A rom_kb of 0 gives a card without a contents file. With chip set to nullopt the ROM is a plain
// one, whose file is sized from rom_kb alone.
inline PciFunctionProfile CardAt(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendor, uint16_t device_id,
                                 uint32_t rom_kb, std::optional<uint16_t> chip = 0xBFB5,
                                 std::vector<BarProfile> bars = {Io(0xD800)}) {
    PciFunctionProfile f;
    f.at = {bus, device, function};
    f.vendor = vendor;
    f.device = device_id;
    f.class_code = 0x020000;
    f.rom_kb = rom_kb;
    f.rom_chip = chip;
    f.bars = std::move(bars);
    return f;
}

// Bytes of a chip image: offset-dependent, no byte FFh.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    // The remainder modulo 255 stays within 0 to 254, which keeps out FFh, the value of an erased
    // flash cell. With seed 1, offset 0 gives 1 and offset 100h gives (1792 + 13 + 1) % 255 = 21.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 7 + (i >> 8) * 13 + seed) % 255);
    return bytes;
}

class CardPc {
public:
    // Cards and ct are taken by value because the constructor fills in their contents paths. All
    // chips start from the same chip_contents, each cut to its own size.
    explicit CardPc(std::vector<PciFunctionProfile> cards, std::optional<machine::CtFlashProfile> ct = std::nullopt,
                    std::vector<uint8_t> chip_contents = Pattern(0x80000)) {
        machine::Profile profile;
        profile.name = "card test";
        profile.dos.a20 = dos_runtime::A20State::On;
        profile.pci.push_back(Bridge(0x00, 0x7190, 0x060000));
        profile.pci.push_back(Bridge(0x07, 0x7110, 0x060100));
        for (size_t i = 0; i < cards.size(); ++i) {
            if (cards[i].rom_kb != 0) {
                const uint32_t size = ChipSize(cards[i].rom_chip, cards[i].rom_kb * 1024);
                // The index in the name gives each card a file of its own, so two cards never
                // share one.
                cards[i].rom_contents = Contents("rom" + std::to_string(i) + ".bin", chip_contents, size);
            }
            profile.pci.push_back(cards[i]);
        }
        if (ct) {
            ct->contents = Contents("ct.bin", chip_contents, ChipSize(ct->id, 0x20000));
            profile.ctflash = ct;
        }
        pc = machine::testing::MakePc(profile);
        pc->LoadFlatDataSegment(true);
        board = std::make_unique<machine::EmulatedBoard>(*pc, pc->FlashRom(), 0x40000);
        Result<machine::PluggedCards> cards_plugged = machine::PlugCards(*pc, board->Chipset().Pci());
        // A failure here is recorded but does not stop the constructor: plugged stays empty and
        // ct_card null, and a later Card() call throws from at().
        EXPECT_TRUE(cards_plugged.ok()) << cards_plugged.message();
        if (cards_plugged.ok()) {
            plugged = cards_plugged->pci;
            ct_card = cards_plugged->ct;
        }
        hardware.emplace(*pc);
        hardware->CalibrateDelay();
    }

    machine::PciRomCard& Card(size_t i = 0) { return *plugged.at(i); }

    // Configuration space through mechanism #1, as a program reaches it.
    uint32_t Config(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
        pc->Out32(Port(0xCF8), Address(bus, device, function, reg));
        return pc->In32(Port(0xCFC));
    }
    void SetConfig(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value) {
        pc->Out32(Port(0xCF8), Address(bus, device, function, reg));
        pc->Out32(Port(0xCFC), value);
    }

    // The cells of a socket's flash chip.
    static std::vector<uint8_t> Cells(dos_runtime::MemoryDevice& chip) {
        // A device that is not a flash socket fails the test and yields an empty vector; EXPECT_NE
        // goes on, so the null check below is still needed.
        auto* socket = dynamic_cast<machine::FlashSocket*>(&chip);
        EXPECT_NE(socket, nullptr);
        if (!socket) return {};
        auto cells = socket->Model().Contents();
        return {cells.begin(), cells.end()};
    }

    // Declared first and so destroyed last: the folder outlives the PC whose files lie in it, and
    // the PC outlives the board and the hardware layer that refer to it.
    machine::testing::ScratchFolder folder;
    std::unique_ptr<machine::EmulatedPc> pc;
    std::unique_ptr<machine::EmulatedBoard> board;
    std::vector<machine::PciRomCard*> plugged;
    machine::CtCard* ct_card = nullptr;
    std::optional<HardwareAccess> hardware;

private:
    static PciFunctionProfile Bridge(uint8_t device, uint16_t device_id, uint32_t class_code) {
        PciFunctionProfile f;
        f.at = {0, device, 0};
        f.vendor = 0x8086;
        f.device = device_id;
        f.class_code = class_code;
        return f;
    }
    static uint32_t Address(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
        // The low two bits of reg are dropped, so an access covers the whole aligned doubleword:
        // register 4Eh reads the one at 4Ch. Device 7, function 0, register 4Ch on bus 0 gives
        // 8000384Ch.
        return 0x80000000u | uint32_t(bus) << 16 | uint32_t(device) << 11 | uint32_t(function) << 8 | (reg & 0xFCu);
    }
    // The bytes of a chip's contents file: the chip's size, or the ROM's
    // for a plain ROM.
    static uint32_t ChipSize(std::optional<uint16_t> id, uint32_t plain_size) {
        // A chip ID that the catalogue lacks is treated like no ID at all, and plain_size applies.
        const machine::CatalogueRow* row = id ? machine::FindCatalogueRow(*id) : nullptr;
        return row ? uint32_t(row->size_kb) * 1024 : plain_size;
    }
    std::filesystem::path Contents(const std::string& name, std::span<const uint8_t> bytes, uint32_t size) {
        const std::filesystem::path path = folder / name;
        // Writes the smaller of the two lengths, so an image shorter than the chip leaves a short
        // file. The temporary stream closes at the end of this statement, before the path is
        // handed on.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(std::min<size_t>(size, bytes.size())));
        return path;
    }
};

}  // namespace romsmith::testing_support
