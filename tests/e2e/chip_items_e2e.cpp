// Which main-menu items a chip allows, and what the menus do with an unknown
// chip and with one that is erased and written whole.
#include <gtest/gtest.h>

#include <optional>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// Plays scripted keys into the main menu and judges the program by its screens, its log and the
// chip's contents. A table of chip, item and expected state feeds one parameterized test, which
// builds a bench, opens the item, takes the screen at a mark and looks either for what the item
// shows or for an undisturbed main menu. Two further tests take an unknown chip through backup and
// redetection, and flash a bulk-erase chip whole. The Keys object played by Run is passed again to
// At, which finds a screen by its mark.
struct ItemCase {
    const char* name;
    const char* chip_id;  // on the test board; empty: the card of the card-plain machine
    int item;
    bool enabled;
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in a
// failure, not the struct's raw bytes.
void PrintTo(const ItemCase& c, std::ostream* out) { *out << c.name; }

// What each item shows when Enter opens it.
std::pair<int, std::string> OpenedBy(int item) {
    // The pair is a screen row and the text expected there. A new enabled case needs its item
    // listed here, or the default compares row 0 with an empty string.
    switch (item) {
        case main_item::kSaveBackup: return {20, At(18, "Image file name: backup.bin")};
        case main_item::kFlashIncluding: return {20, At(18, "Image file name:")};
        case main_item::kFlashBackup: return {22, kBackupQuestion};
        // Both submenus are recognised by row 10, the row that holds the main menu's first line
        // while no submenu is open.
        case main_item::kCmos: return {10, kCmosFirstRow};
        case main_item::kAdvanced: return {10, kAdvancedFirstRow};
        default: return {0, ""};
    }
}

class MainMenuItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(MainMenuItem, IsEnabledByWhatTheChipAllows) {
    const ItemCase& c = GetParam();
    const bool card = *c.chip_id == '\0';
    // Optional because the bench is built by one of two constructors, chosen at run time: a sample
    // machine by name, or the test board with a chip ID.
    std::optional<Bench> bench;
    if (card) {
        bench.emplace(Bench::Sample{"card-plain"});
    } else {
        bench.emplace(c.chip_id);
    }
    Keys keys;
    // The card is chosen from the list first.
    if (card) keys.Press("1 ENTER");
    keys.Choose(c.item).Mark("probe");
    // The script ends at the probe: the program ends as on Ctrl-Break.
    MenuRun run = bench->Run(keys, {.words = card ? std::vector<std::string>{"-PCIROM"} : std::vector<std::string>{}});

    // The script stops inside the menu, so the run ends with 255; a script that leaves by ESC, as
    // in the tests below, ends with 0.
    EXPECT_EQ(run.exit_code, 255);
    const Screen& probe = run.At(keys, "probe");
    // Makes sure the card was really selected; otherwise the probe could be judging the menu for
    // another chip.
    if (card) {
        EXPECT_EQ(probe.Row(7), At(13, "Selected PCI card: PCI or AGP card at 00:0B:00")) << probe.Text();
    }
    auto [row, text] = OpenedBy(c.item);
    if (c.enabled) {
        EXPECT_EQ(probe.Row(row), text) << probe.Text();
    } else {
        // Row 10 shows that no submenu replaced the main menu; the cleared rows show that no file
        // prompt or question appeared either.
        EXPECT_EQ(probe.Row(10), kMainFirstRow) << probe.Text();
        EXPECT_TRUE(ProgressRowsClear(probe)) << probe.Text();
    }
    // Ctrl-Break passes through the exit handler: write access off, log closed.
    ASSERT_GE(run.log.size(), 3u);
    EXPECT_TRUE(LoggedInOrder(
        run.log, {"Exiting RomSmith...", "Turning off logging, shutting down to real mode", std::string(78, '-')}))
        << LogText(run.log);
}

// The same item is tried on different chips because the answer depends on the chip: kCmos opens
// for the unknown board chip but not for the card, and kAdvanced opens for BFB6 alone. The lambda
// turns each name into part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Chips, MainMenuItem,
                         ::testing::Values(ItemCase{"UnknownSavesBackup", "0000", main_item::kSaveBackup, true},
                                           ItemCase{"UnknownFlashIncluding", "0000", main_item::kFlashIncluding, false},
                                           ItemCase{"UnknownFlashBackup", "0000", main_item::kFlashBackup, false},
                                           ItemCase{"UnknownCmos", "0000", main_item::kCmos, true},
                                           ItemCase{"UnknownAdvanced", "0000", main_item::kAdvanced, false},
                                           ItemCase{"WholeChipFlashIncluding", "DA8C", main_item::kFlashIncluding,
                                                    true},
                                           ItemCase{"WholeChipCmos", "DA8C", main_item::kCmos, true},
                                           ItemCase{"WholeChipAdvanced", "DA8C", main_item::kAdvanced, false},
                                           ItemCase{"SectoredAdvanced", "BFB6", main_item::kAdvanced, true},
                                           ItemCase{"CardFlashIncluding", "", main_item::kFlashIncluding, true},
                                           ItemCase{"CardSavesBackup", "", main_item::kSaveBackup, true},
                                           ItemCase{"CardCmos", "", main_item::kCmos, false},
                                           ItemCase{"CardAdvanced", "", main_item::kAdvanced, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(UnknownChip, SavesA128KBackupAndRedetectsWithoutWriting) {
    Bench bench("0000");
    const std::string contents = RandomImage(kChipSize, 22);
    bench.SetChip(contents);
    Keys keys;
    // ENTER alone accepts the name already in the prompt, which is why the file looked for below
    // is backup.bin.
    keys.Mark("start").Choose(main_item::kSaveBackup).Press("ENTER");
    keys.Choose(main_item::kRedetect).Mark("redetected").Choose(main_item::kFlashIncluding).Mark("still disabled");
    keys.Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    const Screen& start = run.At(keys, "start");
    EXPECT_EQ(start.Row(5), " (FFFF,FFFF)   Flash ROM chip: UNKNOWN") << start.Text();
    EXPECT_EQ(start.Row(6), At(18, "Organisation: N/A (Is write protect disabled?)"));
    EXPECT_EQ(fs::file_size(bench.Work() / "backup.bin"), 128u * 1024);
    // The expected bytes are the last 131072 of the image, so a backup of the right size taken
    // from the chip's lower part would still fail.
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.bin") == contents.substr(contents.size() - 128 * 1024))
        << "the 128 KB below 4 GB";
    EXPECT_EQ(run.At(keys, "redetected").Row(5), " (FFFF,FFFF)   Flash ROM chip: UNKNOWN");
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "still disabled")));
    // The message must appear on both sides of the restart line, which proves that detection ran a
    // second time.
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flash ROM chip not detected", "Restarting RomSmith...",
                                        "Flash ROM chip not detected", "Welcome back"}))
        << LogText(run.log);
    EXPECT_TRUE(bench.Chip() == contents);
}

TEST(WholeChip, FlashIncludingTheBootBlockWritesTheWholeChip) {
    Bench bench("DA8C");
    const std::string image = RandomImage(kChipSize, 16);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    // ENTER ends the typed name and Y confirms the write; the mark comes before ESC so that the
    // result on row 8 is still on the screen.
    keys.Mark("start").Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y").Mark("after").Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "start").Row(6), At(18, "Organisation: bulk erase (256K)"));
    EXPECT_EQ(run.At(keys, "after").Row(8), kSuccess);
    EXPECT_TRUE(bench.Chip() == image);
}

}  // namespace
}  // namespace romsmith::e2e
