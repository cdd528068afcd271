/*
 * Drives LineInput with scripted keys on an emulated PC and checks the string it returns along
 * with the text, colour and cursor it leaves on the screen. RunLineInput writes a prompt, hands
 * over the keys and then calls the editor, so the edited line begins in the cell after the prompt.
 * Expected text is padded to the end of the row, which makes leftovers of a longer, earlier text
 * fail as well. The selector tests also put files in a working folder, because Enter on an empty
 * line opens a list to choose from.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console_kit_fixture.h"

namespace romsmith {
namespace {

using testing_pc::AttributeIs;
using testing_pc::Cells;
using testing_pc::KitOnPc;
using testing_pc::WorkingFolder;

constexpr int kPromptColumn = 12;
// The prompt's six cells start at column 12, so the line starts at 12 + 6 = 18. A change to the
// prompt's text or column has to be matched here.
constexpr int kLineColumn = 18;
constexpr int kRow = 20;

// The prompt the caller writes, and the editor started right after it in
// white on black.
std::string RunLineInput(KitOnPc& on, const std::string& default_text, uint8_t max_length, const std::string& keys) {
    on.console.SetTextColor(colour::kWhite);
    on.console.MoveTo({.row = kRow, .column = kPromptColumn});
    on.console.Write("Name: ");
    // The keys go in before the call because LineInput returns only once the edit is over.
    on.Keys(keys);
    return LineInput(on.kit, default_text, max_length);
}

std::string Shown(const TextScreen& screen) { return Cells(screen, kRow, kLineColumn, 80); }

// The row has 80 - 18 + 1 = 63 cells from the line's start, so "backup.bin" gets 53 blanks. The
// text needs one byte per cell and at most 63 of them; a longer one would wrap the unsigned
// subtraction around.
std::string Field(const std::string& text) {
    return text + std::string(size_t(80 - kLineColumn + 1) - text.size(), ' ');
}

TEST(LineInput, EditsTheLine) {
    struct Case {
        const char* name;
        const char* default_text;
        uint8_t max_length;
        const char* keys;
        const char* result;
        int cursor_index;  // where the cursor stands at the end, from the line's start
        // The line's cells when they differ from the result: names are
        // UTF-8 on disk and one code page 437 cell per character on screen.
        const char* shown = nullptr;
    };
    // The first key decides what becomes of the default: with "abc" and a limit of 3, x replaces
    // it, y and z fill the line and w is dropped, giving "xyz". The literal after \xFF is split
    // because b is a hex digit and would join the escape.
    const Case cases[] = {
        {"Enter takes the default", "backup.bin", 45, "ENTER", "backup.bin", 10},
        {"typing replaces the whole default", "backup.bin", 45, "x ENTER", "x", 1},
        {"a default of full length is replaced too", "abc", 3, "x y z w ENTER", "xyz", 3},
        {"backspace edits the default", "backup.bin", 45, "BKSP ENTER", "backup.bi", 9},
        {"a default erased with backspace gives the empty text", "ab", 45, "BKSP BKSP ENTER", "", 0},
        {"a default erased with Del gives the empty text", "ab", 45, "HOME DEL DEL ENTER", "", 0},
        {"a cursor key first keeps the default to edit", "backup.bin", 45, "HOME x ENTER", "xbackup.bin", 1},
        {"characters are inserted, never overwritten", "", 45, "a b c LEFT LEFT x ENTER", "axbc", 2},
        {"typing stops at the maximum length", "", 5, "\"abcdefg\" ENTER", "abcde", 5},
        {"inserting into a full line is ignored", "", 3, "a b c HOME x ENTER", "abc", 0},
        {"backspace deletes before the cursor", "", 45, "a b c LEFT BKSP ENTER", "ac", 1},
        {"backspace at the start does nothing", "", 45, "a HOME BKSP ENTER", "a", 0},
        {"Del deletes at the cursor", "", 45, "a b c HOME RIGHT DEL ENTER", "ac", 1},
        {"Del at the end does nothing", "", 45, "a b DEL ENTER", "ab", 2},
        {"Right stops at the end of the text", "", 45, "a RIGHT RIGHT b ENTER", "ab", 2},
        {"End goes behind the text", "", 45, "a b HOME END c ENTER", "abc", 3},
        {"other keys are ignored", "", 45, "a TAB F1 UP PGDN b ENTER", "ab", 2},
        {"blanks are characters", "", 45, "a \" \" b ENTER", "a b", 3},
        {"typed characters beyond ASCII", "", 45, "\"bïos ü.bin\" ENTER", "bïos ü.bin", 10, "b\x8Bos \x81.bin"},
        // The name given back holds every character's bytes, also those the
        // screen can only show as "?".
        {"a default CP437 lacks a character of is kept whole", "b€.bin", 45, "ENTER", "b€.bin", 6, "b?.bin"},
        {"editing beside such a character keeps it", "b€.bin", 45, "HOME RIGHT RIGHT é ENTER", "b€é.bin", 3,
         "b?\x82.bin"},
        {"backspace takes the whole character", "bö€", 45, "BKSP BKSP ENTER", "b", 1},
        {"Del takes the whole character", "€x", 45, "HOME DEL ENTER", "x", 0},
        {"the maximum length counts characters", "", 3, "\"äöüß\" ENTER", "äöü", 3, "\x84\x94\x81"},
        {"a byte of no character is kept",
         "a\xFF"
         "b",
         45, "END c ENTER",
         "a\xFF"
         "bc",
         4, "a?bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitOnPc on;
        std::string result;
        EXPECT_NO_THROW(result = RunLineInput(on, c.default_text, c.max_length, c.keys));
        EXPECT_EQ(result, c.result);
        const std::string shown = c.shown != nullptr ? c.shown : c.result;
        EXPECT_EQ(Shown(on.screen), Field(shown));
        // For an empty text the last column is 17, one before the first, so the range holds no
        // cell.
        EXPECT_TRUE(AttributeIs(on.screen, kRow, kLineColumn, kLineColumn + int(shown.size()) - 1, 0x0F));
        EXPECT_EQ(Cells(on.screen, kRow, kPromptColumn, kLineColumn - 1), "Name: ");
        // The index counts characters, not bytes: "bïos ü.bin" takes 12 bytes but puts the cursor
        // at 18 + 10 = 28.
        EXPECT_EQ(on.screen.Cursor().column, kLineColumn + c.cursor_index);
        EXPECT_EQ(on.screen.Cursor().row, kRow);
    }
}

TEST(LineInput, EscapeGivesTheEmptyTextWhateverWasTyped) {
    for (const char* keys : {"ESC", "x ESC", "BKSP ESC"}) {
        SCOPED_TRACE(keys);
        KitOnPc on;
        EXPECT_EQ(RunLineInput(on, "backup.bin", 45, keys), "");
    }
}

TEST(LineInput, ShowsTheDefaultWithTheCursorBehindIt) {
    KitOnPc on;
    RunLineInput(on, "backup.cmo", 45, "ENTER");
    // One key means one recorded wait, which holds the screen as it was before that key was
    // handled.
    ASSERT_EQ(on.waits.size(), 1u);
    EXPECT_EQ(Shown(on.waits[0].screen), Field("backup.cmo"));
    EXPECT_EQ(on.waits[0].screen.Cursor().column, kLineColumn + 10);
}

TEST(LineInput, LineLongerThanTheRowGoesOnAtTheNextRow) {
    KitOnPc on;
    const std::string typed(70, 'n');
    EXPECT_EQ(RunLineInput(on, "", 100, "\"" + typed + "\" HOME END BKSP ENTER"), std::string(69, 'n'));
    // Of the 70 characters typed, 63 fill this row and 7 go to the next; Backspace leaves 6 there,
    // with the cursor in column 7.
    EXPECT_EQ(Shown(on.screen), std::string(63, 'n'));
    EXPECT_EQ(Cells(on.screen, kRow + 1, 1, 8), "nnnnnn  ");
    EXPECT_EQ(on.screen.Cursor().column, 7);
    EXPECT_EQ(on.screen.Cursor().row, kRow + 1);
}

// --- With the file selector ----------------------------------------------------

TEST(LineInputSelector, EnterOnAnEmptyLineOpensTheSelectorAndItsChoiceComesBack) {
    WorkingFolder folder;
    folder.AddFile("BIOS.BIN");
    KitOnPc on;
    // Enter opens the list (".." then the file), Down and Enter choose the
    // file, the last Enter confirms the line.
    EXPECT_EQ(RunLineInput(on, "", 45, "ENTER DOWN ENTER ENTER"), "BIOS.BIN");
    // One wait per key: wait 1 shows the open list, wait 3 the line with the chosen name before
    // the last Enter.
    ASSERT_EQ(on.waits.size(), 4u);
    // The list shows the name in lower case with its extension aligned, while the name returned
    // keeps the case it has on disk.
    EXPECT_EQ(Cells(on.waits[1].screen, 10, 2, 15), " bios    .bin ");
    EXPECT_EQ(Shown(on.waits[3].screen), Field("BIOS.BIN"));
    EXPECT_EQ(on.waits[3].screen.Cursor().column, kLineColumn + 8);
    EXPECT_EQ(on.waits[3].cursor_shape, 0x0607);
}

TEST(LineInputSelector, ChosenUtf8NameComesBackAsOnDiskAndShowsInCp437) {
    WorkingFolder folder;
    folder.AddFile("bïos €.bin");
    KitOnPc on;
    EXPECT_EQ(RunLineInput(on, "", 45, "ENTER DOWN ENTER ENTER"), "bïos €.bin");
    EXPECT_EQ(Shown(on.screen), Field("b\x8Bos ?.bin"));
    EXPECT_EQ(on.screen.Cursor().column, kLineColumn + 10);
}

TEST(LineInputSelector, CancelledSelectorLeavesTheLineEmptyForTyping) {
    WorkingFolder folder;
    folder.AddFile("bios.bin");
    KitOnPc on;
    // The second Enter meets a line that is no longer empty, so it confirms instead of opening the
    // list again.
    EXPECT_EQ(RunLineInput(on, "", 45, "ENTER ESC a ENTER"), "a");
    EXPECT_EQ(Shown(on.screen), Field("a"));
    EXPECT_EQ(Cells(on.screen, 9, 2, 17), std::string(16, ' ')) << "the list is cleared";
}

TEST(LineInputSelector, ChosenNameLongerThanTheLineIsKeptWhole) {
    WorkingFolder folder;
    folder.AddFile("my-board-v2.bin");
    KitOnPc on;
    // The name has 15 characters against a limit of 10. The x is dropped, so a line already past
    // the limit must count as full, and a chosen name is not replaced by typing as a default is.
    EXPECT_EQ(RunLineInput(on, "", 10, "ENTER DOWN ENTER x ENTER"), "my-board-v2.bin");
}

}  // namespace
}  // namespace romsmith
