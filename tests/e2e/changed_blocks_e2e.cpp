// A flash writes only the erase units whose bytes differ from the chip's:
// the bus trace shows which sectors were erased, the transcript how many of
// them changed, and the chip verifies whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr uint32_t kChipSize = 256 * 1024;
constexpr uint32_t kChipBase = 0xFFFC0000;  // the default machine's SST 39SF020A
constexpr uint32_t kSector = 4096;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The chip offsets of the sector erases the trace shows: 80h to 5555h opens
// an erase, and the third write after it names the sector (30h) or the whole
// chip (10h to 5555h); A0h to 5555h opens a byte's program.
struct EraseWatch {
    std::vector<uint32_t> erased;
    uint64_t programs = 0;
    int after_erase_command = -1;

    void operator()(std::string_view line) {
        TraceLine t = ParseTraceLine(line);
        if (t.kind != "MW8" || t.address < kChipBase) return;
        const uint32_t offset = t.address - kChipBase;
        if (offset == 0x5555 && t.value == 0xA0) ++programs;
        if (after_erase_command >= 0 && ++after_erase_command == 3) {
            erased.push_back(offset);
            after_erase_command = -1;
        } else if (offset == 0x5555 && t.value == 0x80) {
            after_erase_command = 0;
        }
    }
};

struct ChangedRun {
    Result result;
    EraseWatch watch;
};

ChangedRun FlashTraced(const Sandbox& box, std::vector<std::string> words) {
    ChangedRun run;
    run.result = RunTraced(box, std::move(words), [&](std::string_view line) { run.watch(line); });
    return run;
}

std::string StartDefaultMachine(const Sandbox& box) {
    EXPECT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    return ReadFile(box.DefaultMachine() / "flash.bin");
}

size_t ArchivedImages(const Sandbox& box) {
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(box.Data() / "romsmith" / "backups", ec)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(ChangedBlocks, TheChipsOwnContentsWriteNothingAndArchiveNothing) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "same.bin", old_image);
    ChangedRun run = FlashTraced(box, {"-LOG", "-E", "same.bin"});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_TRUE(Has(run.result.out, "The chip already holds this image: nothing was written")) << run.result.out;
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), "nothing was written"));
    EXPECT_TRUE(run.watch.erased.empty());
    EXPECT_EQ(run.watch.programs, 0u) << "not one byte programmed";
    EXPECT_EQ(ArchivedImages(box), 0u) << "an unchanged chip takes no archive";
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image);
}

// An image differing from the chip in the sectors given.
std::string WithSectorsChanged(std::string image, const std::vector<uint32_t>& sectors) {
    for (uint32_t sector : sectors)
        for (uint32_t i = 0; i < kSector; ++i) image[sector * kSector + i] = char(~image[sector * kSector + i]);
    return image;
}

TEST(ChangedBlocks, OneChangedSectorErasesThatSectorAndTheChipVerifiesWhole) {
    Sandbox box;
    const std::string image = WithSectorsChanged(StartDefaultMachine(box), {5});
    WriteFile(box.Work() / "new.bin", image);
    ChangedRun run = FlashTraced(box, {"-E", "new.bin"});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.watch.erased, std::vector<uint32_t>{5 * kSector});
    // The sector's bytes but its FFh ones, which the erase left.
    EXPECT_GT(run.watch.programs, kSector / 2);
    EXPECT_LE(run.watch.programs, kSector) << "no byte outside the sector";
    EXPECT_TRUE(Has(run.result.out, "1 of 64 sectors changed")) << run.result.out;
    EXPECT_TRUE(Has(run.result.out, "Flashing in progress: 100%")) << "skipped sectors count as done";
    EXPECT_TRUE(Has(run.result.out, "Verifying data: 100%"));
    EXPECT_TRUE(Has(run.result.out, "Verification passed"));
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
    EXPECT_EQ(ArchivedImages(box), 1u) << "a changed chip is archived first";
}

TEST(ChangedBlocks, AllBlocksErasesEverySectorAndADryRunTellsTheSamePlan) {
    Sandbox box;
    const std::string image = WithSectorsChanged(StartDefaultMachine(box), {0, 17, 40});
    WriteFile(box.Work() / "new.bin", image);

    ChangedRun dry = FlashTraced(box, {"--dry-run", "-E", "new.bin"});
    EXPECT_EQ(dry.result.exit_code, 0) << dry.result.err;
    EXPECT_TRUE(Has(dry.result.out, "3 of 64 sectors changed")) << dry.result.out;
    EXPECT_TRUE(dry.watch.erased.empty()) << "the twin takes the writes";

    ChangedRun all = FlashTraced(box, {"--all-blocks", "-E", "new.bin"});
    EXPECT_EQ(all.result.exit_code, 0) << all.result.err;
    EXPECT_EQ(all.watch.erased.size(), 64u);
    EXPECT_TRUE(Has(all.result.out, "All 64 sectors written (--all-blocks)")) << all.result.out;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
}

// With the write access opened per write, the compare with the chip happens
// in the write's own opening: the PIIX4 decodes the lower half of a 256 KB
// chip only while it is open, and a compare with it closed read FFh there,
// took a sector the image erases for one the chip already holds, skipped it
// and failed the verification.
TEST(ChangedBlocks, PerWriteTheLowerHalfIsComparedAsTheChipHoldsIt) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6");
    const std::string chip = RandomImage(kChipSize, 41);
    WriteFile(FlashFileOf(profile, "BFB6"), chip);
    std::string image = chip;
    std::fill(image.begin(), image.begin() + kSector, '\xFF');  // sector 0 erased, the rest as the chip holds it
    WriteFile(box.Work() / "new.bin", image);
    ChangedRun run = FlashTraced(box, On(profile, {"--write-gate=per-write", "--assume=no", "-E", "new.bin"}));
    EXPECT_EQ(run.result.exit_code, 0) << run.result.out << run.result.err;
    EXPECT_TRUE(Has(run.result.out, "1 of 64 sectors changed")) << run.result.out;
    EXPECT_EQ(run.watch.erased, std::vector<uint32_t>{0});
    EXPECT_EQ(run.watch.programs, 0u) << "an erased sector needs no program";
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image);
}

}  // namespace
}  // namespace romsmith::e2e
