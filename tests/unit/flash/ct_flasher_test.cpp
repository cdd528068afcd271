#include "flash/ct_flasher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/detection.h"
#include "flash/makers/makers.h"
#include "flash_pc.h"
#include "support/card_pc.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using testing_support::Access;
using testing_support::In;
using testing_support::Out;
using testing_support::RecordingMachine;

struct Recorded {
    Recorded() : hardware(machine), engine(hardware, registry, [this](std::string_view t) { log.emplace_back(t); }) {}

    std::vector<Access> Ports() const {
        std::vector<Access> ports;
        for (const Access& a : machine.log)
            if (a.kind == Access::PortIn || a.kind == Access::PortOut) ports.push_back(a);
        return ports;
    }
    // The pages written and the bytes read from the window after each.
    std::vector<std::pair<uint32_t, uint32_t>> PagesAndReads(uint32_t window) const {
        std::vector<std::pair<uint32_t, uint32_t>> pieces;
        for (const Access& a : machine.log) {
            if (a.kind == Access::PortOut) pieces.push_back({a.value, 0});
            // Reads elsewhere, such as the memory side of a compare, are not counted, nor are
            // window reads made before a page was selected.
            if (a.kind == Access::MemRead && a.address >= window && a.address < window + 0x800 && !pieces.empty())
                ++pieces.back().second;
        }
        return pieces;
    }

    // Members are built in the order declared: hardware refers to machine, and engine to hardware
    // and registry, so each must come after what it uses.
    RecordingMachine machine;
    HardwareAccess hardware;
    MakerRegistry registry;
    FlashEngine engine;
    std::vector<std::string> log;
};

TEST(DetectCtFlasher, AutodetectFindsTheCardAndItsJumperedWindow) {
    Recorded r;
    r.machine.port_values[0x300] = 0x98;
    CtFlasher ct(r.engine);
    ASSERT_TRUE(ct.DetectCtFlasher());
    EXPECT_EQ(ct.CtPort, 0x300);
    EXPECT_EQ(ct.CtWindow, PhysAddr(0xCC000));
    EXPECT_EQ(r.engine.Bus.ChipBase(), PhysAddr(0xCC000));
    EXPECT_NE(dynamic_cast<CtFlasherRoute*>(&r.engine.Bus.Route()), nullptr);
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"CTFlash: autodetecting...", "CTFlash: present at 0300, base 000CC000"}));

    std::vector<Access> expected;
    for (uint32_t p = 0x200; p < 0x300; p += 4) expected.push_back(In(p, 0xFF));
    for (const Access& a : {In(0x300, 0x98), Out(0x300, 0x00), In(0x300, 0x98), In(0x300, 0x98), In(0x300, 0x98)})
        expected.push_back(a);
    EXPECT_EQ(r.Ports(), expected) << "ports every 4 from 200h, page 0 written to a candidate";
}

// Port 300h would answer here, so the single read at 280h shows that a port set beforehand turns
// the search off.
TEST(DetectCtFlasher, AGivenPortThatDoesNotAnswerIsNotSearchedAround) {
    Recorded r;
    r.machine.port_values[0x300] = 0x98;
    CtFlasher ct(r.engine);
    ct.CtPort = 0x280;
    EXPECT_FALSE(ct.DetectCtFlasher());
    EXPECT_EQ(r.Ports(), (std::vector<Access>{In(0x280, 0xFF)}));
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(dynamic_cast<CtFlasherRoute*>(&r.engine.Bus.Route()), nullptr);
}

TEST(DetectCtFlasher, NoCardEndsTheSearchAtPort400h) {
    Recorded r;
    r.machine.port_values[0x304] = 0x81;  // bit 0 set: not the card's pattern
    CtFlasher ct(r.engine);
    EXPECT_FALSE(ct.DetectCtFlasher());
    // After a failed search CtPort holds the first port past the range, so only the return value
    // tells whether a card was found.
    EXPECT_EQ(ct.CtPort, 0x400);
    EXPECT_EQ(r.log, (std::vector<std::string>{"CTFlash: autodetecting..."}));
}

TEST(CtFlasherRoute, SmallChipsAreAddressedInTheUpperHalf) {
    Recorded r;
    CtFlasherRoute route(r.engine, Port(0x300), PhysAddr(0xCC000));
    r.machine.memory[0xCC000] = 0x12;
    EXPECT_EQ(route.ReadByte(ChipOffset(0)), 0x12);
    route.WriteByte(ChipOffset(0x5555), 0xAA);
    r.engine.LargeChip = true;
    route.ReadByte(ChipOffset(0));
    route.WriteByte(ChipOffset(0x7FFFF), 0x34);
    EXPECT_EQ(r.machine.log, (std::vector<Access>{Out(0x300, 0x80), testing_support::R(0xCC000, 0x12), Out(0x300, 0x8A),
                                                  testing_support::W(0xCC555, 0xAA), Out(0x300, 0x00),
                                                  testing_support::R(0xCC000, 0x12), Out(0x300, 0xFF),
                                                  testing_support::W(0xCC7FF, 0x34)}));
}

TEST(CtFlasherRoute, BlocksGoPageByPage) {
    Recorded r;
    CtFlasherRoute route(r.engine, Port(0x300), PhysAddr(0xCC000));
    route.ReadBlock(ChipOffset(0), PhysAddr(0x10000), 5000);
    EXPECT_EQ(r.PagesAndReads(0xCC000),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x80, 2048}, {0x81, 2048}, {0x82, 904}}));

    // A request that starts inside a page: each piece ends at its page's end.
    r.machine.log.clear();
    // Only 100h bytes are left in the first page from 700h, so the 200h bytes split into two equal
    // pieces.
    route.ReadBlock(ChipOffset(0x700), PhysAddr(0x10000), 0x200);
    EXPECT_EQ(r.PagesAndReads(0xCC000), (std::vector<std::pair<uint32_t, uint32_t>>{{0x80, 0x100}, {0x81, 0x100}}));
    EXPECT_EQ(r.machine.log[1], testing_support::R(0xCC700, 0xFF));
    EXPECT_EQ(r.machine.log.back().address, 0x10000u + 0x1FF);
}

TEST(CtFlasherRoute, CompareStopsAtTheFirstPieceThatDiffers) {
    Recorded r;
    CtFlasherRoute route(r.engine, Port(0x300), PhysAddr(0xCC000));
    // Offset 900h lies in the second of the four pages compared, so the last two must never be
    // selected.
    r.machine.memory[0x10000 + 0x900] = 0x00;  // the chip reads FFh
    EXPECT_FALSE(route.CompareBlock(ChipOffset(0), PhysAddr(0x10000), 0x2000));
    std::vector<uint32_t> pages;
    for (const Access& a : r.machine.log)
        if (a.kind == Access::PortOut) pages.push_back(a.value);
    EXPECT_EQ(pages, (std::vector<uint32_t>{0x80, 0x81}));
    EXPECT_TRUE(route.CompareBlock(ChipOffset(0x1000), PhysAddr(0x11000), 0x1000));
}

// The program on the emulated card, with a chip below 512 KB and one of 512 KB.
class CtFlasherOnTheCard : public ::testing::TestWithParam<uint16_t> {};

TEST_P(CtFlasherOnTheCard, ChipIsDetectedWrittenAndVerified) {
    testing_support::CardPc m({}, machine::CtFlashProfile{0x300, 0xD4000, GetParam(), {}});
    MakerRegistry registry;
    RegisterAllMakers(registry);
    FlashEngine engine(*m.hardware, registry);
    CtFlasher ct(engine);
    // This must come before DetectChip, whose cycles reach the chip only through the route and
    // base set here.
    ASSERT_TRUE(ct.DetectCtFlasher());
    EXPECT_EQ(ct.CtWindow, PhysAddr(0xD4000));
    const FlashChip* chip = DetectChip(engine);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(uint16_t(engine.Ids.MakerId << 8 | engine.Ids.DeviceId), GetParam());
    const uint32_t size = chip->SizeBytes();
    EXPECT_EQ(engine.LargeChip, size >= 0x80000);

    std::vector<uint8_t> backup(size);
    engine.Bus.ReadBlock(ChipOffset(0), testing_support::kImage, size);
    m.pc->ReadBlock(testing_support::kImage, backup);
    EXPECT_TRUE(backup == testing_support::Pattern(size));

    const std::vector<uint8_t> image = testing_support::RandomBytes(size, 9);
    m.pc->WriteBlock(testing_support::kImage, image);
    EXPECT_TRUE(testing_support::WriteWholeChip(engine, testing_support::kImage, testing_support::kScratch).empty());
    EXPECT_TRUE(engine.Bus.CompareBlock(ChipOffset(0), testing_support::kImage, size));
    // The cells are read straight from the model, since a paging mistake made alike in writing and
    // reading would pass the compare above.
    EXPECT_TRUE(testing_support::CardPc::Cells(m.ct_card->Chip()) == image);
}

// Each value holds the maker code in its high byte and the device code in its low byte: DAC1h is
// maker DAh, device C1h.
INSTANTIATE_TEST_SUITE_P(Chips, CtFlasherOnTheCard, ::testing::Values(0xDAC1, 0xBFB5, 0xBFB7, 0xDA46));

}  // namespace
}  // namespace romsmith
