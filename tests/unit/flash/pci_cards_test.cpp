/*
 * Drives flash work on ROM chips that sit on PCI cards, against an emulated PC whose cards carry
 * emulated chips. CardEngine joins the emulated machine, its PCI configuration space, the chip
 * registry, the flash engine and the card support. A typical test maps the card's ROM, selects the
 * card, then detects, reads or writes through the engine's bus. Selecting a card may install a
 * PciRomRoute on that bus, move the chip base, or set a bit on the card that a later release puts
 * back. The last test needs no card: it installs the route by hand over a recording machine and
 * counts the accesses.
 */
#include "flash/pci_cards.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chipset/pci_config.h"
#include "flash/detection.h"
#include "flash/makers/makers.h"
#include "flash/pci_rom_route.h"
#include "flash_pc.h"
#include "support/card_pc.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using testing_support::CardAt;
using testing_support::CardPc;
using testing_support::Io;
using testing_support::Mem;
using testing_support::Pattern;

constexpr uint8_t kDev = 0x0B;
constexpr uint32_t kRomMapping = 0x80000000;

// The program's flash engine and card support on an emulated PC with cards.
struct CardEngine {
    // The engine and the card support are built in the body because the engine should see a filled
    // registry and the support needs the engine. By then log exists too, which the callback
    // appends to. The callback holds this, so a CardEngine must stay where it was built.
    explicit CardEngine(std::vector<machine::PciFunctionProfile> cards) : m(std::move(cards)), pci(*m.hardware) {
        RegisterAllMakers(registry);
        engine.emplace(*m.hardware, registry, [this](std::string_view text) { log.emplace_back(text); });
        support.emplace(*engine, pci);
    }

    // Card i is entry 2 + i of the profile's PCI list: the first two entries are not cards under
    // test, so Card(0) is described by entry 2.
    PciCardLocation Location(size_t i = 0) {
        machine::PciRomCard& card = m.Card(i);
        const machine::PciAddress at = m.pc->profile().pci[2 + i].at;
        return PciCardLocation{at.bus, at.device, at.function, card.Vendor(), card.Device()};
    }
    // What the shell does before SelectPciCard: the ROM at 80000000h.
    void MapRom(const PciCardLocation& card) {
        // Bit 1 of the command register at 04h turns on memory decoding, without which a PCI
        // function answers at no memory address. Reading first keeps the other command bits.
        pci.PciWrite32(card.Bus, card.Device, card.Function, 0x04,
                       pci.PciRead32(card.Bus, card.Device, card.Function, 0x04) | 0x02);
        // Register 30h is the expansion ROM base; its bit 0 enables the window, so 80000001h is
        // written for a ROM at 80000000h.
        pci.PciWrite32(card.Bus, card.Device, card.Function, 0x30, kRomMapping | 1);
        engine->Bus.SetChipBase(PhysAddr(kRomMapping));
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int LogLinesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& line : log) n += line.find(text) != std::string::npos;
        return n;
    }

    // The order of these members matters: pci refers to the hardware inside m, and support refers
    // to engine and pci, so each is built after what it uses and destroyed before it.
    CardPc m;
    PciConfig pci;
    MakerRegistry registry;
    std::optional<FlashEngine> engine;
    std::optional<PciCards> support;
    std::vector<std::string> log;
};

TEST(CardBases, FirstIoAndFirstMemoryRangeWithTheirFlagBitsCleared) {
    // The ranges come in register order. The low four bits of a memory register are flags, so
    // E0001008h gives E0001000h, and the second I/O range at E000h must not replace the first.
    CardEngine e({CardAt(0, kDev, 0, 0x10EC, 0x8139, 128, 0xBFB5, {Mem(0xE0001008), Io(0xD800), Io(0xE000)})});
    const CardBases bases = ReadCardBases(e.pci, e.Location());
    EXPECT_EQ(bases.IoBase, 0xD800) << "0000D801h gives D800h";
    EXPECT_EQ(bases.MemBase, 0xE0001000u);
}

TEST(CardBases, NoRangesGiveTheNoneValues) {
    // The card has no ranges at all, so both bases must come back as their named none values
    // rather than as zero.
    CardEngine e({CardAt(0, kDev, 0, 0x8086, 0x1229, 64, 0xBFB4, {})});
    const CardBases bases = ReadCardBases(e.pci, e.Location());
    EXPECT_EQ(bases.IoBase, kNoIoBase);
    EXPECT_EQ(bases.MemBase, kNoMemBase);
}

TEST(CardBases, ASixtyFourBitMemoryRegisterHidesItsUpperHalf) {
    CardEngine e({CardAt(0, kDev, 0, 0x8086, 0x1229, 64, 0xBFB4, {})});
    machine::PciRomCard& card = e.m.Card();
    // Bits 1 and 2 of a memory register give its width; the value 4 there means 64-bit, so the
    // next register is the upper half of the address and not a range.
    card.Set(0x10, 0xFE000004);  // 64-bit memory, upper half in 14h
    // Bit 0 is set here, as in an I/O range. A reader that failed to step over this register would
    // report D800h instead of the E000h found at 18h.
    card.Set(0x14, 0x0000D801);  // would read as an I/O range
    card.Set(0x18, 0x0000E001);
    const CardBases bases = ReadCardBases(e.pci, e.Location());
    EXPECT_EQ(bases.MemBase, 0xFE000000u);
    EXPECT_EQ(bases.IoBase, 0xE000);
}

struct NameCase {
    uint16_t vendor, device;
    const char* name;
};

class CardNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CardNameTest, VendorAndModelText) {
    EXPECT_EQ(CardNameOf(GetParam().vendor, GetParam().device), GetParam().name);
}

// The rows cover three outcomes: a listed vendor and device give the full text, a listed vendor
// with another device gives the vendor alone (10ECh with 8168h is "Realtek"), and an unlisted
// vendor gives the general text.
INSTANTIATE_TEST_SUITE_P(
    Table, CardNameTest,
    ::testing::Values(
        NameCase{0x104A, 0x2774, "STMicroelectronics STE10/100(A)"}, NameCase{0x1050, 0x0840, "Winbond W89C840AF"},
        NameCase{0x10B7, 0x9001, "3Com EtherLink XL PCI Combo"}, NameCase{0x10B8, 0x0006, "SMSC LAN83C175 EPIC/C"},
        NameCase{0x10EC, 0x8129, "Realtek RTL8129/30/39"}, NameCase{0x10EC, 0x8169, "Realtek RTL8169 series"},
        NameCase{0x10EC, 0x8168, "Realtek"}, NameCase{0x1106, 0x3106, "VIA VT6105M Rhine III"},
        NameCase{0x1106, 0x3053, "VIA"}, NameCase{0x121A, 0x0003, "3Dfx Banshee"},
        NameCase{0x1317, 0x9514, "ADMtek ADM9513 Centaur II"}, NameCase{0x13F0, 0x0201, "Sundance Technology ST201"},
        NameCase{0x9004, 0x6915, "Adaptec AIC-6915"}, NameCase{0x9004, 0x7178, "Adaptec"},
        NameCase{0x8086, 0x1229, "PCI or AGP card"}));

// Every kind of card: the program's route and the emulated controller agree
// on the chip, which is detected, written whole and verified.
struct CardKind {
    const char* name;
    uint16_t vendor, device;
    // Maker code in the high byte, device code in the low one: BFB5h is maker BFh, device B5h.
    uint16_t chip;
    uint32_t rom_kb;
    std::vector<machine::BarProfile> bars;
    // True when selecting the card must put a PciRomRoute on the bus; false when the chip is
    // reached without one.
    bool register_route;
};

class CardKindTest : public ::testing::TestWithParam<CardKind> {};

TEST_P(CardKindTest, ChipIsDetectedWrittenAndVerified) {
    const CardKind& k = GetParam();
    CardEngine e({CardAt(0, kDev, 0, k.vendor, k.device, k.rom_kb, k.chip, k.bars)});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    FlashEngine& engine = *e.engine;
    // The route's dynamic type is the evidence: the cast gives null for every other kind of route.
    EXPECT_EQ(dynamic_cast<PciRomRoute*>(&engine.Bus.Route()) != nullptr, k.register_route);

    const FlashChip* chip = DetectChip(engine);
    ASSERT_NE(chip, nullptr) << e.support->CardName();
    EXPECT_EQ(engine.Ids.MakerId, k.chip >> 8);
    EXPECT_EQ(engine.Ids.DeviceId, k.chip & 0xFF);
    const uint32_t size = chip->SizeBytes();

    std::vector<uint8_t> backup(size);
    // ReadBlock copies the chip into the emulated PC's memory, so the bytes have to be fetched
    // from there before they can be compared.
    engine.Bus.ReadBlock(ChipOffset(0), testing_support::kImage, size);
    e.m.pc->ReadBlock(testing_support::kImage, backup);
    EXPECT_TRUE(backup == Pattern(size)) << "the backup read holds the chip";

    const std::vector<uint8_t> image = testing_support::RandomBytes(size, 5);
    e.m.pc->WriteBlock(testing_support::kImage, image);
    EXPECT_TRUE(testing_support::WriteWholeChip(engine, testing_support::kImage, testing_support::kScratch).empty());
    // The chip is compared twice, through the engine's own route and then directly in the emulated
    // cells. An addressing error that affected reads and writes alike would pass the first check
    // and fail the second.
    EXPECT_TRUE(engine.Bus.CompareBlock(ChipOffset(0), testing_support::kImage, size));
    EXPECT_TRUE(CardPc::Cells(e.m.Card().Chip()) == image);
    EXPECT_EQ(e.LogLinesContaining("no answer"), 0);
}

// The pattern_a_admtek_any and pattern_e_any_via rows expect the register route for further
// devices of those vendors. For Realtek the device decides: 8139h and 8169h use the registers,
// 8168h does not.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardKindTest,
    ::testing::Values(CardKind{"pattern_a_st", 0x104A, 0x0981, 0xBFB5, 128, {Io(0xD800)}, true},
                      CardKind{"pattern_a_admtek_any", 0x1317, 0x1234, 0xBFB5, 128, {Io(0xE400)}, true},
                      CardKind{"pattern_b", 0x1050, 0x0840, 0xBFB5, 128, {Io(0xD800)}, true},
                      CardKind{"pattern_c", 0x10B7, 0x9001, 0xDAC1, 128, {Io(0xD800)}, true},
                      CardKind{"pattern_d_8139", 0x10EC, 0x8139, 0xBFB5, 128, {Io(0xD800)}, true},
                      CardKind{"pattern_d_8169", 0x10EC, 0x8169, 0xBFB5, 128, {Mem(0xE0000000), Io(0xD800)}, true},
                      CardKind{"pattern_e", 0x1106, 0x3065, 0xBFB4, 64, {Io(0xD800)}, true},
                      CardKind{"pattern_e_any_via", 0x1106, 0x3043, 0xBFB4, 64, {Io(0xD800)}, true},
                      CardKind{"pattern_f", 0x13F0, 0x0201, 0xBFB5, 128, {Io(0xD800)}, true},
                      CardKind{"plain", 0x8086, 0x1229, 0xBFB5, 128, {}, false},
                      CardKind{"realtek_8168", 0x10EC, 0x8168, 0xBFB5, 128, {Io(0xD800)}, false},
                      CardKind{"smsc", 0x10B8, 0x0006, 0xBFB5, 128, {Io(0xD800)}, false},
                      CardKind{"banshee", 0x121A, 0x0003, 0xBFB4, 64, {Mem(0xE0000000), Mem(0xE8000000)}, false},
                      CardKind{"adaptec", 0x9004, 0x6915, 0xBFB5, 128, {Mem(0xE0000000)}, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The control register is at the I/O base plus 10h, and selecting sets bit 8 in it: 00000005h
// becomes 00000105h.
TEST(SelectPciCard, SmscBitIsSetOnceAndTheFirstSavedValueRestored) {
    CardEngine e({CardAt(0, kDev, 0, 0x10B8, 0x0006, 128)});
    const PciCardLocation card = e.Location();
    const Port control(0xD810);
    e.m.pc->Out32(control, 0x00000005);
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    EXPECT_EQ(e.m.pc->In32(control), 0x00000105u);
    EXPECT_EQ(e.support->CardName(), "SMSC LAN83C175 EPIC/C");
    // This value differs from the one saved at the first select. Had the second select saved
    // again, the release below would not bring back 00000005h.
    e.m.pc->Out32(control, 0x00000107);  // the card changed meanwhile
    e.support->SelectPciCard(card, true);
    EXPECT_EQ(e.m.pc->In32(control), 0x00000107u) << "a second select does nothing";
    e.support->SelectPciCard(card, false);
    EXPECT_EQ(e.m.pc->In32(control), 0x00000005u);
    EXPECT_FALSE(e.m.Card().WindowWritesReachChip());
}

// Bit 4 of configuration register 14h is the one that changes, E8000000h to E8000010h. The release
// that comes before any select checks that nothing is written back when nothing was saved.
TEST(SelectPciCard, ThreeDfxBitIsSetWhileSelectedAndRestoredAfter) {
    CardEngine e({CardAt(0, kDev, 0, 0x121A, 0x0003, 64, 0xBFB4, {Mem(0xE0000000), Mem(0xE8000000)})});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, false);
    EXPECT_EQ(e.pci.PciRead32(0, kDev, 0, 0x14), 0xE8000000u) << "not selected yet: nothing to restore";
    e.support->SelectPciCard(card, true);
    EXPECT_EQ(e.pci.PciRead32(0, kDev, 0, 0x14), 0xE8000010u);
    e.support->SelectPciCard(card, false);
    EXPECT_EQ(e.pci.PciRead32(0, kDev, 0, 0x14), 0xE8000000u);
    EXPECT_FALSE(e.support->CardRomState());
}

// The card offers only an I/O range, so there is no memory base to move the chip to and the mapped
// ROM address stays. Detection has to write its ID commands, which this window does not pass on,
// so it finds no chip.
TEST(SelectPciCard, AdaptecWithoutAMemoryRangeKeepsTheRomAddress) {
    CardEngine e({CardAt(0, kDev, 0, 0x9004, 0x6915, 128, 0xBFB5, {Io(0xD800)})});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    EXPECT_EQ(e.engine->Bus.ChipBase(), PhysAddr(kRomMapping));
    EXPECT_EQ(DetectChip(*e.engine), nullptr) << "the ROM window does not take writes";
}

// Releasing the card does not undo the route or forget the I/O base, so code that runs after a
// release must not assume that the bus is back on its earlier route.
TEST(SelectPciCard, RouteStaysAfterTheCardIsReleased) {
    CardEngine e({CardAt(0, kDev, 0, 0x1050, 0x0840, 128)});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    e.support->SelectPciCard(card, false);
    EXPECT_NE(dynamic_cast<PciRomRoute*>(&e.engine->Bus.Route()), nullptr);
    EXPECT_EQ(e.support->CardIoBase(), 0xD800);
}

TEST(PciRomRoute, PatternBReadsTheBootRomEvenWhenTheSerialRomWasSelected) {
    CardEngine e({CardAt(0, kDev, 0, 0x1050, 0x0840, 128)});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    // This is the precondition of the test: bit 11 of register 24h is still set after the select,
    // so the read below has to deal with it itself.
    ASSERT_NE(e.m.Card().Register32(0x24) & 0x800, 0u) << "a driver left the serial EEPROM selected";
    EXPECT_EQ(e.engine->Bus.ReadByte(ChipOffset(0x1234)), Pattern(0x2000)[0x1234]);
}

TEST(PciRomRoute, ACardWithoutAnIoRangeTimesOutOnceAndIsNotWaitedForAgain) {
    CardEngine e({CardAt(0, kDev, 0, 0x104A, 0x0981, 128, 0xBFB5, {})});
    const PciCardLocation card = e.Location();
    e.MapRom(card);
    e.support->SelectPciCard(card, true);
    EXPECT_EQ(e.support->CardIoBase(), kNoIoBase);
    auto* route = dynamic_cast<PciRomRoute*>(&e.engine->Bus.Route());
    ASSERT_NE(route, nullptr);

    std::ostringstream trace;
    // The trace starts before detection because the route counts timeouts from its first access,
    // and the sum below needs the polls of every one of them.
    e.m.pc->SetTrace(&trace);
    EXPECT_EQ(DetectChip(*e.engine), nullptr);
    e.engine->Bus.ReadBlock(ChipOffset(0), testing_support::kImage, 0x1000);
    e.m.pc->SetTrace(nullptr);

    // The register at FFFFh + A0h wraps to port 009Fh, which nobody answers.
    std::istringstream lines(trace.str());
    uint32_t polls = 0;
    // Only lines that begin with the port read are counted, so the same text further along a line
    // adds nothing.
    for (std::string line; std::getline(lines, line);) polls += line.rfind("IN32 009F", 0) == 0;
    const uint32_t waits = route->Timeouts();
    EXPECT_GT(waits, 0x1000u);
    // Each access reads the register once before its command, then polls.
    EXPECT_EQ(polls, PciRomRoute::kPollLimit + 2 * waits - 1) << "only the first wait polls to its bound";
    EXPECT_EQ(e.LogLinesContaining("PCI card ROM access: no answer from the controller at port 009F"), 1);
}

TEST(PciRomRoute, ReadBlockIssuesOneByteReadPerByte) {
    testing_support::RecordingMachine machine;
    HardwareAccess hardware(machine);
    MakerRegistry registry;
    FlashEngine engine(hardware, registry);
    // With the I/O base at D800h this pattern takes the chip address at D840h and gives the byte
    // at D844h, the two ports counted below.
    InstallPciRomRoute(engine, RomRegisters{RomPattern::F, 0}, Port(0xD800));
    machine.port_values[0xD844] = 0x5A;
    engine.Bus.ReadBlock(ChipOffset(0x10000), PhysAddr(0x20000), 0x10000);

    uint32_t address_writes = 0, data_reads = 0, stores = 0;
    uint32_t next = 0x10000;
    bool in_order = true;
    for (const testing_support::Access& a : machine.log) {
        if (a.kind == testing_support::Access::PortOut && a.address == 0xD840) {
            // The address must run from 10000h to 1FFFFh without a gap or a repeat. The &=
            // evaluates its right side even after a mismatch, so next keeps step with the writes.
            in_order &= a.value == next++;
            ++address_writes;
        }
        if (a.kind == testing_support::Access::PortIn && a.address == 0xD844) ++data_reads;
        if (a.kind == testing_support::Access::MemWrite) {
            ++stores;
            // The data port returns 5Ah for each read, so a store is checked for its value and for
            // landing inside the 64 KB target, not for its place in the sequence.
            in_order &= a.address >= 0x20000 && a.address < 0x30000 && a.value == 0x5A;
        }
    }
    EXPECT_EQ(address_writes, 0x10000u);
    EXPECT_EQ(data_reads, 0x10000u);
    EXPECT_EQ(stores, 0x10000u);
    EXPECT_TRUE(in_order);
    EXPECT_TRUE(engine.Bus.CompareBlock(ChipOffset(0), PhysAddr(0x20000), 0)) << "an empty compare is equal";
}

}  // namespace
}  // namespace romsmith
