// Leaving the menus after a write that failed: the retry question, the
// error status and the question before quitting.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// Runs a flash on a chip whose fault persists, so that both the first write and its retry fail
// verification. One scripted key sequence drives the whole session, and each Mark names a screen
// that the checks later fetch with At. Afterwards the log and the chip's contents are compared
// with what two failed attempts must leave.
struct FaultCase {
    const char* name;
    const char* flash_lines;
    std::string cells;  // the verification's progress cells
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FailedWrite : public ::testing::TestWithParam<FaultCase> {};

// A block character takes several bytes in UTF-8, so the std::string(count, char) constructor
// cannot build the bar.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST_P(FailedWrite, RetriesOnYesAndAsksBeforeQuitting) {
    const FaultCase& c = GetParam();
    Bench bench("BFB6", c.flash_lines);
    const std::string old_image = RandomImage(kChipSize, 13), image = RandomImage(kChipSize, 14);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y").Mark("retry").Press("Y");
    keys.Mark("retry again").Press("N").Mark("failed");
    // N at the first quit question returns to the menu; choosing the quit item must then ask
    // again, as the failure still stands.
    keys.Press("ESC").Mark("quit by escape").Press("N").Mark("back in the menu");
    keys.Choose(main_item::kQuit).Mark("quit by item").Press("Y");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0) << "an unsuccessful flash still ends with exit code 0";
    for (const char* place : {"retry", "retry again"}) {
        const Screen& retry = run.At(keys, place);
        EXPECT_EQ(retry.Row(22), kRetry) << retry.Text();
        EXPECT_EQ(retry.Row(20), At(11, "Verifying data        ║" + c.cells + "║")) << retry.Text();
    }
    const Screen& failed = run.At(keys, "failed");
    EXPECT_EQ(failed.Row(8), kError);
    EXPECT_TRUE(ProgressRowsClear(failed)) << failed.Text();
    EXPECT_EQ(run.At(keys, "quit by escape").Row(22), kQuitAnyhow);
    const Screen& back = run.At(keys, "back in the menu");
    EXPECT_TRUE(ProgressRowsClear(back)) << back.Text();
    EXPECT_EQ(back.Row(10), kMainFirstRow);
    EXPECT_EQ(run.At(keys, "quit by item").Row(22), kQuitAnyhow);

    EXPECT_EQ(Count(run.log, "Flashing 262144b long BIOS image to 0"), 2u) << "Y wrote the whole range again";
    // Two attempts but one failure line: the verdict is logged once for the operation, not once
    // per attempt.
    EXPECT_EQ(Count(run.log, "Flashing failed"), 1u) << LogText(run.log);
    EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 0u);
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), std::string(78, '-')) << LogText(run.log);
    EXPECT_FALSE(bench.Chip() == image);
}

// The bar has 32 cells for 262144 bytes, 8192 bytes each: offset 0x100 falls in cell 0 and 0x3F000
// (258048) in cell 31, hence the X at opposite ends.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWrite,
    ::testing::Values(FaultCase{"ByteThatNeverPrograms", "program_fails_at = [0x100]\n", "X" + Repeat("█", 31)},
                      FaultCase{"BlockThatNeverErases", "erase_fails_at = [0x3F000]\n", Repeat("█", 31) + "X"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
