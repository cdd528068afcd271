/*
 * Checks how a TextScreen, whose cells hold code page 437 bytes, is turned into UTF-8 text. The
 * character mapping is tested first, since the screen dumps are built on it; the dump of one
 * screen is then the measure for trace entries and for the written dump file. The trace tests
 * follow a file through open, append and close, in both start modes. The last test covers plain
 * text output, where the rows in use are worked out first and then passed on to limit what is
 * printed.
 */
#include "host/screen_dump.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"
#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

TEST(Cp437, MapsTheCharactersTheProgramDraws) {
    struct Case {
        uint8_t code;
        char32_t unicode;
        const char* utf8;
    };
    // Codes below 20h have pictures here (01h is a face, 03h a heart) instead of being control
    // characters, while 00h shows as a blank.
    const Case cases[] = {
        {0xC9, U'\u2554', "╔"}, {0xCD, U'\u2550', "═"}, {0xBB, U'\u2557', "╗"}, {0xBA, U'\u2551', "║"},
        {0xC8, U'\u255A', "╚"}, {0xBC, U'\u255D', "╝"}, {0xB1, U'\u2592', "▒"}, {0xDB, U'\u2588', "█"},
        {0xAE, U'\u00AB', "«"}, {0xAF, U'\u00BB', "»"}, {0x01, U'\u263A', "☺"}, {0x03, U'\u2665', "♥"},
        {0x7F, U'\u2302', "⌂"}, {0x82, U'\u00E9', "é"}, {0xE1, U'\u00DF', "ß"}, {0xFF, U'\u00A0', "\u00A0"},
        {'A', U'A', "A"},       {0x00, U' ', " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode);
        EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
    }
}

// The loop starts at 1 because 00h maps to a space, as 20h does, and would count as a duplicate.
// The insert reports false when the character was already in the set.
TEST(Cp437, EveryCodeAbove00hHasItsOwnCharacter) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        EXPECT_TRUE(seen.insert(Cp437ToUnicode(uint8_t(code))).second) << "duplicate at " << code;
    }
    // Printable ASCII maps to itself. The range stops short of 7Fh, which is the house character
    // and not a control code.
    for (int code = 0x20; code < 0x7F; ++code) EXPECT_EQ(Cp437ToUnicode(uint8_t(code)), char32_t(code));
}

// Gives a screen with text in three places: two four-character rows from column 33, and a last row
// ending in blanks that a dump has to drop.
TextScreen ScreenWithProgressBox() {
    TextScreen screen;
    screen.MoveTo({.row = 19, .column = 33});
    screen.Write("\xC9\xCD\xCD\xBB");
    screen.MoveTo({.row = 20, .column = 33});
    screen.Write("\xBA\xB1\xAE\xAF");
    screen.MoveTo({.row = 25, .column = 1});
    screen.Write("hint   ");
    return screen;
}

TEST(ScreenDump, Writes25LinesInUtf8WithoutTrailingBlanks) {
    const std::string dump = ScreenDumpText(ScreenWithProgressBox());
    std::string expected;
    for (int row = 1; row <= 25; ++row) {
        // Column 33 means 32 blanks before the text. Leading blanks are kept, and a row without
        // text still gives its line break, so the dump has 25 lines whatever is drawn.
        if (row == 19) expected += std::string(32, ' ') + "╔══╗";
        if (row == 20) expected += std::string(32, ' ') + "║▒«»";
        if (row == 25) expected += "hint";
        expected += "\n";
    }
    EXPECT_EQ(dump, expected);
}

TEST(ScreenDump, TraceEntryIsTheDumpAndALineOf80EqualSigns) {
    const TextScreen screen = ScreenWithProgressBox();
    EXPECT_EQ(ScreenTraceEntry(screen), ScreenDumpText(screen) + std::string(80, '=') + "\n");
}

TEST(ScreenDump, TraceFileGathersOneEntryPerScreen) {
    testing::TemporaryFolder folder;
    // The old content is there to be lost: if Truncate kept it, both the size and the "one" at the
    // start would be wrong.
    folder.WriteFile("trace.txt", "from before\n");
    TextScreen screen;
    ScreenTrace trace;
    ASSERT_TRUE(trace.Open(folder / "trace.txt", ScreenTrace::Start::Truncate).ok());
    screen.Write("one");
    ASSERT_TRUE(trace.Append(screen).ok());
    screen.Write(" two");
    ASSERT_TRUE(trace.Append(screen).ok());
    // Flushed at each entry: complete while still open.
    const std::string first = ScreenTraceEntry(screen);
    // The entry measured here is the second, with "one two". The first entry held only "one", four
    // characters fewer for the missing " two", hence twice the size less 4. An entry still sitting
    // in a buffer would make the file shorter.
    EXPECT_EQ(folder.ReadFile("trace.txt").size(), 2 * first.size() - 4);
    ASSERT_TRUE(trace.Close().ok());

    TextScreen blank;
    ASSERT_TRUE(trace.Open(folder / "trace.txt", ScreenTrace::Start::Append).ok());
    ASSERT_TRUE(trace.Append(blank).ok());
    ASSERT_TRUE(trace.Close().ok());
    const std::string text = folder.ReadFile("trace.txt");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with "one". It also shows that opening again with Append kept the earlier
    // entries.
    EXPECT_EQ(text.rfind("one\n", 0), 0u);
    EXPECT_NE(text.find("one two\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - ScreenTraceEntry(blank).size()), ScreenTraceEntry(blank));
}

TEST(ScreenDump, WritingToAMissingFolderSaysSo) {
    testing::TemporaryFolder folder;
    // The parent folder is not created on the way; the write fails, and the message carries the
    // path.
    const Result<void> status = WriteScreenDump(TextScreen{}, folder / "nodir/screen.txt");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("nodir/screen.txt"), std::string::npos);

    ASSERT_TRUE(WriteScreenDump(ScreenWithProgressBox(), folder / "screen.txt").ok());
    EXPECT_EQ(folder.ReadFile("screen.txt"), ScreenDumpText(ScreenWithProgressBox()));
}

TEST(PlainText, KeepsRowsThroughTheLastDrawnOneOrTheCursor) {
    struct Case {
        const char* what;
        int text_row;  // 0: nothing written
        int cursor_column;
        int cursor_row;
        int expected_rows;
    };
    // A cursor in column 1 does not make its own row count: text in row 3 with the cursor at the
    // start of row 4 gives 3. Past column 1 it does: text in row 2 with the cursor in row 7,
    // column 5 gives 7. Text below the cursor still counts.
    const Case cases[] = {
        {"blank screen, cursor home", 0, 1, 1, 0},     {"text above a cursor at the start of a line", 3, 1, 4, 3},
        {"cursor after text on its line", 3, 6, 3, 3}, {"cursor below the text, past column 1", 2, 5, 7, 7},
        {"text below the cursor", 20, 1, 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen screen;
        if (c.text_row != 0) {
            screen.MoveTo({.row = c.text_row, .column = 1});
            screen.Write("text");
        }
        // The cursor is placed after the text is written, because writing moves it.
        screen.MoveTo({.row = c.cursor_row, .column = c.cursor_column});
        EXPECT_EQ(RowsInUse(screen), c.expected_rows);
    }

    TextScreen screen;
    screen.WriteLine("RomSmith \xC4 done   ");
    screen.WriteLine();
    screen.WriteLine("bye");
    // Three finished lines leave the cursor at the start of row 4, so three rows are in use. The
    // empty middle line stays and the blanks after "done" go.
    EXPECT_EQ(PlainText(screen, RowsInUse(screen)), "RomSmith ─ done\n\nbye\n");
}

}  // namespace
}  // namespace romsmith::host
