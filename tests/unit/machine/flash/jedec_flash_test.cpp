/*
 * Drives JEDEC-command flash models with raw bus cycles and checks what reads return: ID codes,
 * status bits while an operation runs, or array data. Program and erase run on the harness's
 * virtual clock, so a read before Wait sees DQ7, DQ6, DQ5 and DQ3, and one after enough waiting
 * sees the cells. A chip built without contents reads FFh, and Pattern gives known data where a
 * changed byte must stand out. Faults such as stuck bits, failing cells, write protection or a
 * power cut go in through FlashFaults when the chip is built.
 */
#include "machine/flash/jedec_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

// The high byte of id is the code expected at offset 0 and the low byte the one at offset 1, so
// BFB6h reads BFh, then B6h. six_cycle tells whether the 80h/60h sequence opens ID mode as well.
struct IdCase {
    uint16_t id;
    bool six_cycle;
};

class JedecIdTest : public ::testing::TestWithParam<IdCase> {};

// The array bytes are read before the first command because ID mode hides them. Pattern gives 00h
// at offset 0 and 07h at offset 1, which none of the listed codes match, so a chip stuck in ID
// mode cannot pass for one back in the array.
TEST_P(JedecIdTest, ThreeCycleEntryShowsCodesAndExitReturnsToArray) {
    const IdCase c = GetParam();
    ChipHarness chip(c.id, {}, Pattern(0x100000));
    const uint8_t a0 = chip.R(0), a1 = chip.R(1);
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), c.id >> 8);
    EXPECT_EQ(chip.R(1), c.id & 0xFF);
    chip.ExitIdMode();
    EXPECT_EQ(chip.R(0), a0);
    EXPECT_EQ(chip.R(1), a1);
    chip.Cmd(0x90);
    chip.W(0x1234, 0xF0);  // a lone F0h also leaves ID mode
    EXPECT_EQ(chip.R(0), a0);
}

// A part without the six-cycle entry must drop the whole sequence and go on showing the array, so
// the expected byte is then the one read beforehand.
TEST_P(JedecIdTest, SixCycleEntryOnlyWhereThePartHasIt) {
    const IdCase c = GetParam();
    ChipHarness chip(c.id, {}, Pattern(0x100000));
    const uint8_t a0 = chip.R(0);
    chip.Setup(0x5555, 0x60);
    EXPECT_EQ(chip.R(0), c.six_cycle ? uint8_t(c.id >> 8) : a0);
}

// The name generator has to pick the id out of the struct, since gtest needs a unique name of
// letters, digits and underscores for each instance; BFB6h becomes id_49078.
INSTANTIATE_TEST_SUITE_P(Parts, JedecIdTest,
                         ::testing::Values(IdCase{0xBFB6, true},   // SST 39SF020A
                                           IdCase{0x01A4, false},  // Am29F040
                                           IdCase{0xDA0B, true},   // W49F002U
                                           IdCase{0x1F13, false},  // AT49F040 (bulk erase)
                                           IdCase{0x2024, false},  // M29F512B (bulk erase)
                                           IdCase{0xBF60, true}),  // 49LF004A hub
                         [](const auto& instance) { return "id_" + std::to_string(instance.param.id); });

TEST(JedecFlash, ByteProgramPollsThenReadsTheByte) {
    ChipHarness chip(0xBFB6);
    chip.Cmd(0xA0);
    chip.W(0x1000, 0x35);
    // Two reads are needed because DQ6 shows progress only by differing from one read to the next.
    // 35h has bit 7 clear, so DQ7 reads 1 until the byte is done.
    const uint8_t s1 = chip.R(0x1000), s2 = chip.R(0x1000);
    EXPECT_EQ(s1 & 0x80, 0x80) << "DQ7 is the complement of bit 7 of 35h";
    EXPECT_NE(s1 & 0x40, s2 & 0x40) << "DQ6 toggles";
    EXPECT_EQ(s1 & 0x20, 0);
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x1000), 0x35);
    EXPECT_EQ(chip.R(0x1000), 0x35);
}

// Programming can only clear bits: F0h followed by 3Ch leaves F0h & 3Ch = 30h. Bits 2 and 3 would
// have to rise from 0 to 1, so the operation can't finish, and the chip stays in status until a
// reset.
TEST(JedecFlash, ProgrammingAndsAndABitThatCannotRiseTimesOutWithDq5) {
    ChipHarness chip(0xBFB6);
    chip.Cmd(0xA0);
    chip.W(0x10, 0xF0);
    chip.Wait(20);
    chip.Cmd(0xA0);
    chip.W(0x10, 0x3C);
    chip.Wait(20);
    // The cell already holds 30h, which has bit 5 set, so a 0 here also shows that the read
    // returns status and not the array.
    EXPECT_EQ(chip.R(0x10) & 0x20, 0) << "not yet past the time limit";
    chip.Wait(500);
    const uint8_t s = chip.R(0x10);
    EXPECT_EQ(s & 0xA0, 0xA0) << "DQ5 set, DQ7 still the complement of 3Ch's bit 7";
    chip.Cmd(0xA0);  // ignored: only a reset gets through
    EXPECT_EQ(chip.R(0x10) & 0x20, 0x20);
    chip.W(0, 0xF0);
    EXPECT_EQ(chip.R(0x10), 0x30);
}

TEST(JedecFlash, SectorEraseClearsOneSectorWithDq3AfterTheWindow) {
    ChipHarness chip(0xBFB6, {}, std::vector<uint8_t>(0x40000, 0x00));
    // The sector is picked by any address inside it: 2345h selects the 4 KB from 2000h to 2FFFh.
    // The bytes on both sides, 1FFFh and 3000h, are checked at the end to show that the erase
    // stayed within it.
    chip.Setup(0x2345, 0x30);
    EXPECT_EQ(chip.R(0x2000) & 0x88, 0x00) << "DQ7 0 while erasing, DQ3 0 inside the window";
    chip.Wait(60);
    EXPECT_EQ(chip.R(0x2000) & 0x08, 0x08);
    // WaitToggle counts from this call, so the erase has to go on for more than 20 ms after the 60
    // us already waited.
    EXPECT_GT(chip.WaitToggle(0x2000, 100'000, 1000), 20'000);
    EXPECT_EQ(chip.R(0x1FFF), 0x00);
    EXPECT_EQ(chip.R(0x2000), 0xFF);
    EXPECT_EQ(chip.R(0x2FFF), 0xFF);
    EXPECT_EQ(chip.R(0x3000), 0x00);
}

TEST(JedecFlash, EraseUnitsFollowTheLayoutAndWinbondPagesUse50h) {
    // The address lies inside the unit to be erased, start is the unit's first byte and end the
    // first byte after it. With W39L020 the same address 5432h clears 5000h-5FFFh under 50h but
    // 0-FFFFh under 30h, so the command chooses the unit size.
    struct Case {
        uint16_t id;
        uint8_t command;
        uint32_t address, start, end;
    };
    const Case cases[] = {
        {0x01B0, 0x30, 0x3A123, 0x3A000, 0x3C000},  // Am29F002T: 8 KB block below the 16 KB top
        {0x01B0, 0x30, 0x3C000, 0x3C000, 0x40000}, {0xDAB5, 0x50, 0x5432, 0x5000, 0x6000},  // W39L020: 4 KB page
        {0xDAB5, 0x30, 0x5432, 0x0000, 0x10000},                                            // and its 64 KB sector
        {0xDA3D, 0x30, 0x5432, 0x0000, 0x10000},    // W39V040A: only 64 KB sectors
        {0xBF60, 0x50, 0x23456, 0x20000, 0x30000},  // 49LF004A: 64 KB block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ChipHarness chip(c.id, {}, std::vector<uint8_t>(0x80000, 0x00));
        // This hub's blocks start write-locked, and the erase would be ignored unless the register
        // of the block at 20000h were opened first.
        if (c.id == 0xBF60) chip.Model().LockPlane(0).Write(0x20002, 0x00);
        chip.Setup(c.address, c.command);
        chip.Wait(300'000);
        // The byte before the unit must keep its 00h. A unit starting at 0 has no such byte, so
        // its own first byte is read instead and must be FFh.
        EXPECT_EQ(chip.R(c.start - (c.start ? 1 : 0)), c.start ? 0x00 : 0xFF);
        EXPECT_EQ(chip.R(c.start), 0xFF);
        EXPECT_EQ(chip.R(c.end - 1), 0xFF);
        // A unit that ends at the top of the chip, such as 3C000h-3FFFFh, has no byte after it to
        // check.
        if (c.end < chip.Model().Size()) {
            EXPECT_EQ(chip.R(c.end), 0x00);
        }
    }
}

TEST(JedecFlash, ChipEraseSetsDq3AtOnceAndEndsWithDq7) {
    ChipHarness chip(0x2024, {}, std::vector<uint8_t>(0x10000, 0x12));
    chip.Setup(0x5555, 0x10);
    // The mask A8h takes DQ7, DQ5 and DQ3 together. The old contents 12h would give 00h under it,
    // so 08h can come only from the status.
    EXPECT_EQ(chip.R(0) & 0xA8, 0x08);
    chip.Wait(1'000'000);
    EXPECT_EQ(chip.R(0), 0xFF);
    EXPECT_EQ(chip.R(0xFFFF), 0xFF);
}

// Four ways to spoil a sequence run one after another on the same chip, so each also relies on the
// one before having left it in read-array mode.
TEST(JedecFlash, BrokenSequencesFallBackToReadArray) {
    ChipHarness chip(0xBFB6, {}, Pattern(0x40000));
    const std::vector<uint8_t> before = Pattern(0x40000);
    chip.W(0x5555, 0xAA);
    chip.W(0x1234, 0x55);  // wrong address for the second cycle
    chip.W(0x5555, 0xA0);
    // Had the A0h been accepted, this would program 00h over the 01h that Pattern puts at 100h.
    chip.W(0x100, 0x00);
    chip.Wait(50);
    EXPECT_EQ(chip.R(0x100), before[0x100]);
    chip.Cmd(0x90);
    chip.W(0x3000, 0x77);  // not a command in ID mode
    EXPECT_EQ(chip.R(0), before[0]);
    chip.Cmd(0x80);
    chip.W(0x5555, 0xAA);
    chip.W(0x2AAA, 0x55);
    chip.W(0x5555, 0x99);  // no such set-up command
    EXPECT_EQ(chip.R(0x5555), before[0x5555]);
    chip.W(0x5555, 0xAA);
    chip.W(0x5555, 0xF0);  // a reset after the first unlock cycle starts over
    // The F0h has discarded the first unlock cycle, so this 55h has no AAh before it and the 90h
    // that follows opens nothing.
    chip.W(0x2AAA, 0x55);
    chip.W(0x5555, 0x90);
    EXPECT_EQ(chip.R(0), before[0]);
}

TEST(JedecFlash, CommandCyclesDecodeOnlyThePartsAddressLines) {
    // A29040B looks at A0-A10, so 555h/2AAh unlock it; SST parts decode A0-A14.
    ChipHarness amic(0x3786), sst(0xBFB6);
    for (ChipHarness* chip : {&amic, &sst}) {
        // Seen through A0-A10, 5555h and 2AAAh are 555h and 2AAh, so the first part takes the
        // short addresses. With A0-A14 decoded 555h and 5555h differ, and the SST part stays in
        // the array.
        chip->W(0x555, 0xAA);
        chip->W(0x2AA, 0x55);
        chip->W(0x555, 0x90);
    }
    EXPECT_EQ(amic.R(0), 0x37);
    EXPECT_EQ(sst.R(0), 0xFF);
    // A x16 part in byte mode takes its unlock cycles at AAAh and 555h, and
    // not at 5555h and 2AAAh.
    ChipHarness byte_mode(0x0423);  // MBM29F400TC
    byte_mode.Cmd(0x90);
    EXPECT_EQ(byte_mode.R(0), 0xFF);
    byte_mode.W(0xAAA, 0xAA);
    byte_mode.W(0x555, 0x55);
    byte_mode.W(0xAAA, 0x90);
    EXPECT_EQ(byte_mode.R(0), 0x04);
}

TEST(JedecFlash, ASmallChipAnswersThroughEveryWindowAtTheTop) {
    // A 256 KB chip decodes A0-A17; the detection windows of 32 KB to 1 MB
    // below 4 GB all alias onto it.
    dos_runtime::VirtualClock clock;
    auto chip = MakeFlashModel(0xBFB6, Pattern(0x40000), {}, clock);
    const uint32_t map_base = 0xFFF00000;  // the machine maps 1 MB
    for (uint32_t window : {0x8000u, 0x10000u, 0x40000u, 0x100000u}) {
        // The model takes offsets from the start of the mapping. For the 32 KB window the base is
        // F8000h, and base + 5555h = FD555h, whose low 15 bits are 5555h again, so the command
        // cycle is still recognised.
        const uint32_t base = uint32_t(0x100000000ull - window) - map_base;
        chip->Write(base + 0x5555, 0xAA);
        chip->Write(base + 0x2AAA, 0x55);
        chip->Write(base + 0x5555, 0x90);
        EXPECT_EQ(chip->Read(base), 0xBF) << window;
        EXPECT_EQ(chip->Read(base + 1), 0xB6) << window;
        // ID mode has to be left before the next window is tried, or its codes would show there
        // without that window's own command having worked.
        chip->Write(base, 0xF0);
    }
    // FFFC5555h reaches chip offset 5555h, FFFF8000h chip offset 38000h.
    EXPECT_EQ(chip->Read(0xFFFF8000 - map_base), Pattern(0x40000)[0x38000]);
}

TEST(JedecFlash, BlockReadsMatchSingleReadsAcrossTheSpan) {
    FlashFaults f;
    f.stuck_zero_bits = {{0x3FFFF, 0x81}, {0x10, 0xFF}};
    ChipHarness chip(0xBFB6, f, Pattern(0x40000));
    std::vector<uint8_t> block(0x80000);
    // The block starts in the middle of the 256 KB chip and is twice its size, so it runs over the
    // chip's end and comes round to offset 0 again.
    chip.Model().ReadBlock(0x20000, block);
    // The odd stride of 511 bytes moves the samples through different positions of a 256-byte row
    // while keeping the loop short.
    for (uint32_t i = 0; i < block.size(); i += 0x1FF) {
        ASSERT_EQ(block[i], chip.Model().Read(0x20000 + i)) << i;
    }
    // Pattern holds F8h at 3FFFFh; with bits 0 and 7 stuck at zero it reads F8h & 7Eh = 78h.
    EXPECT_EQ(block[0x1FFFF], Pattern(0x40000)[0x3FFFF] & 0x7E);
    EXPECT_EQ(block[0x20010], 0x00);
    EXPECT_EQ(chip.Model().Contents()[0x10], Pattern(0x40000)[0x10]) << "the cells keep their charge";
}

// A block compare answers as comparing with what a block read returns
// would: stuck bits read as 0, a range past the span's end wraps, and in
// the ID mode the chip answers with its codes; one bit off anywhere is a
// difference.
TEST(JedecFlash, BlockComparesAgreeWithBlockReads) {
    FlashFaults f;
    // 10h is listed twice on purpose of the check: both masks apply to one byte. At 11h the
    // pattern's 77h reads 37h with bit 6 stuck.
    f.stuck_zero_bits = {{0x3FFFF, 0x81}, {0x10, 0xFF}, {0x10, 0x01}, {0x11, 0x40}};
    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t length;
        bool id_mode;
    };
    const Case cases[] = {
        {"the whole chip", 0, 0x40000, false},       {"a range over the stuck bytes at 10h", 0x8, 0x20, false},
        {"the last byte, stuck", 0x3FFFF, 1, false}, {"wrapping past the span's end", 0x30000, 0x20000, false},
        {"in the ID mode", 0, 0x100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChipHarness chip(0xBFB6, f, Pattern(0x40000));
        if (c.id_mode) chip.Cmd(0x90);
        std::vector<uint8_t> read(c.length);
        chip.Model().ReadBlock(c.offset, read);
        // The buffer comes from the same chip in the same mode, so it already holds the stuck bits
        // and the ID codes as a read shows them.
        EXPECT_TRUE(chip.Model().CompareBlock(c.offset, read));
        for (uint32_t at : {0u, c.length / 2, c.length - 1}) {
            for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
                std::vector<uint8_t> other = read;
                // Flipping bit 7 of the stuck last byte turns the 78h that was read into F8h,
                // which is what the cell itself holds. The compare must still report a difference,
                // so it can't work on the bare cells.
                other[at] ^= bit;
                EXPECT_FALSE(chip.Model().CompareBlock(c.offset, other)) << "bit " << int(bit) << " at " << at;
            }
        }
    }
}

TEST(JedecFlash, AByteThatNeverProgramsReportsDq5AndStays) {
    FlashFaults f;
    f.program_fails_at = {0x200};
    ChipHarness chip(0xBFB6, f);
    chip.Cmd(0xA0);
    chip.W(0x200, 0x00);
    chip.Wait(1000);
    EXPECT_EQ(chip.R(0x200) & 0xA0, 0xA0) << "DQ7 = complement of 0, DQ5 set";
    // After a timeout the chip takes nothing but a reset, so this has to come before the array can
    // be read or another byte programmed.
    chip.Cmd(0xF0);
    EXPECT_EQ(chip.R(0x200), 0xFF);
    chip.Cmd(0xA0);
    chip.W(0x201, 0x00);
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x201), 0x00);
}

TEST(JedecFlash, ABlockThatNeverErasesKeepsToggling) {
    FlashFaults f;
    // The failing cell at 1800h lies in the sector 1000h-1FFFh, and that one cell keeps the erase
    // of the whole sector from completing.
    f.erase_fails_at = {0x1800};
    ChipHarness chip(0xBFB6, f, std::vector<uint8_t>(0x40000, 0x00));
    chip.Setup(0x1000, 0x30);
    EXPECT_EQ(chip.WaitToggle(0x1000, 2'000'000, 1000), -1);
    EXPECT_EQ(chip.R(0x1000) & 0x20, 0x20);
    chip.Cmd(0xF0);
    EXPECT_EQ(chip.R(0x1000), 0x00);
    chip.Setup(0x2000, 0x30);  // another sector erases normally
    EXPECT_GE(chip.WaitToggle(0x2000, 100'000, 1000), 0);
    EXPECT_EQ(chip.R(0x2000), 0xFF);
}

TEST(JedecFlash, WriteProtectIgnoresEveryCycle) {
    FlashFaults f;
    f.write_protect = true;
    ChipHarness chip(0xBFB6, f, Pattern(0x40000));
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), Pattern(0x40000)[0]);
    chip.Cmd(0xA0);
    chip.W(0x300, 0x00);
    chip.Wait(50);
    // Pattern has 03h at 300h, so a program of 00h that got through would show.
    EXPECT_EQ(chip.R(0x300), Pattern(0x40000)[0x300]);
}

TEST(JedecFlash, ErasedIdAnswersFFUntilTheRepairSequenceRewritesIt) {
    FlashFaults f;
    f.id_erased = true;
    ChipHarness chip(0xBFB6, f);
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), 0xFF);
    EXPECT_EQ(chip.R(1), 0xFF);
    chip.Cmd(0xF0);
    chip.Wait(100'000);
    // On this part the 60h sequence opens ID mode, and with the ID erased the writes to offsets 0
    // and 1 that follow store the two codes there instead of in the array.
    chip.Setup(0x5555, 0x60);
    chip.Wait(100'000);
    chip.W(0, 0xBF);
    chip.W(1, 0xB6);
    chip.Wait(100'000);
    chip.Cmd(0xF0);
    EXPECT_EQ(chip.R(0), 0xFF) << "the array is untouched";
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), 0xBF);
    EXPECT_EQ(chip.R(1), 0xB6);
}

TEST(JedecFlash, LockedBootBlockIgnoresWritesUntilTheUnlockSequence) {
    FlashFaults f;
    f.boot_block_locked = true;
    ChipHarness chip(0xBFB6, f);
    const uint32_t boot = 0x40000 - 0x100;
    chip.Cmd(0xA0);
    chip.W(boot, 0x00);
    chip.Wait(50);
    EXPECT_EQ(chip.R(boot), 0xFF);
    chip.Cmd(0xA0);
    chip.W(0x100, 0x00);  // below the boot block
    chip.Wait(50);
    EXPECT_EQ(chip.R(0x100), 0x00);
    chip.Setup(0x5555, 0x40);
    // The unlock takes seven cycles: the six of Setup and this closing AAh at 2AAAh.
    chip.W(0x2AAA, 0xAA);
    chip.Cmd(0xA0);
    chip.W(boot, 0x00);
    chip.Wait(50);
    EXPECT_EQ(chip.R(boot), 0x00);
}

TEST(JedecFlash, PowerFailsAtTheNumberedWriteAndLeavesAPartialByte) {
    FlashFaults f;
    // A byte program costs four write cycles, three for the command and one for the data, so the
    // eighth write is the data cycle of the second byte.
    f.power_fail_after_writes = 8;
    ChipHarness chip(0xBFB6, f);
    int calls = 0;
    chip.Model().SetPowerFailHandler([&] { ++calls; });
    chip.Cmd(0xA0);
    chip.W(0x40, 0x00);  // 4th cycle
    chip.Wait(20);
    chip.Cmd(0xA0);
    EXPECT_EQ(calls, 0);
    chip.W(0x41, 0x00);  // 8th cycle: the cut
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(chip.Model().PoweredDown());
    // Contents is used because bus reads of the dead chip give FFh whatever the cells hold.
    const uint8_t cut = chip.Model().Contents()[0x41];
    EXPECT_NE(cut, 0xFF);
    EXPECT_NE(cut, 0x00);
    EXPECT_EQ(chip.Model().Contents()[0x40], 0x00);
    chip.Cmd(0xA0);
    chip.W(0x42, 0x00);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chip.R(0x40), 0xFF) << "a dead chip floats the bus";
    EXPECT_EQ(chip.Model().Contents()[0x42], 0xFF);
}

TEST(JedecFlash, FirmwareHubBlocksStartLockedAndOpenByRegister) {
    ChipHarness chip(0xBF60);  // 49LF004A
    FwhLockRegisters& locks = chip.Model().LockPlane(0);
    EXPECT_EQ(locks.Read(0x30002), 0x01);
    EXPECT_EQ(locks.Read(0x30003), 0xFF) << "not a register";
    chip.Cmd(0xA0);
    chip.W(0x30010, 0x00);
    chip.Wait(50);
    EXPECT_EQ(chip.R(0x30010), 0xFF);
    // Clears bits 0 and 1 and keeps the rest, which turns the power-up value 01h into 00h and
    // opens the block at 30000h for writes.
    locks.Write(0x30002, locks.Read(0x30002) & 0xFC);
    chip.Cmd(0xA0);
    chip.W(0x30010, 0x00);
    chip.Wait(50);
    EXPECT_EQ(chip.R(0x30010), 0x00);
    locks.Write(0x30002, 0x03);  // locked down
    // Once bit 1 is set the register no longer accepts changes, so the block stays locked and the
    // erase below leaves the programmed 00h in place.
    locks.Write(0x30002, 0x00);
    EXPECT_EQ(locks.Read(0x30002), 0x03);
    chip.Setup(0x30000, 0x30);
    chip.Wait(50'000);
    EXPECT_EQ(chip.R(0x30010), 0x00);
}

}  // namespace
}  // namespace romsmith::machine
