// The CMOS submenu end to end: saves, clears and restores, read back from the
// screens, the log, the CMOS RAM and the files it wrote.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// Drives the CMOS submenu with scripted keys and compares the 128 bytes of CMOS RAM, the data
// files and the log with what each step should leave. The tests plant a known pattern before the
// program starts, because the restore from memory brings back what was found at start. Data files
// leave out the first 14 bytes, the clock, and hold the other 114, so register r sits at file
// offset r - 14. The last, parameterized test follows when the restore from memory can be chosen.
TEST(CmosMenu, SaveClearAndRestoreFromMemory) {
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    Keys keys;
    // Saving comes first, so the file gets the pattern and not the cleared bytes. The clear must
    // precede the restore from memory, which is disabled until the settings have been cleared or
    // restored from a file.
    keys.Choose(main_item::kCmos).Choose(cmos_item::kSave).Mark("prompt").Press("ENTER").Mark("saved");
    keys.Choose(cmos_item::kClear).Mark("clear").Press("Y").Mark("cleared");
    keys.Choose(cmos_item::kRestoreBackup).Mark("restore").Press("Y").Mark("restored");
    // The first ESC leaves the submenu, the second the program, giving exit code 0.
    keys.Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "CMOS data file name: backup.cmo"));
    EXPECT_EQ(run.At(keys, "clear").Row(22), kClearQuestion);
    EXPECT_EQ(run.At(keys, "restore").Row(22), kRestoreBackupQuestion);
    // After each action the submenu must be back with its prompts and questions gone, ready for
    // the next key.
    for (const char* place : {"saved", "cleared", "restored"}) {
        const Screen& screen = run.At(keys, place);
        EXPECT_TRUE(ProgressRowsClear(screen)) << place << "\n" << screen.Text();
        EXPECT_EQ(screen.Row(10), kCmosFirstRow) << place;
    }
    EXPECT_EQ(ReadFile(bench.Work() / "backup.cmo"), settings.substr(14));
    EXPECT_EQ(bench.Cmos(), settings) << "the settings found at start are back";
    EXPECT_TRUE(LoggedInOrder(run.log, {"CMOS settings saved to backup.cmo", "CMOS settings cleared",
                                        "CMOS settings restored from backup in memory"}))
        << LogText(run.log);
}

TEST(CmosMenu, ClearKeepsTheClockAndRestoreFromFileBringsTheSettingsBack) {
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    // The test writes this file itself, so the restore is checked without relying on the program's
    // own save.
    WriteFile(bench.Work() / "saved.cmo", settings.substr(14));

    Keys clear;
    clear.Choose(main_item::kCmos).Choose(cmos_item::kClear).Press("Y ESC ESC");
    MenuRun cleared = bench.Run(clear);
    EXPECT_EQ(cleared.exit_code, 0);
    // The clear keeps bytes 0 to 13 and zeroes the other 114: 14 + 114 = 128.
    EXPECT_EQ(bench.Cmos(), settings.substr(0, 14) + std::string(114, '\0'));
    EXPECT_EQ(Count(cleared.log, "CMOS settings cleared"), 1u) << LogText(cleared.log);

    // A second run on the same bench finds the CMOS RAM as the first left it. Its copy in memory
    // would therefore hold the cleared settings, and only the file can bring the pattern back.
    Keys restore;
    restore.Choose(main_item::kCmos).Choose(cmos_item::kRestore).Mark("prompt").Type("saved.cmo").Press("ENTER");
    restore.Mark("restored").Press("ESC ESC");
    MenuRun restored = bench.Run(restore);
    EXPECT_EQ(restored.exit_code, 0);
    EXPECT_EQ(restored.At(restore, "prompt").Row(20), At(18, "CMOS data file name:"));
    EXPECT_TRUE(ProgressRowsClear(restored.At(restore, "restored")));
    // The comparison covers the clock bytes too, so it holds only if they read back unchanged
    // after both runs.
    EXPECT_EQ(bench.Cmos(), settings);
    EXPECT_EQ(Count(restored.log, "CMOS settings restored from saved.cmo"), 1u) << LogText(restored.log);
}

TEST(CmosMenu, AReadOnlyRegisterIsReportedAndTheOthersAreWritten) {
    Bench bench(Bench::Sample{"readonly-cmos"});
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    std::string file = settings.substr(14);
    // Inverting makes every byte differ from the one now in its register, so a register that was
    // not written cannot pass for a written one.
    for (auto& byte : file) byte = char(~byte);
    WriteFile(bench.Work() / "other.cmo", file);

    Keys clear;
    clear.Choose(main_item::kCmos).Choose(cmos_item::kClear).Press("Y").Mark("cleared");
    clear.Choose(cmos_item::kRestoreBackup).Mark("restore").Press("Y ESC ESC");
    MenuRun cleared = bench.Run(clear, {.count_pauses = true});
    EXPECT_EQ(cleared.exit_code, 0);
    EXPECT_EQ(cleared.status_pauses, 1u) << "the clear's error message";
    EXPECT_TRUE(ProgressRowsClear(cleared.At(clear, "cleared")));
    EXPECT_EQ(cleared.At(clear, "restore").Row(22), kRestoreBackupQuestion) << "a failed clear still enables it";
    EXPECT_TRUE(LoggedInOrder(cleared.log, {"Error clearing CMOS settings - may be write protected",
                                            "CMOS settings restored from backup in memory"}))
        << LogText(cleared.log);
    // The register that refused the clear still has its setting, and the restore puts back the
    // others, so the whole RAM matches again and the second run starts from the same pattern.
    EXPECT_EQ(bench.Cmos(), settings);

    Keys restore;
    restore.Choose(main_item::kCmos).Choose(cmos_item::kRestore).Type("other.cmo").Press("ENTER").Mark("after");
    restore.Press("ESC ESC");
    MenuRun restored = bench.Run(restore, {.count_pauses = true});
    EXPECT_EQ(restored.exit_code, 0);
    EXPECT_EQ(restored.status_pauses, 1u) << "the write error message";
    EXPECT_TRUE(ProgressRowsClear(restored.At(restore, "after")));
    EXPECT_EQ(Count(restored.log, "Error restoring CMOS settings - may be write protected"), 1u)
        << LogText(restored.log);
    std::string cmos = bench.Cmos();
    // Starts past the clock, which the file does not hold. Register 0x40 is the read-only one and
    // keeps its old value; its neighbour 0x41 must hold file[51], since 65 - 14 = 51. Checking the
    // registers after 0x40 proves that one refused write does not end the restore.
    for (size_t r = 14; r < 128; ++r) {
        char expected = r == 0x40 ? settings[r] : file[r - 14];
        EXPECT_EQ(cmos[r], expected) << "register " << r;
    }
}

// One way of reaching the probe: the steps, whether the item may then be opened, and how many
// restores from memory the log must show by the end of the run.
struct EnableCase {
    const char* name;
    const char* steps;  // key script in the CMOS submenu before the probe
    bool enabled;
    size_t restores;  // restores from memory the steps make
};
void PrintTo(const EnableCase& c, std::ostream* out) { *out << c.name; }

class RestoreBackupCmosItem : public ::testing::TestWithParam<EnableCase> {};

// Each case runs on a fresh bench, so whether the item is enabled depends on the case's steps
// alone.
TEST_P(RestoreBackupCmosItem, IsUsableAfterAClearOrAFileRestoreUntilItIsUsed) {
    const EnableCase& c = GetParam();
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    // A data file is 114 bytes long, so a.cmo is accepted; small.cmo, with 50, is the one refused.
    WriteFile(bench.Work() / "a.cmo", std::string(114, '\x11'));
    WriteFile(bench.Work() / "small.cmo", std::string(50, '\x22'));
    Keys keys;
    keys.Choose(main_item::kCmos).Press(c.steps);
    // The probe: its question appears only when the item is enabled; N
    // answers it or is ignored by the menu.
    keys.Choose(cmos_item::kRestoreBackup).Mark("probe").Press("N ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    const Screen& probe = run.At(keys, "probe");
    // An empty row 22 means the question never came up, so the item was disabled.
    EXPECT_EQ(probe.Row(22), c.enabled ? kRestoreBackupQuestion : "") << probe.Text();
    EXPECT_EQ(Count(run.log, "CMOS settings restored from backup in memory"), c.restores)
        << "N at the probe leaves the CMOS RAM as it is";
}

// The steps move from the submenu's first row: one DOWN reaches the restore from a file, two the
// clear, and after a clear one more reaches the restore from memory. Opening that last item uses
// it up even when the answer is N: AfterRestoreDeclined expects it disabled with 0 restores,
// AfterRestoreUsed disabled with 1.
INSTANTIATE_TEST_SUITE_P(Steps, RestoreBackupCmosItem,
                         ::testing::Values(EnableCase{"AtStart", "", false, 0},
                                           EnableCase{"AfterClearDeclined", "DOWN DOWN ENTER N", false, 0},
                                           EnableCase{"AfterClear", "DOWN DOWN ENTER Y", true, 0},
                                           EnableCase{"AfterFileRestore", "DOWN ENTER \"a.cmo\" ENTER", true, 0},
                                           EnableCase{"AfterRefusedFile", "DOWN ENTER \"small.cmo\" ENTER", false, 0},
                                           EnableCase{"AfterRestoreDeclined", "DOWN DOWN ENTER Y DOWN ENTER N", false,
                                                      0},
                                           EnableCase{"AfterRestoreUsed", "DOWN DOWN ENTER Y DOWN ENTER Y", false, 1}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
