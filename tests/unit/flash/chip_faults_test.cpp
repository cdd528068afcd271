// Chips that misbehave as worn, damaged or protected parts do: the erase
// and program routines report them through the status, give up after their
// attempts, and leave what the chip kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flash_pc.h"
#include "machine/flash/chip_catalogue.h"

namespace romsmith {
namespace {

using namespace testing_support;

// The high byte is the maker and the low byte the device, the order in which FindChip takes them.
constexpr uint16_t kSst39Sf020 = 0xBFB6;   // JEDEC, 64 x 4 KB, 256 KB
constexpr uint16_t kIntel28F004 = 0x89A7;  // Intel status register, 8 x 64 KB, 512 KB

// A chunk whose bytes are none of them FFh, so every byte is programmed.
std::vector<uint8_t> ChunkWithoutFF(uint32_t seed) {
    // FFh is what an erased cell already reads, so such a byte would need no programming and could
    // hide a failure.
    std::vector<uint8_t> chunk = RandomBytes(128, seed);
    for (uint8_t& b : chunk) {
        if (b == 0xFF) b = 0x5A;
    }
    return chunk;
}

struct ProgramFailureCase {
    const char* family;
    uint16_t id;
    uint32_t block;  // erased first
    // The write cycle that starts one attempt at the failing byte.
    const char* attempt_kind;
    // Intel parts take the 40h command at the address being programmed. In the JEDEC sequence the
    // cycle that reaches that address is the data byte, so that one is counted.
    bool attempt_is_data;  // the data byte itself rather than a fixed command
    uint8_t attempt_value;
};

TEST(ChipFaults, ByteThatNeverProgramsEndsTheChunkAfterFourAttempts) {
    const ProgramFailureCase cases[] = {
        {"Intel", kIntel28F004, 0x10000, "MW8", false, 0x40},
        {"JEDEC", kSst39Sf020, 0x1000, "MW8", true, 0},
    };
    for (const ProgramFailureCase& c : cases) {
        SCOPED_TRACE(c.family);
        constexpr uint32_t kFailing = 5;
        machine::FlashFaults faults;
        faults.program_fails_at = {c.block + kFailing};
        FlashPc pc({.id = c.id, .faults = faults, .trace = true});
        const FlashChip& chip = pc.Force();
        const std::vector<uint8_t> chunk = ChunkWithoutFF(c.id);
        pc.Put(kImage, chunk);

        RunEraseBlock(pc.Engine(), ChipOffset(c.block));
        EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure);
        RunProgramChunk(pc.Engine(), ChipOffset(c.block), kImage);
        EXPECT_EQ(pc.Engine().Status, WriteStatus::ProgramFailure);

        const std::vector<uint8_t> cells = pc.ChipContents();
        for (uint32_t i = 0; i < chip.ChunkSize; ++i) {
            const uint8_t expected = i < kFailing ? chunk[i] : 0xFF;
            EXPECT_EQ(cells[c.block + i], expected) << "chunk byte " << i;
        }
        pc.pc->SetTrace(nullptr);
        const uint32_t target = pc.Bus().ChipBase().value + c.block + kFailing;
        const uint8_t value = c.attempt_is_data ? chunk[kFailing] : c.attempt_value;
        EXPECT_EQ(CountLines(pc.TraceLines(), TraceLine(c.attempt_kind, target, value)), 4u);
        // The chip is left reading its array.
        EXPECT_EQ(pc.Bus().ReadByte(ChipOffset(c.block)), chunk[0]);
    }
}

struct EraseFailureCase {
    const char* routine;
    uint16_t id;
    uint32_t offset;          // block or sector, 0 for whole-chip erases
    bool through_program;     // sector-write parts erase inside ProgramChunk
    uint32_t command_offset;  // where the counted command cycle goes
    uint8_t command;
    size_t expected_commands;  // cycles of that command over all attempts
};

TEST(ChipFaults, EraseThatNeverFinishesGivesEraseFailureAfterItsAttempts) {
    const EraseFailureCase cases[] = {
        {"JedecSectorErase", kSst39Sf020, 0x2000, false, 0x2000, 0x30, 4},
        {"IntelBlockErase", kIntel28F004, 0x20000, false, 0x20000, 0xD0, 4},
        {"JedecChipErase", 0x2024, 0, false, 0x5555, 0x10, 4},
        {"WinbondBlockErase", 0xDA31, 0x1000, false, 0x1000, 0x50, 4},
        {"MacronixBlockErase", 0xC211, 0x4000, false, 0x4000, 0xD0, 4},
        {"MacronixSectorErase", 0xC2FA, 0x20000, false, 0x20000, 0x30, 4},
        {"MacronixChipErase", 0xC26B, 0, false, 0x5555, 0x10, 4},
        {"SharpErase", 0xB0C9, 0, false, 0, 0xD0, 4},
        {"lock-wrapped IntelBlockErase", 0x2008, 0x30000, false, 0x30000, 0xD0, 4},
        {"lock-wrapped JedecSectorErase", 0xBF60, 0x10000, false, 0x10000, 0x30, 4},
        {"Sst29SectorWrite", 0xBF24, 0x80, true, 0x80, 0x20, 4},
        {"Sst28SectorWrite (no retry)", 0xBF04, 0x100, true, 0x100, 0xD0, 1},
        {"AtmelChipErase (no retry)", 0x1F07, 0, false, 0x5555, 0x10, 1},
        {"EmbeddedChipErase (no retry)", 0x01A2, 0, false, 0, 0x30, 2},
        {"PulseErase12V (1000 pulses)", 0x89B9, 0, false, 0, 0x20, 2000},
    };
    for (const EraseFailureCase& c : cases) {
        SCOPED_TRACE(c.routine);
        machine::FlashFaults faults;
        faults.erase_fails_at = {c.offset};
        // Programmed cells, so that an erase that did nothing shows.
        const uint32_t size = uint32_t(machine::FindCatalogueRow(c.id)->size_kb) * 1024;
        FlashPc pc({.id = c.id, .faults = faults, .contents = std::vector<uint8_t>(size, 0x00), .trace = true});
        pc.Force();
        pc.Put(kImage, std::vector<uint8_t>(256, 0x00));
        if (c.through_program) {
            RunProgramChunk(pc.Engine(), ChipOffset(c.offset), kImage);
        } else {
            RunEraseBlock(pc.Engine(), ChipOffset(c.offset));
        }
        EXPECT_EQ(pc.Engine().Status, WriteStatus::EraseFailure);
        pc.pc->SetTrace(nullptr);
        const uint32_t at = pc.Bus().ChipBase().value + c.command_offset;
        EXPECT_EQ(CountLines(pc.TraceLines(), TraceLine("MW8", at, c.command)), c.expected_commands);
    }
}

TEST(ChipFaults, EraseThatFinishesIsMadeOnce) {
    FlashPc pc({.id = kSst39Sf020, .contents = RandomBytes(0x40000, 7), .trace = true});
    pc.Force();
    RunEraseBlock(pc.Engine(), ChipOffset(0x3000));
    EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure);
    pc.pc->SetTrace(nullptr);
    // The chip ends at 4 GB, so 256 KB start at FFFC0000h and sector 3000h is at FFFC3000h.
    EXPECT_EQ(CountLines(pc.TraceLines(), TraceLine("MW8", 0xFFFC3000, 0x30)), 1u);
    const std::vector<uint8_t> cells = pc.ChipContents();
    for (uint32_t i = 0x3000; i < 0x4000; ++i) ASSERT_EQ(cells[i], 0xFF) << std::hex << i;
    // The byte just below the sector must be untouched. The same seed produces the same bytes
    // again, so the old contents need not be kept.
    EXPECT_EQ(cells[0x2FFF], RandomBytes(0x40000, 7)[0x2FFF]);
}

TEST(ChipFaults, Sst28SectorWhoseEraseFailsIsNotProgrammedAndProtectedAgain) {
    machine::FlashFaults faults;
    faults.erase_fails_at = {0x200};
    const std::vector<uint8_t> old = RandomBytes(0x80000, 28);
    FlashPc pc({.id = 0xBF04, .faults = faults, .contents = old, .trace = true});
    pc.Force();
    pc.Put(kImage, std::vector<uint8_t>(256, 0x00));
    RunProgramChunk(pc.Engine(), ChipOffset(0x200), kImage);
    EXPECT_EQ(pc.Engine().Status, WriteStatus::EraseFailure);
    const std::vector<uint8_t> cells = pc.ChipContents();
    // The image is all zeros, so programming after the failed erase would have cleared bits in
    // these 256 bytes.
    for (uint32_t i = 0x200; i < 0x300; ++i) ASSERT_EQ(cells[i], old[i]) << std::hex << i;

    // Protected again: a sector write command without the unprotect reads is
    // ignored by the part.
    pc.pc->SetTrace(nullptr);
    const std::vector<std::string> lines = pc.TraceLines();
    ASSERT_GE(lines.size(), 7u);
    // The 512 KB part starts at FFF80000h, so this is a read at offset 40Ah. Being the last
    // access, it shows that protecting comes after the failure and is not skipped by it. The
    // compared prefix leaves out the value read.
    EXPECT_EQ(lines.back().substr(0, 12), "MR8 FFF8040A");
    // Sector 400h is not the one set to fail, so if it keeps its contents the protection is the
    // cause. The delay gives the erase time to finish, and FFh puts the chip back to reading its
    // array.
    const auto erase_sector_400 = [&] {
        pc.Bus().WriteByte(ChipOffset(0), 0x20);
        pc.Bus().WriteByte(ChipOffset(0x400), 0xD0);
        pc.hardware->DelayMicroseconds(20000);
        pc.Bus().WriteByte(ChipOffset(0), 0xFF);
    };
    erase_sector_400();
    EXPECT_EQ(pc.ChipContents()[0x400], old[0x400]);
    // The same command after the unprotect reads does erase.
    for (uint32_t at : {0x1823u, 0x1820u, 0x1822u, 0x0418u, 0x041Bu, 0x0419u, 0x041Au}) {
        // The addresses and their order form the key; the values read are of no interest and are
        // dropped.
        pc.Bus().ReadByte(ChipOffset(at));
    }
    erase_sector_400();
    EXPECT_EQ(pc.ChipContents()[0x400], 0xFF);
}

TEST(ChipFaults, StuckBitsMakeTheReadBackDiffer) {
    machine::FlashFaults faults;
    faults.stuck_zero_bits = {{0x3000, 0x01}};
    FlashPc pc({.id = kSst39Sf020, .faults = faults});
    pc.Force();
    std::vector<uint8_t> image = RandomBytes(0x40000, 3);
    // The image must want a 1 where the cell is stuck at 0. A random byte with that bit clear
    // would read back equal and hide the fault.
    image[0x3000] |= 0x01;
    pc.Put(kImage, image);
    pc.Put(kScratch, std::vector<uint8_t>(256, 0x00));
    WriteWholeChip(pc.Engine(), kImage, kScratch);
    EXPECT_FALSE(pc.Bus().CompareBlock(ChipOffset(0), kImage, 0x40000));
    // The two partial compares cover 0 to 2FFFh and 3001h to the end, which pins the difference to
    // the single byte at 3000h.
    EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(0), kImage, 0x3000));
    EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(0x3001), kImage + 0x3001, 0x40000 - 0x3001));
    EXPECT_EQ(pc.Bus().ReadByte(ChipOffset(0x3000)), uint8_t(image[0x3000] & ~0x01));
}

TEST(ChipFaults, WriteProtectedChipReadsBackItsOldContents) {
    machine::FlashFaults faults;
    faults.write_protect = true;
    // The ids come from three makers, so the protection meets different command sets.
    for (uint16_t id : std::initializer_list<uint16_t>{kSst39Sf020, kIntel28F004, uint16_t(0xDA45)}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        MakerRegistry registry;
        RegisterAllMakers(registry);
        FlashChip table_chip;
        ASSERT_NE(registry.FindChip(uint8_t(id >> 8), uint8_t(id), table_chip), nullptr);
        const uint32_t size = table_chip.SizeBytes();
        const std::vector<uint8_t> old = RandomBytes(size, id);
        FlashPc pc({.id = id, .faults = faults, .contents = old});
        pc.Force();
        // A different seed gives an image unlike the old contents, so a write that got through
        // would show.
        pc.Put(kImage, RandomBytes(size, id + 1));
        pc.Put(kScratch, std::vector<uint8_t>(256, 0x00));
        const std::vector<CallStatus> failures = WriteWholeChip(pc.Engine(), kImage, kScratch);
        // The routines have to notice that nothing was written, and do so through their status,
        // before any read-back.
        EXPECT_FALSE(failures.empty());
        EXPECT_EQ(pc.ChipContents(), old);
        // With the old contents as reference, the compare over the bus shows that the chip again
        // answers reads with its array and was not left in a command or status mode.
        pc.Put(kImage, old);
        EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(0), kImage, size));
    }
}

}  // namespace
}  // namespace romsmith
