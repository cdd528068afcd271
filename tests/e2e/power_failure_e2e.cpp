// The power fails at twenty points spread over a whole emergency flash, on
// one chip of each organisation. Each time the machine's files are whole,
// the log holds every line written before the cut, the backup saved first is
// intact, and flashing that backup after power-up restores the chip exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/log_lines.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

struct PowerCase {
    const char* name;
    const char* chip_id;
    uint32_t size;
};

void PrintTo(const PowerCase& c, std::ostream* out) { *out << c.name << " (" << c.chip_id << ")"; }

constexpr int kPoints = 20;

class PowerFailure : public ::testing::TestWithParam<PowerCase> {
protected:
    fs::path Machine(const std::string& flash_lines) {
        fs::path profile = MachineWithChip(box_, GetParam().chip_id, flash_lines);
        WriteFile(FlashFileOf(profile, GetParam().chip_id), old_);
        WriteFile(profile.parent_path() / "cmos.bin", cmos_);
        return profile;
    }
    uint64_t ChipWrites(const fs::path& profile, std::vector<std::string> words, std::string* log = nullptr) {
        TraceSummary trace;
        trace.window_start = uint32_t(0x100000000ull - GetParam().size);
        fs::remove(box_.Work() / "ROMSMITH.LOG");
        Result run = RunTraced(box_, On(profile, words), std::ref(trace));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        if (log) *log = ReadFile(box_.Work() / "ROMSMITH.LOG");
        return trace.chip_writes;
    }

    Sandbox box_;
    std::string old_ = RandomImage(GetParam().size, 51);
    std::string image_ = RandomImage(GetParam().size, 52);
    std::string cmos_ = RandomImage(128, 53);
};

TEST_P(PowerFailure, AtEveryPointTheFilesAreWholeAndTheBackupRestoresTheChip) {
    const PowerCase& c = GetParam();
    WriteFile(box_.Work() / "new.bin", image_);
    const std::vector<std::string> flash = {"-LOG", "-SAVE", "old.bin", "-E", "new.bin"};

    // Where the flash lies among the chip's write cycles, from good runs.
    fs::path profile = Machine("");
    uint64_t before_flash = ChipWrites(profile, {"-QUIT"});
    profile = Machine("");
    std::string good_log;
    uint64_t whole_run = ChipWrites(profile, flash, &good_log);
    ASSERT_TRUE(ReadFile(FlashFileOf(profile, c.chip_id)) == image_);
    ASSERT_GT(whole_run, before_flash + 20 * kPoints);
    std::vector<std::string> good_lines = LogLines(good_log);

    for (uint64_t k = 0; k < uint64_t(kPoints); ++k) {
        uint64_t cut = before_flash + (2 * k + 1) * (whole_run - before_flash) / (2 * kPoints);
        SCOPED_TRACE("power fails at write cycle " + std::to_string(cut));
        profile = Machine("power_fail_after_writes = " + std::to_string(cut) + "\n");
        fs::remove(box_.Work() / "ROMSMITH.LOG");
        fs::remove(box_.Work() / "old.bin");
        Result run = box_.Run(On(profile, flash));
        EXPECT_EQ(run.exit_code, 4) << run.err;
        EXPECT_NE(run.err.find("lost its power"), std::string::npos);

        // The machine's files: whole, and nothing half-written beside them.
        std::string listing;
        EXPECT_TRUE(FolderHoldsOnly(
            profile.parent_path(),
            {profile.filename().string(), FlashFileOf(profile, c.chip_id).filename().string(), "cmos.bin"}, &listing))
            << listing;
        EXPECT_EQ(ReadFile(FlashFileOf(profile, c.chip_id)).size(), c.size);
        EXPECT_TRUE(ReadFile(profile.parent_path() / "cmos.bin") == cmos_) << "the CMOS is untouched and whole";

        // The log: every line of a good run up to the cut, each one whole.
        std::string log = ReadFile(box_.Work() / "ROMSMITH.LOG");
        std::vector<std::string> lines = LogLines(log);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        EXPECT_FALSE(lines.empty());
        EXPECT_TRUE(log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0) << "the last line is whole";
        EXPECT_LT(lines.size(), good_lines.size());
        const size_t compared = std::min(lines.size(), good_lines.size());
        EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + ptrdiff_t(compared), good_lines.begin())) << log;
        EXPECT_TRUE(Contains(lines, "Flashing BIOS including BootBlock")) << "the cut came during the flash";

        EXPECT_TRUE(ReadFile(box_.Work() / "old.bin") == old_) << "the backup saved before the flash";

        // Power back on: the backup puts back exactly what was there.
        profile = MachineWithChip(box_, c.chip_id);
        Result restore = box_.Run(On(profile, {"-E", "old.bin"}));
        EXPECT_EQ(restore.exit_code, 0) << restore.err;
        EXPECT_TRUE(ReadFile(FlashFileOf(profile, c.chip_id)) == old_) << "the chip is restored";
    }
}

INSTANTIATE_TEST_SUITE_P(Organisations, PowerFailure,
                         ::testing::Values(PowerCase{"sectored", "BFB6", 256 * 1024},
                                           PowerCase{"page_write", "BF07", 128 * 1024},
                                           PowerCase{"whole_chip", "DA8C", 256 * 1024},
                                           PowerCase{"whole_chip_zero_first", "89B4", 128 * 1024},
                                           PowerCase{"sector_write", "BF22", 128 * 1024}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
