/*
 * Plugs emulated PCI cards into a virtual PC and drives them with the configuration, memory and
 * port cycles a flashing program would issue. Most access tests wrap one path to the chip, be it
 * the ROM window, a memory range or a few registers, in read and write lambdas and hand them to
 * ReadId. A path that carries writes then yields the chip's ID, while one that loses them yields
 * plain array bytes, which are compared with Pattern. The closing tests call PlugCards directly
 * and expect a refusal whose message names the cause.
 */
#include "machine/pci_rom_card.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "machine/card_mapping.h"
#include "machine/ct_card.h"
#include "support/card_pc.h"

namespace romsmith::machine {
namespace {

using testing_support::CardAt;
using testing_support::CardPc;
using testing_support::Io;
using testing_support::Mem;
using testing_support::Pattern;

constexpr uint8_t kDev = 0x0B;
// Aligned far beyond the 128 KB ROMs mapped here, so an offset can simply be added and the low
// bits stay free for the enable bit.
constexpr uint32_t kRom = 0x80000000;

// Card at 00:0B.0 with its ROM mapped at 80000000h.
void MapRom(CardPc& m) {
    // Bit 1 is memory space. The OR keeps the I/O space bit the BIOS set, which a card whose write
    // gate sits in its I/O range still needs after this call.
    m.SetConfig(0, kDev, 0, 0x04, m.Config(0, kDev, 0, 0x04) | 0x02);
    // Bit 0 enables the ROM decoder; it has no effect until memory space is on as well.
    m.SetConfig(0, kDev, 0, 0x30, kRom | 1);
}

// The software-ID entry and the two ID bytes, by the given bus cycles.
std::pair<uint8_t, uint8_t> ReadId(const std::function<void(uint32_t, uint8_t)>& write,
                                   const std::function<uint8_t(uint32_t)>& read) {
    // The two unlock writes must come in this order before 90h is taken as the ID command. If the
    // path drops writes, the chip stays in array mode and the reads below return its contents.
    write(0x5555, 0xAA);
    write(0x2AAA, 0x55);
    write(0x5555, 0x90);
    // The braces fix the order of evaluation: offset 0, the maker, is read before offset 1, the
    // device.
    std::pair<uint8_t, uint8_t> id{read(0), read(1)};
    // F0h returns the chip to array reads, so a caller can probe again or read contents
    // afterwards.
    write(0x5555, 0xAA);
    write(0x2AAA, 0x55);
    write(0x5555, 0xF0);
    return id;
}

struct RomSizeCase {
    uint32_t rom_kb;
    // What the ROM register returns after all ones are written: the address bits above the ROM's
    // size, plus the enable bit. For 128 KB, 20000h, that is FFFE0000h | 1.
    uint32_t all_ones;
};

class RomRegisterTest : public ::testing::TestWithParam<RomSizeCase> {};

TEST_P(RomRegisterTest, ReadsBackTheAddressBitsItDecodes) {
    CardPc m({CardAt(0, kDev, 0, 0x8086, 0x1229, GetParam().rom_kb)});
    EXPECT_EQ(m.Config(0, kDev, 0, 0x30), 0u) << "the BIOS left the ROM off";
    m.SetConfig(0, kDev, 0, 0x30, 0xFFFFFFFF);
    EXPECT_EQ(m.Config(0, kDev, 0, 0x30), GetParam().all_ones);
    // Clearing the address bits again shows that they are writable, not merely stuck at one.
    m.SetConfig(0, kDev, 0, 0x30, 0x00000001);
    EXPECT_EQ(m.Config(0, kDev, 0, 0x30), 0x00000001u);
}

// 2 KB is the smallest size the register can express, since its address field starts at bit 11; 16
// MB leaves just the top eight address bits.
INSTANTIATE_TEST_SUITE_P(Sizes, RomRegisterTest,
                         ::testing::Values(RomSizeCase{2, 0xFFFFF801}, RomSizeCase{64, 0xFFFF0001},
                                           RomSizeCase{128, 0xFFFE0001}, RomSizeCase{16384, 0xFF000001}));

TEST(PciRomCard, TheRomDecodesWhileMemorySpaceAndItsEnableBitAreOn) {
    // The empty range list leaves the command register at zero, so both enables can be tried one
    // by one. The BFB4h chip holds 64 KB, half of the ROM's 128 KB.
    CardPc m({CardAt(0, kDev, 0, 0x8086, 0x1229, 128, 0xBFB4, {})});
    EXPECT_EQ(m.Config(0, kDev, 0, 0x04) & 0xFFFF, 0u) << "no ranges: no decoders on";
    m.SetConfig(0, kDev, 0, 0x30, kRom | 1);
    EXPECT_EQ(m.pc->Read8(PhysAddr(kRom)), 0xFF) << "memory space still off";
    m.SetConfig(0, kDev, 0, 0x04, 0x02);
    // One chip's worth of contents: offset 11234h wraps to 11234h - 10000h = 1234h.
    const std::vector<uint8_t> image = Pattern(0x10000);
    EXPECT_EQ(m.pc->Read8(PhysAddr(kRom + 0x1234)), image[0x1234]);
    EXPECT_EQ(m.pc->Read8(PhysAddr(kRom + 0x11234)), image[0x1234]) << "a 64 KB chip repeats in a 128 KB ROM";
    m.SetConfig(0, kDev, 0, 0x30, kRom);
    EXPECT_EQ(m.pc->Read8(PhysAddr(kRom)), 0xFF) << "enable bit off";
    EXPECT_FALSE(m.Card().RomWindow());
}

// Two devices answering the same cycles: a ROM decoded over the memory
// below 1 MB or over the boot flash below 4 GB.
TEST(PciRomCard, ARomDecodedOverTheSystemsOwnMemoryIsAFault) {
    struct Case {
        // Written as is to register 30h; the 128 KB ROM keeps bits 31-17 and the enable bit.
        uint32_t rom_register;
        const char* fault;  // empty: none
    };
    // The ranges probe the edges: 000E0000h + 20000h ends exactly at 1 MB, and FEFE0000h + 20000h
    // ends exactly at FF000000h, where the next case already collides with the boot flash.
    const Case cases[] = {
        {0xFFFFFFFF, "at FFFE0000-FFFFFFFF, over the boot flash"},
        {0x00000001, "at 00000000-0001FFFF, over the memory below 1 MB"},
        {0x000E0001, "over the memory below 1 MB"},
        {0xFF000001, "over the boot flash"},
        {0xFEFE0001, ""},
        {kRom | 1, ""},
        {0xFFFFFFFE, ""},  // the enable bit clear: nothing decoded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.rom_register);
        // The memory range makes the BIOS turn memory space on, so the ROM register write alone
        // starts the decoding. A new machine for each case keeps an earlier overlap out of the
        // count.
        CardPc m({CardAt(0, kDev, 0, 0x8086, 0x1229, 128, 0xBFB4, {Mem(0xE0001000)})});
        const uint64_t before = m.pc->Faults().count;
        m.SetConfig(0, kDev, 0, 0x30, c.rom_register);
        // Compared with the count before the write, so the overlap must be reported exactly once.
        EXPECT_EQ(m.pc->Faults().count, before + (*c.fault ? 1 : 0));
        if (*c.fault) {
            // The message has to give both the place of the overlap and the card's vendor and
            // device, so the user can tell which card collided.
            EXPECT_NE(m.pc->Faults().last.find(c.fault), std::string::npos) << m.pc->Faults().last;
            EXPECT_NE(m.pc->Faults().last.find("8086:1229"), std::string::npos) << m.pc->Faults().last;
        }
    }
}

TEST(PciRomCard, BaseRegistersAndCommandAsTheBiosLeftThem) {
    CardPc m({CardAt(0, kDev, 0, 0x10EC, 0x8139, 128, 0xBFB5, {Io(0xD800), Mem(0xE0001000)})});
    // Bit 0 of a base register marks an I/O range, hence D801h for a base of D800h; a memory range
    // reads back without it.
    EXPECT_EQ(m.Config(0, kDev, 0, 0x10), 0x0000D801u);
    EXPECT_EQ(m.Config(0, kDev, 0, 0x14), 0xE0001000u);
    // Bit 0 is I/O space and bit 1 memory space: one range of each kind turns both on.
    EXPECT_EQ(m.Config(0, kDev, 0, 0x04) & 0xFFFF, 0x0003u);
    EXPECT_EQ(m.Config(0, kDev, 0, 0x00), 0x813910ECu);
    m.SetConfig(0, kDev, 0, 0x04, 0x0002);
    EXPECT_FALSE(m.Card().IoRange()) << "I/O space off: the registers are not decoded";
    // A port nobody decodes reads as all ones.
    EXPECT_EQ(m.pc->In32(Port(0xD8D4)), 0xFFFFFFFFu);
}

// What becomes of memory writes into the ROM window. Reads work in each case, which is why lost
// writes show up as array bytes.
enum class WindowWrites { Always, WhenOpened, Never };

struct GateCase {
    const char* name;
    uint16_t vendor, device;
    std::vector<BarProfile> bars;
    WindowWrites writes;
    // Opens the card's write path (WhenOpened).
    std::function<void(CardPc&)> open = nullptr;
};

class WindowWriteTest : public ::testing::TestWithParam<GateCase> {};

// The chip's answer to the ID sequence tells whether the writes arrived: BFh B5h if they did, the
// first two bytes of the array if not.
TEST_P(WindowWriteTest, WritesThroughTheRomWindowReachTheChipOnlyWhereTheCardLetsThem) {
    const GateCase& c = GetParam();
    CardPc m({CardAt(0, kDev, 0, c.vendor, c.device, 128, 0xBFB5, c.bars)});
    MapRom(m);
    auto write = [&](uint32_t o, uint8_t v) { m.pc->Write8(PhysAddr(kRom + o), v); };
    auto read = [&](uint32_t o) { return m.pc->Read8(PhysAddr(kRom + o)); };
    const std::vector<uint8_t> image = Pattern(2);
    const auto array = std::make_pair(image[0], image[1]);
    const auto id = std::make_pair(uint8_t(0xBF), uint8_t(0xB5));
    switch (c.writes) {
        case WindowWrites::Always: EXPECT_EQ(ReadId(write, read), id); break;
        case WindowWrites::WhenOpened:
            // Probing before opening matters: a card that let writes through from the start would
            // otherwise pass. The lost writes also leave the chip in array mode for the second
            // probe.
            EXPECT_EQ(ReadId(write, read), array) << "closed: writes are lost";
            c.open(m);
            EXPECT_EQ(ReadId(write, read), id);
            break;
        case WindowWrites::Never: EXPECT_EQ(ReadId(write, read), array); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, WindowWriteTest,
    ::testing::Values(GateCase{"plain", 0x8086, 0x1229, {}, WindowWrites::Always},
                      GateCase{"realtek_8168", 0x10EC, 0x8168, {Io(0xD800)}, WindowWrites::Always},
                      GateCase{"smsc",
                               0x10B8,
                               0x0006,
                               {Io(0xD800)},
                               WindowWrites::WhenOpened,
                               [](CardPc& m) { m.pc->Out32(Port(0xD810), m.pc->In32(Port(0xD810)) | 0x100); }},
                      GateCase{"banshee",
                               0x121A,
                               0x0003,
                               {Mem(0xE0000000), Mem(0xE8000000), Io(0xD800)},
                               WindowWrites::WhenOpened,
                               [](CardPc& m) {
                                   // The gate is bit 4 of the second base register, so the value
                                   // is read and ORed to keep the range where the BIOS put it.
                                   m.SetConfig(0, kDev, 0, 0x14, m.Config(0, kDev, 0, 0x14) | 0x10);
                                   // Both the base and the gate bit must survive the write; a bit
                                   // masked off as part of the range's size would leave the gate
                                   // closed.
                                   EXPECT_EQ(m.Config(0, kDev, 0, 0x14), 0xE8000010u);
                               }},
                      GateCase{"pattern_a", 0x104A, 0x0981, {Io(0xD800)}, WindowWrites::Never},
                      GateCase{"via", 0x1106, 0x3106, {Io(0xD800)}, WindowWrites::Never},
                      GateCase{"adaptec", 0x9004, 0x6915, {Mem(0xE0000000)}, WindowWrites::Never}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The counterpart of this card's Never case above: the ROM stays unmapped here, and the memory
// range carries reads and writes alike.
TEST(PciRomCard, AdaptecChipIsReadAndWrittenThroughItsMemoryRange) {
    CardPc m({CardAt(0, kDev, 0, 0x9004, 0x6915, 128, 0xBFB5, {Mem(0xE0000000)})});
    ASSERT_TRUE(m.Card().MemoryRange());
    auto write = [&](uint32_t o, uint8_t v) { m.pc->Write8(PhysAddr(0xE0000000 + o), v); };
    auto read = [&](uint32_t o) { return m.pc->Read8(PhysAddr(0xE0000000 + o)); };
    EXPECT_EQ(ReadId(write, read), std::make_pair(uint8_t(0xBF), uint8_t(0xB5)));
    // The last byte of the 128 KB shows that the range spans the whole chip, and that the ID mode
    // was left.
    EXPECT_EQ(read(0x1FFFF), Pattern(0x20000)[0x1FFFF]);
}

// Pattern A: one doubleword, busy bits that clear after kBusyReads polls.
TEST(PciRomCard, PatternAReadIsBusyForSomePollsThenShowsTheByte) {
    CardPc m({CardAt(0, kDev, 0, 0x1317, 0x1985, 128)});
    const Port r(0xD8A0);
    EXPECT_EQ(m.pc->In32(r), 0x30000000u) << "settings bits as the driver left them";
    // Bits 31-28 are settings, bit 27 starts a read and reads as busy, the address begins at bit 8
    // and the data is the low byte.
    m.pc->Out32(r, 0x30000000u | 0x1234u << 8 | 0x08000000u);
    EXPECT_EQ(m.pc->In32(r), 0x30000000u | 0x1234u << 8 | 0x08000000u) << "busy, no data yet";
    // If this were taken, the final value would show address 0001h instead of 1234h.
    m.pc->Out32(r, 0x30000000u | 0x0001u << 8 | 0x08000000u);  // ignored: still busy
    // Starts at 1 because the check above already used up the first busy poll.
    for (unsigned i = 1; i < PciRomCard::kBusyReads; ++i) EXPECT_NE(m.pc->In32(r) & 0x08000000u, 0u) << i;
    const uint32_t done = m.pc->In32(r);
    EXPECT_EQ(done, 0x30000000u | 0x1234u << 8 | Pattern(0x2000)[0x1234]);
}

TEST(PciRomCard, PatternAWriteReachesTheChipAtItsAddress) {
    CardPc m({CardAt(0, kDev, 0, 0x104A, 0x2774, 128)});
    const Port r(0xD8A0);
    // Returns how many reads found the bit set; the read that finds it clear is not counted.
    auto wait = [&](uint32_t bit) {
        int polls = 0;
        while (m.pc->In32(r) & bit) ++polls;
        return polls;
    };
    // Bit 26 starts a write. AAh to 5555h goes out as 045555AAh.
    auto write = [&](uint32_t o, uint8_t v) {
        m.pc->Out32(r, o << 8 | v | 0x04000000u);
        EXPECT_EQ(wait(0x04000000u), int(PciRomCard::kBusyReads));
    };
    auto read = [&](uint32_t o) {
        m.pc->Out32(r, o << 8 | 0x08000000u);
        wait(0x08000000u);
        return uint8_t(m.pc->In32(r));
    };
    EXPECT_EQ(ReadId(write, read), std::make_pair(uint8_t(0xBF), uint8_t(0xB5)));
}

TEST(PciRomCard, PatternBReachesTheBootRomOnlyWithTheSerialRomDeselected) {
    CardPc m({CardAt(0, kDev, 0, 0x1050, 0x0840, 128)});
    const Port control(0xD824), address(0xD828);
    EXPECT_EQ(m.pc->In32(control), 0x00000800u) << "starts with the serial EEPROM selected";
    // The address must be in place first, since the control write starts the cycle. Passing 800h
    // as extra keeps the serial EEPROM selected.
    auto read = [&](uint32_t o, uint32_t extra) {
        m.pc->Out32(address, o);
        m.pc->Out32(control, 0x4000u | extra);
        int polls = 0;
        uint32_t c;
        while ((c = m.pc->In32(control)) & 0x4000u) ++polls;
        EXPECT_EQ(polls, int(PciRomCard::kBusyReads));
        return uint8_t(c);
    };
    EXPECT_EQ(read(0x10, 0x800), 0xFF);
    EXPECT_EQ(read(0x10, 0), Pattern(0x20)[0x10]);
    auto write = [&](uint32_t o, uint8_t v) {
        m.pc->Out32(address, o);
        // Bit 13 starts a write with the data in the low byte; leaving 800h out deselects the
        // serial EEPROM.
        m.pc->Out32(control, 0x2000u | v);
        while (m.pc->In32(control) & 0x2000u) {
        }
    };
    EXPECT_EQ(ReadId(write, [&](uint32_t o) { return read(o, 0); }), std::make_pair(uint8_t(0xBF), uint8_t(0xB5)));
}

TEST(PciRomCard, PatternDStrobesFollowTheRegisterBits) {
    for (auto [device, reg] : {std::pair<uint16_t, uint16_t>{0x8139, 0xD4}, {0x8169, 0x30}}) {
        CardPc m({CardAt(0, kDev, 0, 0x10EC, device, 128)});
        const Port r(uint16_t(0xD800 + reg));
        // Bit 20 is the software access bit: 000A0000h lacks it, and the read below is the same
        // value with it set.
        m.pc->Out32(r, 0x1234 | 0x000A0000);  // software access off
        EXPECT_EQ(m.pc->In32(r) >> 24, 0u) << "the chip drives nothing without software access";
        auto read = [&](uint32_t o) {
            m.pc->Out32(r, o | 0x001A0000);
            return uint8_t(m.pc->In32(r) >> 24);
        };
        // Compared with a read, bit 18 is set in place of bit 19, and the data travels in bits
        // 31-24: AAh to 5555h is AA165555h. There is no busy bit to wait for.
        auto write = [&](uint32_t o, uint8_t v) { m.pc->Out32(r, o | 0x00160000 | uint32_t(v) << 24); };
        EXPECT_EQ(read(0x1234), Pattern(0x2000)[0x1234]) << std::hex << device;
        EXPECT_EQ(ReadId(write, read), std::make_pair(uint8_t(0xBF), uint8_t(0xB5))) << std::hex << device;
    }
}

TEST(PciRomCard, PatternECommandBitSevenReadsSetWhenDone) {
    CardPc m({CardAt(0, kDev, 0, 0x1106, 0x3065, 64, 0xBFB4)});
    EXPECT_EQ(m.pc->In8(Port(0xD890)), 0x80);
    // The sense is the reverse of patterns A and B: bit 7 clear means busy.
    auto wait = [&] {
        int polls = 0;
        while (!(m.pc->In8(Port(0xD890)) & 0x80)) ++polls;
        return polls;
    };
    // Address first, then command 01h; the byte appears in the next register once the command is
    // done.
    auto read = [&](uint32_t o) {
        m.pc->Out16(Port(0xD88C), uint16_t(o));
        m.pc->Out8(Port(0xD890), 0x01);
        EXPECT_EQ(wait(), int(PciRomCard::kBusyReads));
        return m.pc->In8(Port(0xD891));
    };
    auto write = [&](uint32_t o, uint8_t v) {
        m.pc->Out16(Port(0xD88C), uint16_t(o));
        m.pc->Out8(Port(0xD88F), v);
        // Command 02h takes the address and data already set, so it must come last.
        m.pc->Out8(Port(0xD890), 0x02);
        wait();
    };
    // FFFFh is the end of the 64 KB chip and the highest address the 16-bit register can hold.
    EXPECT_EQ(read(0xFFFF), Pattern(0x10000)[0xFFFF]);
    EXPECT_EQ(ReadId(write, read), std::make_pair(uint8_t(0xBF), uint8_t(0xB4)));
}

TEST(PciRomCard, PatternsCAndFAreAnAddressAndADataByte) {
    for (auto [vendor, device, address, data] :
         {std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>{0x10B7, 0x9001, 0x04, 0x08},
          {0x13F0, 0x0201, 0x40, 0x44}}) {
        CardPc m({CardAt(0, kDev, 0, vendor, device, 128)});
        const Port a(uint16_t(0xD800 + address)), d(uint16_t(0xD800 + data));
        // Each access sets the address anew, in 32 bits because 1FFFFh does not fit in 16.
        auto read = [&](uint32_t o) {
            m.pc->Out32(a, o);
            return m.pc->In8(d);
        };
        auto write = [&](uint32_t o, uint8_t v) {
            m.pc->Out32(a, o);
            m.pc->Out8(d, v);
        };
        EXPECT_EQ(read(0x1FFFF), Pattern(0x20000)[0x1FFFF]) << std::hex << vendor;
        EXPECT_EQ(ReadId(write, read), std::make_pair(uint8_t(0xBF), uint8_t(0xB5))) << std::hex << vendor;
    }
}

TEST(PciRomCard, CardsOfAMultiFunctionDeviceShowItInTheHeader) {
    CardPc m({CardAt(1, 2, 0, 0x8086, 0x1229, 32), CardAt(1, 2, 3, 0x8086, 0x1229, 64)});
    // Bit 23 of this doubleword is bit 7 of the header type byte at 0Eh, the multi-function flag;
    // function 3 must show it as well as function 0.
    EXPECT_NE(m.Config(1, 2, 0, 0x0C) & 0x00800000u, 0u);
    EXPECT_NE(m.Config(1, 2, 3, 0x0C) & 0x00800000u, 0u);
    m.SetConfig(1, 2, 3, 0x30, 0xFFFFFFFF);
    EXPECT_EQ(m.Config(1, 2, 3, 0x30), 0xFFFF0001u) << "a card on bus 1 answers its own cycles";
    // Sizing function 3 must not touch the ROM register of its neighbour.
    EXPECT_EQ(m.Config(1, 2, 0, 0x30), 0u);
}

TEST(CardMapping, RefusesAnExpansionRomOnAChipsetFunction) {
    Profile profile;
    PciFunctionProfile bridge = CardAt(0, 7, 0, 0x8086, 0x7110, 64);
    // 060100h is the class of an ISA bridge, here given a 64 KB ROM that must be refused.
    bridge.class_code = 0x060100;
    profile.pci.push_back(bridge);
    auto pc = testing::MakePc(profile);
    PciBus bus;
    Result<PluggedCards> plugged = PlugCards(*pc, bus);
    ASSERT_FALSE(plugged.ok());
    // The index and field name lead the user to the offending profile entry.
    EXPECT_NE(plugged.message().find("pci[0].rom_kb"), std::string::npos) << plugged.message();
}

TEST(CardMapping, RefusesAContentsFileOfTheWrongSizeAndKeepsIt) {
    testing::ScratchFolder folder;
    Profile profile;
    PciFunctionProfile card = CardAt(0, kDev, 0, 0x10EC, 0x8139, 128);  // 128 KB chip
    card.rom_contents = folder / "rom.bin";
    // The temporary stream closes the file at the end of this statement, so all 1000 bytes are on
    // disk before PlugCards looks at it.
    std::ofstream(card.rom_contents, std::ios::binary) << std::string(1000, 'x');
    profile.pci.push_back(card);
    auto pc = testing::MakePc(profile);
    PciBus bus;
    Result<PluggedCards> plugged = PlugCards(*pc, bus);
    ASSERT_FALSE(plugged.ok());
    EXPECT_NE(plugged.message().find("rom.bin"), std::string::npos) << plugged.message();
    // A refused file must be neither padded to 128 KB nor overwritten.
    EXPECT_EQ(std::filesystem::file_size(card.rom_contents), 1000u);
}

TEST(CardMapping, RefusesAChipTooLargeForTheCtFlasher) {
    Profile profile;
    // No PCI card is in the profile, so the refusal can come from this entry alone.
    profile.ctflash = CtFlashProfile{0x300, 0xCC000, 0x202D, {}};  // M50FW080, 1 MB
    auto pc = testing::MakePc(profile);
    PciBus bus;
    Result<PluggedCards> plugged = PlugCards(*pc, bus);
    ASSERT_FALSE(plugged.ok());
    EXPECT_NE(plugged.message().find("512 KB"), std::string::npos) << plugged.message();
}

}  // namespace
}  // namespace romsmith::machine
