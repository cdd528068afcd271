#include "ui/file_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console_kit_fixture.h"

namespace romsmith {
namespace {

using testing_pc::AttributeIs;
using testing_pc::Cells;
using testing_pc::KitOnPc;
using testing_pc::WorkingFolder;

constexpr uint8_t kTextColour = colour::kYellow;

std::string Repeat(const std::string& token, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += token + " ";
    return keys;
}

// Rows 9 to 22 show entries top to top + 13 of the displayed forms, the
// selected one on blue; the rest of the list area is blank.
void ExpectList(const TextScreen& screen, const std::vector<std::string>& shown, int top, int selected) {
    for (int row = 9; row <= 22; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const int index = top + row - 9;
        std::string line(14, ' ');
        if (index <= int(shown.size())) line.replace(1, shown[size_t(index - 1)].size(), shown[size_t(index - 1)]);
        EXPECT_EQ(Cells(screen, row, 2, 15), line);
        EXPECT_TRUE(AttributeIs(screen, row, 2, 15, index == selected ? 0x10 | kTextColour : kTextColour));
        EXPECT_EQ(Cells(screen, row, 16, 17), "  ");
    }
}

class FileSelectorTest : public ::testing::Test {
protected:
    std::string Select(const std::string& keys, std::function<void(size_t)> before_each = {}) {
        on.console.SetTextColor(kTextColour);
        on.console.MoveTo({.row = 20, .column = 40});
        on.Keys(keys, std::move(before_each));
        std::string chosen;
        EXPECT_NO_THROW(chosen = SelectFile(on.kit)) << "the selector wanted more keys";
        EXPECT_EQ(on.waits.size(), host::ParseKeyScript(keys)->size()) << "the selector ended early";
        return chosen;
    }
    std::filesystem::path Here() const { return std::filesystem::current_path(); }

    WorkingFolder folder;
    KitOnPc on;
};

// --- The listing ----------------------------------------------------------------------

class MixedFolderTest : public FileSelectorTest {
protected:
    void SetUp() override {
        for (const char* name : {"src", "Docs", "-x", "Sub-Directory-Long"}) folder.AddDirectory(name);
        for (const char* name :
             {"BIOS.BIN", "readme", "a.txt", "my-board-v2.bin", "image.tar.gz", "Zeta.Bin", ".hidden"})
            folder.AddFile(name);
    }
    // In list order: ".." first, directories, then files, each by its 8.3
    // form; shown in it when they are DOS names, else whole or cut.
    const std::vector<std::string> shown_ = {
        "..",           "-X",           "DOCS",         "SRC",           "Sub-Di~y-Long", ".hidden",
        "a       .txt", "bios    .bin", "image.tar.gz", "my-boa~v2.bin", "readme",        "zeta    .bin",
    };
};

TEST_F(MixedFolderTest, ListsDirectoriesFirstInUpperCaseThenFilesInLowerCase) {
    EXPECT_EQ(Select("ESC"), "");
    const testing_pc::KeyWait& wait = on.waits[0];
    ExpectList(wait.screen, shown_, 1, 1);
    EXPECT_EQ(wait.cursor_shape, 0x2000);
    // Cancelled: the list area is cleared, the cursor is back where it was.
    for (int row = 9; row <= 22; ++row) EXPECT_EQ(Cells(on.screen, row, 2, 17), std::string(16, ' ')) << row;
    EXPECT_EQ(on.screen.Cursor().column, 40);
    EXPECT_EQ(on.screen.Cursor().row, 20);
    EXPECT_EQ(on.pc->CursorShape(), 0x0607);
    EXPECT_EQ(on.screen.Attribute(), kTextColour);
}

TEST_F(MixedFolderTest, ChosenFileComesBackByItsNameOnDisk) {
    struct Case {
        const char* keys;
        const char* chosen;
    };
    const Case cases[] = {
        {"END ENTER", "Zeta.Bin"},
        {"END UP ENTER", "readme"},
        {"END UP UP ENTER", "my-board-v2.bin"},
        {"END UP UP UP ENTER", "image.tar.gz"},
        {"END UP UP UP UP ENTER", "BIOS.BIN"},
        {"HOME DOWN DOWN DOWN DOWN DOWN ENTER", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        on.waits.clear();
        EXPECT_EQ(Select(c.keys), c.chosen);
        EXPECT_EQ(Here(), folder.path());
        EXPECT_EQ(Cells(on.screen, 9, 2, 17), std::string(16, ' '));
    }
}

TEST_F(MixedFolderTest, EntersADirectoryByItsNameOnDisk) {
    folder.AddFile("Sub-Directory-Long/Inner.Bin");
    EXPECT_EQ(Select("DOWN DOWN DOWN DOWN ENTER DOWN ENTER"), "Inner.Bin");
    ExpectList(on.waits[5].screen, {"..", "inner   .bin"}, 1, 1);
    EXPECT_EQ(Here(), folder.path() / "Sub-Directory-Long") << "the directory stays where the user went";
}

// --- Moving and scrolling -----------------------------------------------------------

TEST_F(FileSelectorTest, PageKeysAndScrollingKeepTheHighlightInView) {
    struct Case {
        int files;  // the list holds ".." and these
        std::string keys;
        int selected;
        int top;
    };
    const Case cases[] = {
        {19, Repeat("DOWN", 9) + "PGDN", 20, 7},  // entry 10 of 20 to the last
        {19, Repeat("DOWN", 9) + "PGUP", 1, 1},   // and to the first
        {19, "PGDN", 14, 1},                      // the bottom line, no scrolling
        {19, "PGDN DOWN", 15, 2},
        {19, "UP", 1, 1},
        {19, "END", 20, 7},
        {19, "END DOWN", 20, 7},
        {19, "END PGUP", 7, 7},
        {19, "END PGUP UP", 6, 6},
        {19, "END HOME", 1, 1},
        {19, Repeat("DOWN", 25), 20, 7},
        {39, "PGDN PGDN", 27, 14},
        {39, "END", 40, 27},
        {39, "END PGUP PGUP", 14, 14},
        {39, "END PGUP PGUP PGUP", 1, 1},
        {39, "END HOME", 1, 1},
        {5, "END", 6, 1},
        {5, "END PGUP", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files: " + c.keys);
        WorkingFolder files;
        std::vector<std::string> shown = {".."};
        for (int i = 1; i <= c.files; ++i) {
            const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i);
            files.AddFile(name);
            shown.push_back(name);
        }
        KitOnPc run;
        run.console.SetTextColor(kTextColour);
        run.Keys(c.keys + " ESC");
        EXPECT_NO_THROW((void)SelectFile(run.kit));
        if (run.waits.empty()) {
            ADD_FAILURE() << "the selector never waited for a key";
            continue;
        }
        ExpectList(run.LastWait(), shown, c.top, c.selected);
    }
}

// --- Into directories and back --------------------------------------------------------

class TreeTest : public FileSelectorTest {
protected:
    void SetUp() override {
        for (int i = 1; i <= 20; ++i) folder.AddDirectory(Name(i));
        folder.AddDirectory("Dir16/Deeper");
        folder.AddFile("Dir16/Inner.Bin");
        for (int i = 1; i <= 20; ++i) shown_.push_back("DIR" + Name(i).substr(3));
    }
    static std::string Name(int i) {
        char name[8];
        std::snprintf(name, sizeof name, "Dir%02d", i);
        return name;
    }
    std::vector<std::string> shown_ = {".."};
};

TEST_F(TreeTest, ComingBackOutOfADirectoryReturnsToThePlaceItWasEnteredFrom) {
    // To Dir16 (entry 17, scrolled), into it, into Deeper, out twice.
    const std::string keys = "END UP UP UP UP ENTER DOWN ENTER ENTER UP ENTER ESC";
    EXPECT_EQ(Select(keys), "");
    const auto& waits = on.waits;
    ExpectList(waits[5].screen, shown_, 8, 17);
    const std::vector<std::string> inner = {"..", "DEEPER", "inner   .bin"};
    ExpectList(waits[6].screen, inner, 1, 1);
    ExpectList(waits[8].screen, {".."}, 1, 1);
    ExpectList(waits[9].screen, inner, 1, 2);
    ExpectList(waits[11].screen, shown_, 8, 17);
    EXPECT_EQ(Here(), folder.path());
}

TEST_F(TreeTest, DirectoryThatCannotBeEnteredLeavesTheList) {
    // Dir02 disappears before Enter is pressed on it.
    EXPECT_EQ(Select("DOWN DOWN ENTER ESC",
                     [&](size_t wait) {
                         if (wait == 2) std::filesystem::remove(folder.path() / "Dir02");
                     }),
              "");
    ExpectList(on.waits[3].screen, shown_, 1, 3);
    EXPECT_EQ(Here(), folder.path());
}

TEST_F(TreeTest, RememberedPlaceIsKeptWithinAParentThatShrank) {
    // While Dir16 is open, its parent loses most of its directories.
    const std::string keys = "END UP UP UP UP ENTER ENTER ESC";
    EXPECT_EQ(Select(keys,
                     [&](size_t wait) {
                         if (wait != 6) return;
                         for (int i = 1; i <= 19; ++i) {
                             if (i != 16) std::filesystem::remove(folder.path() / Name(i));
                         }
                     }),
              "");
    ExpectList(on.waits[7].screen, {"..", "DIR16", "DIR20"}, 1, 3);
}

// --- Drives -----------------------------------------------------------------------------

TEST_F(FileSelectorTest, DriveBarListsTheValidDrivesWithTheCurrentOneHighlighted) {
    folder.AddFile("bios.bin");
    EXPECT_EQ(Select("TAB ESC ESC"), "");
    const TextScreen& bar = on.waits[1].screen;
    EXPECT_EQ(Cells(bar, 22, 25, 80), " A  C " + std::string(50, ' '));
    EXPECT_TRUE(AttributeIs(bar, 22, 25, 27, kTextColour));
    EXPECT_TRUE(AttributeIs(bar, 22, 28, 30, 0x20 | kTextColour));
    const TextScreen& after = on.waits[2].screen;
    EXPECT_EQ(Cells(after, 22, 25, 80), std::string(56, ' '));
    ExpectList(after, {"..", "bios    .bin"}, 1, 1);
}

TEST_F(FileSelectorTest, DriveThatCannotBeEnteredKeepsTheList) {
    folder.AddFile("bios.bin");
    // The bar closes on Enter, Tab, a letter and Escape.
    for (const char* keys : {"TAB LEFT ESC ESC", "TAB LEFT ENTER ESC", "TAB LEFT TAB ESC", "TAB d ESC", "TAB Z ESC",
                             "TAB RIGHT RIGHT ESC ESC"}) {
        SCOPED_TRACE(keys);
        on.waits.clear();
        EXPECT_EQ(Select(keys), "");
        ExpectList(on.LastWait(), {"..", "bios    .bin"}, 1, 1);
        EXPECT_EQ(Here(), folder.path());
    }
    EXPECT_EQ(Cells(on.waits[3].screen, 22, 25, 30), " A  C ");
    EXPECT_TRUE(AttributeIs(on.waits[3].screen, 22, 28, 30, 0x20 | kTextColour)) << "Right stops at the last drive";
}

TEST_F(FileSelectorTest, DriveCIsTheRootOfTheFileSystem) {
    for (const char* keys : {"TAB ENTER", "TAB c", "TAB TAB"}) {
        SCOPED_TRACE(keys);
        std::filesystem::current_path(folder.path());
        on.waits.clear();
        EXPECT_EQ(Select(std::string(keys) + " ESC"), "");
        EXPECT_EQ(Here(), std::filesystem::path("/"));
        EXPECT_NE(Cells(on.LastWait(), 9, 2, 15), " ..           ") << "the root has no parent";
    }
}

TEST(DriveValid, AsTheDiskBiosAndDosReportTheDrives) {
    KitOnPc on;
    for (char letter = '@'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(DriveValid(*on.pc, letter), letter == 'A' || letter == 'C');
    }
    EXPECT_FALSE(DriveValid(*on.pc, 'c'));
}

TEST(DriveValid, DriveThatDosSelectsButItsParserRefusesIsInvalid) {
    // A DOS on which every drive can be selected, whose parser refuses the
    // drive letters from F on.
    KitOnPc on;
    uint8_t current = 2;
    on.pc->SetInterruptHandler(0x21, [&](CpuRegs regs) {
        regs.carry = false;
        switch (regs.ah()) {
            case 0x0E: current = uint8_t(regs.dx()); break;
            case 0x19: regs.set_ax(uint16_t(0x1900 | current)); break;
            case 0x48: regs.set_ax(0x2000); break;
            case 0x29: {
                const uint8_t letter = on.pc->Read8(RealModeAddress(regs.ds, uint16_t(regs.esi)));
                regs.set_ax(letter >= 'F' ? 0x29FF : 0x2900);
                break;
            }
            default: break;
        }
        return regs;
    });
    EXPECT_TRUE(DriveValid(*on.pc, 'D'));
    EXPECT_TRUE(DriveValid(*on.pc, 'E'));
    EXPECT_FALSE(DriveValid(*on.pc, 'F'));
    EXPECT_EQ(current, 2) << "the current drive is selected back";
}

// --- Scanning and sorting -----------------------------------------------------------------

TEST_F(FileSelectorTest, ScanKeepsTheFirstEntriesThatFitTheListBuffer) {
    for (int i = 0; i <= int(file_selector::kMaxEntries); ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%04d", i);
        folder.AddFile(name);
    }
    const DirectoryScan scan = ScanDirectory(on.files);
    ASSERT_TRUE(scan.Readable);
    ASSERT_EQ(scan.Entries.size(), 5459u);
    EXPECT_EQ(scan.Entries.front().Name, "..");
    EXPECT_EQ(scan.Entries.back().Name, "f5457");
}

TEST(DirectoryEntry, HoldsTheEightThreeFormOfAName) {
    struct Case {
        const char* name;
        bool directory;
        const char* shown;
    };
    const Case cases[] = {
        {"BIOS.BIN", false, "bios    .bin"},
        {"readme", false, "readme  "},
        {"src", true, "SRC     "},
        {"..", true, "..      "},
        {"Program.Files", true, "PROGRAM .FI~"},
        {"eightchr.ext", false, "eightchr.ext"},
        {"ninechars.x", false, "ninecha~.x  "},
        {"a.b.c", false, "a       .b.c"},
        {"trailing.", false, "trailing"},
        {"caf\x82.bin", false, "caf\x82    .bin"},  // the name as the screen shows it: code page 437
        {"\x99rdner", true, "\x99RDNER  "},         // only ASCII letters change case
        {"tab\tname", false, "tab?name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DirectoryEntry entry = DirectoryEntry::For(c.name, c.directory);
        EXPECT_EQ(entry.DisplayText(), c.shown);
        EXPECT_EQ(entry.IsDirectory(), c.directory);
    }
}

TEST(IsDosName, ABaseOfUpToEightAndAnExtensionOfUpToThreeInDosCharacters) {
    for (const char* name : {"BIOS.BIN", "bios.bin", "Zeta.Bin", "readme", "eightchr.ext", "-x", "trailing.", "a.b",
                             "caf\x82.bin", "~$tmp.{1}"})
        EXPECT_TRUE(IsDosName(name)) << name;
    for (const char* name :
         {"ninechars.x", "a.b.c", ".hidden", "name.text", "with space", "a+b.bin", "tab\tname", "", "x;1", "[x].bin"})
        EXPECT_FALSE(IsDosName(name)) << name;
}

// The forms a folder's names are listed in, in list order.
std::vector<std::string> ShownForms(const std::vector<std::string>& names) {
    std::vector<ListedEntry> entries;
    for (const std::string& name : names) entries.push_back({DirectoryEntry::For(name, false), name, name});
    SortEntries(entries);
    ChooseShownForms(entries);
    std::vector<std::string> shown;
    for (const ListedEntry& entry : entries) shown.push_back(entry.Shown);
    return shown;
}

TEST(ChooseShownForms, NamesOfOneFolderNeverLookTheSame) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> shown;  // in list order; empty: only that they differ and fit
    };
    const Case cases[] = {
        {"revisions, which the 8.3 form cut to one",
         {"asus-p2b-rev1006.bin", "asus-p2b-rev1008.bin"},
         {"asus-p~06.bin", "asus-p~08.bin"}},
        {"names that fit are whole",
         {"New.Image.bin", "image.tar.gz", ".bashrc"},
         {".bashrc", "image.tar.gz", "New.Image.bin"}},
        {"DOS names that differ in case only give way to the names",
         {"BIOS.BIN", "bios.bin", "old.bin"},
         {"BIOS.BIN", "bios.bin", "old     .bin"}},
        {"a difference in the middle, where the first cut shows none",
         {"report-2020-final-v1.txt", "report-2021-final-v1.txt", "report-2022-final-v1.txt"},
         {}},
        {"temporary files of one program",
         {"bash_tmp_history.aX3kQ9", "bash_tmp_history.b71Lz0", "bash_tmp_history.c0Pq2M", "bash_tmp_history.dd93Ka",
          "bash_tmp_history.e5Tr8W", "bash_tmp_history.f2Nn4C"},
         {}},
        {"names alike but for a control code, and one the cut would give",
         {"tab\tname", "tab\nname", "tab?name", "abcdef~ghijkl", "abcdefXXghijkl"},
         {}},
        {"long names alike at both ends",
         {"aaaaaaaaaaaaaaa1zzzzzzzzzzzzzz", "aaaaaaaaaaaaaaa2zzzzzzzzzzzzzz", "aaaaaaaaaaaaaaa3zzzzzzzzzzzzzz"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> shown = ShownForms(c.names);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        }
        std::set<std::string> distinct(shown.begin(), shown.end());
        EXPECT_EQ(distinct.size(), shown.size()) << ::testing::PrintToString(shown);
        for (const std::string& form : shown) EXPECT_LE(form.size(), file_selector::kNameWidth) << form;
    }
}

TEST(ChooseShownForms, ACutKeepsTheNamesStartAndEnd) {
    const std::vector<std::string> shown = ShownForms({"a-very-long-firmware-name.rom"});
    EXPECT_EQ(shown, std::vector<std::string>{"a-very~me.rom"});
}

std::vector<ListedEntry> Entries(const std::vector<std::pair<std::string, bool>>& names) {
    std::vector<ListedEntry> entries;
    for (const auto& [name, directory] : names) entries.push_back({DirectoryEntry::For(name, directory), name});
    return entries;
}

std::vector<std::string> NamesOf(const std::vector<ListedEntry>& entries) {
    std::vector<std::string> names;
    for (const ListedEntry& entry : entries) names.push_back(entry.Name);
    return names;
}

TEST(SortEntries, DirectoriesFirstThenByTheEightThreeFormWithDotDotKeptFirst) {
    std::vector<ListedEntry> entries = Entries({{"..", true},
                                                {"zz.bin", false},
                                                {"README", false},
                                                {"-x", true},
                                                {"readme", false},
                                                {"Readme", false},
                                                {"a.b", false},
                                                {"ab", false},
                                                {"Docs", true}});
    SortEntries(entries);
    EXPECT_EQ(NamesOf(entries),
              (std::vector<std::string>{"..", "-x", "Docs", "a.b", "ab", "README", "Readme", "readme", "zz.bin"}));
}

TEST(SortEntries, OrdersListsOfEverySizeLikeAPlainSort) {
    for (size_t size : {0u, 1u, 2u, 3u, 13u, 100u, 997u}) {
        SCOPED_TRACE(size);
        std::vector<std::pair<std::string, bool>> names;
        uint32_t seed = 12345;
        for (size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            names.push_back({"n" + std::to_string(seed % 1000), (seed >> 16) % 3 == 0});
        }
        std::vector<ListedEntry> entries = Entries(names);
        std::vector<ListedEntry> expected = entries;
        std::sort(expected.begin(), expected.end());
        SortEntries(entries);
        EXPECT_EQ(NamesOf(entries), NamesOf(expected));
    }
}

}  // namespace
}  // namespace romsmith
