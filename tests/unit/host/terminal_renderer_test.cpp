#include "host/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pseudo_terminal.h"
#include "support/colour_escapes.h"

namespace romsmith::host {
namespace {

// The arguments after the flag are the numbers of colours and of colour pairs, and both must
// suffice. Sixteen colours on eight backgrounds take 8 * 16 = 128 pairs, so 16 colours with 127
// pairs fall back to eight and bold. That mode takes 8 * 8 = 64, so 63 pairs leave monochrome.
TEST(TerminalColours, PicksTheModeTheTerminalCanShow) {
    EXPECT_EQ(ChooseColourMode(true, 256, 65536), ColourMode::Sixteen);
    EXPECT_EQ(ChooseColourMode(true, 16, 256), ColourMode::Sixteen);
    EXPECT_EQ(ChooseColourMode(true, 16, 127), ColourMode::EightAndBold);
    EXPECT_EQ(ChooseColourMode(true, 8, 64), ColourMode::EightAndBold);  // xterm
    EXPECT_EQ(ChooseColourMode(true, 8, 63), ColourMode::Monochrome);
    EXPECT_EQ(ChooseColourMode(true, 4, 64), ColourMode::Monochrome);
    EXPECT_EQ(ChooseColourMode(false, 256, 65536), ColourMode::Monochrome);
}

TEST(TerminalColours, PcColoursBecomeCursesColours) {
    // curses numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
    // 6 cyan, 7 white; +8 bright.
    struct Case {
        uint8_t attribute;
        ColourMode mode;
        CellLook expected;
    };
    // The attribute holds the foreground in its low four bits, the background in bits 4 to 6 and
    // blinking in bit 7. PC colours count blue as 1 and red as 4, curses the other way round, so
    // 0x1E (14 on 1) becomes 11 on 4. The pairs listed equal background * 16 + (foreground xor 7)
    // in PC numbers: 1 * 16 + (14 xor 7) = 25. With eight colours it is 1 * 8 + (6 xor 7) = 9, and
    // the bright bit turns into bold. The three flags are bold, reverse and blinking.
    const std::vector<Case> cases = {
        {0x07, ColourMode::Sixteen, {7, 0, 0, false, false, false}},
        {0x1E, ColourMode::Sixteen, {11, 4, 25, false, false, false}},  // yellow on blue
        {0x4C, ColourMode::Sixteen, {9, 1, 75, false, false, false}},   // light red on red
        {0x0A, ColourMode::Sixteen, {10, 0, 13, false, false, false}},  // light green
        {0x03, ColourMode::Sixteen, {6, 0, 4, false, false, false}},    // cyan
        {0x06, ColourMode::Sixteen, {3, 0, 1, false, false, false}},    // brown
        {0x08, ColourMode::Sixteen, {8, 0, 15, false, false, false}},   // dark grey
        {0x8F, ColourMode::Sixteen, {15, 0, 8, false, false, true}},    // blinking white
        {0x1E, ColourMode::EightAndBold, {3, 4, 9, true, false, false}},
        {0x07, ColourMode::EightAndBold, {7, 0, 0, false, false, false}},
        {0x70, ColourMode::EightAndBold, {0, 7, 63, false, false, false}},
        {0x0F, ColourMode::Monochrome, {7, 0, 0, true, false, false}},
        {0x70, ColourMode::Monochrome, {7, 0, 0, false, true, false}},
        {0x4E, ColourMode::Monochrome, {7, 0, 0, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.attribute) << " mode " << int(c.mode));
        EXPECT_EQ(LookFor(c.attribute, c.mode), c.expected);
    }
}

TEST(TerminalColours, PairsAreDistinctForEveryAttribute) {
    for (ColourMode mode : {ColourMode::Sixteen, ColourMode::EightAndBold}) {
        // The number of pairs the mode may use: eight backgrounds times the foregrounds it can
        // tell apart.
        const int limit = mode == ColourMode::Sixteen ? 8 * 16 : 8 * 8;
        // For each pair, the colouring first seen with it; -1 means that none has claimed it yet.
        std::vector<int> owner(size_t(limit), -1);
        // Stopping at 0x7F leaves out only the blink bit, which is a flag of its own in the look
        // and no part of the colouring.
        for (int attribute = 0; attribute < 0x80; ++attribute) {
            const CellLook look = LookFor(uint8_t(attribute), mode);
            SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << attribute << " mode " << int(mode));
            // The pair is used as an index below, so one out of range is reported and skipped
            // before it can reach past the vector.
            if (look.pair < 0 || look.pair >= limit) {
                ADD_FAILURE() << "pair " << look.pair << " is outside 0.." << limit - 1;
                continue;
            }
            // The background is below 16, so this number is different for each combination of the
            // two colours.
            const int colours = look.foreground * 16 + look.background;
            // curses reserves pair 0 for its default white on black, so no other colouring may be
            // given that number.
            if (look.pair == 0) {
                EXPECT_EQ(colours, 7 * 16 + 0) << "pair 0 is grey on black";
            }
            // Several attributes may share a pair as long as their colours agree. With eight
            // colours, 0x06 and 0x0E differ only in bold and can both use one pair; a pair claimed
            // by two different colourings fails.
            if (owner[size_t(look.pair)] == -1) owner[size_t(look.pair)] = colours;
            EXPECT_EQ(owner[size_t(look.pair)], colours) << "pair " << look.pair << " holds two colourings";
        }
    }
}

TEST(TerminalColours, AsciiFallbackKeepsBoxesAndShadesRecognisable) {
    EXPECT_EQ(AsciiFallback('A'), 'A');
    EXPECT_EQ(AsciiFallback(0xC9), '+');
    EXPECT_EQ(AsciiFallback(0xCD), '-');
    EXPECT_EQ(AsciiFallback(0xBA), '|');
    EXPECT_EQ(AsciiFallback(0xB1), '#');
    EXPECT_EQ(AsciiFallback(0xAE), '<');
    EXPECT_EQ(AsciiFallback(0x00), ' ');
}

// The order of the members matters. The environment is set before the renderer is made and
// restored after it is gone, and the screen has to exist before the renderer that draws from it.
class TerminalRendererTest : public ::testing::Test {
protected:
    testing::TerminalEnvironment environment_;
    TextScreen screen_;
    TerminalRenderer renderer_{screen_};
};

TEST_F(TerminalRendererTest, RefusesATerminalSmallerThan80x24) {
    struct Case {
        int columns;
        int rows;
        const char* message;
    };
    // 80x23 and 79x40 each miss the limit by one in a single direction, so width and height are
    // both shown to be checked.
    const Case cases[] = {
        {60, 20, "terminal is 60x20; RomSmith needs at least 80x24"},
        {80, 23, "terminal is 80x23; RomSmith needs at least 80x24"},
        {79, 40, "terminal is 79x40; RomSmith needs at least 80x24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::PseudoTerminal terminal(c.columns, c.rows);
        // The same renderer is started on a new terminal for each case, so a refused start must
        // leave it stopped and able to try again.
        const Result<void> status = renderer_.Start(terminal.output(), terminal.input(), "xterm");
        EXPECT_EQ(status.message(), c.message);
        EXPECT_FALSE(renderer_.Running());
    }
}

// The screen has 25 rows and the smallest terminal accepted has 24, so one row has to go. The
// first row without text, coloured background or cursor is chosen; if there is none, the top row
// goes, or the bottom one when the cursor is on top.
TEST(TerminalRows, A24RowTerminalLeavesOutARowThatShowsNothing) {
    struct Case {
        const char* name;
        std::vector<int> written_rows;  // rows that get text
        int coloured_row;               // a blank row with a coloured background (0: none)
        int cursor_row;
        int expected;
    };
    // In the coloured case row 1 has the bar and row 2 the text, so row 3 is the first to show
    // nothing. In the case after it the cursor keeps the blank row 1, again leaving row 3.
    const Case cases[] = {
        {"the usual screen: the empty top row", {2, 5, 6, 7, 8, 10, 20, 22, 25}, 0, 20, 1},
        {"top row in use: the first empty row below", {1, 2, 3, 5}, 0, 5, 4},
        {"a coloured bar is no empty row", {2}, 1, 2, 3},
        {"the cursor's empty row stays", {2}, 0, 1, 3},
        {"every row in use: the top row goes", {}, 0, 25, 1},
        {"every row in use, cursor on top: the bottom row goes", {}, 0, 1, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScreen screen;
        // An empty list stands for text in all the rows, not in none.
        const bool full = c.written_rows.empty();
        for (int row = 1; row <= TextScreen::kRows; ++row) {
            const bool written = full ||
                                 std::find(c.written_rows.begin(), c.written_rows.end(), row) != c.written_rows.end();
            if (!written) continue;
            screen.MoveTo({.row = row, .column = 40});
            screen.Write("x");
        }
        if (c.coloured_row != 0) {
            // Blanks on background 4 show as a bar although the row holds no text. The background
            // is set back to 0 afterwards so that it does not colour later writes.
            screen.MoveTo({.row = c.coloured_row, .column = 1});
            screen.SetTextBackground(4);
            screen.Write("   ");
            screen.SetTextBackground(0);
        }
        // This comes last because each write above moves the cursor, and the cursor's row takes
        // part in the choice.
        screen.MoveTo({.row = c.cursor_row, .column = 1});
        EXPECT_EQ(RowLeftOut(screen), c.expected);
    }
}

TEST_F(TerminalRendererTest, An80x24TerminalShowsEveryRowButAnEmptyOne) {
    testing::PseudoTerminal terminal(80, 24);
    ASSERT_TRUE(renderer_.Start(terminal.output(), terminal.input(), "xterm-256color").ok());
    screen_.MoveTo({.row = 2, .column = 3});
    screen_.Write("RomSmith banner");
    screen_.MoveTo({.row = 25, .column = 1});
    screen_.Write("the hint row");
    renderer_.Refresh();
    // Row 1 is left out, so the hint row of row 25 lands on the terminal's
    // last line instead of below it.
    EXPECT_TRUE(terminal.WaitFor("RomSmith banner"));
    EXPECT_TRUE(terminal.WaitFor("the hint row"));
    renderer_.Stop();
}

TEST_F(TerminalRendererTest, AnUnknownTerminalTypeIsRefused) {
    testing::PseudoTerminal terminal(80, 25);
    const Result<void> status = renderer_.Start(terminal.output(), terminal.input(), "no-such-terminal");
    // The message repeats the terminal type, so that a user can see which TERM value was not
    // accepted.
    EXPECT_EQ(status.message(), "cannot use the terminal (TERM=no-such-terminal)");
    EXPECT_FALSE(renderer_.Running());
}

TEST_F(TerminalRendererTest, DrawsTheScreenInUnicodeAndGivesTheTerminalBack) {
    testing::PseudoTerminal terminal(100, 30);
    ASSERT_TRUE(renderer_.Start(terminal.output(), terminal.input(), "xterm-256color").ok());
    EXPECT_TRUE(renderer_.ShowsUnicode());
    EXPECT_EQ(renderer_.Colours(), ColourMode::Sixteen);

    screen_.SetTextColor(14);
    screen_.MoveTo({.row = 19, .column = 33});
    screen_.Write("\xC9\xCD\xCD\xBB Flash \xAE\xB1\xAF");
    renderer_.Refresh();
    EXPECT_TRUE(terminal.WaitFor("Flash"));
    // The search is for adjoining bytes, so the four box characters must arrive in one run with no
    // cursor movement or colour change between them.
    EXPECT_TRUE(terminal.WaitFor("╔══╗"));
    EXPECT_TRUE(terminal.WaitFor("«▒»"));

    renderer_.Stop();
    renderer_.Stop();  // twice is harmless, as from more than one exit path
    EXPECT_FALSE(renderer_.Running());
    renderer_.Refresh();  // and drawing after the end does nothing
    renderer_.Bell();
    // xterm's alternate screen is left at the end.
    EXPECT_TRUE(terminal.WaitFor("\x1B[?1049l"));
}

// -MONO and NO_COLOR: a colour terminal is sent no colour at all, from the
// start to the terminal given back; the highlight stays as reverse video.
TEST_F(TerminalRendererTest, ForbiddenColourSendsNoColourSequence) {
    struct Case {
        const char* terminal_type;
        bool forbidden;
        bool coloured;
    };
    const Case cases[] = {
        {"xterm-256color", false, true},
        {"xterm-256color", true, false},
        {"xterm", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.terminal_type << (c.forbidden ? " without colour" : ""));
        TextScreen screen;
        // Each case has its own screen and renderer, so that a ban on colour in one case cannot
        // carry over to the next.
        TerminalRenderer renderer(screen);
        // The ban is set before Start, because even the sequences that set up the terminal must
        // carry no colour.
        if (c.forbidden) renderer.ForbidColour();
        testing::PseudoTerminal terminal(80, 25);
        ASSERT_TRUE(renderer.Start(terminal.output(), terminal.input(), c.terminal_type).ok());
        EXPECT_EQ(renderer.Colours() == ColourMode::Monochrome, c.forbidden);
        screen.SetTextColor(14);
        screen.SetTextBackground(1);
        screen.Write("yellow on blue");
        screen.MoveTo({.row = 3, .column = 1});
        // Black on light grey is attribute 0x70, which the monochrome look shows as reverse video.
        // This item is what the reverse video check below depends on.
        screen.SetTextColor(0);
        screen.SetTextBackground(7);
        screen.Write("selected item");
        renderer.Refresh();
        EXPECT_TRUE(terminal.WaitFor("selected item"));
        renderer.Stop();
        // Waiting for the end of the alternate screen before taking the output brings the bytes
        // sent by Stop into the colour check as well.
        EXPECT_TRUE(terminal.WaitFor("\x1B[?1049l"));
        const std::string sent = terminal.Written();
        // The case with colour allowed must find some, which shows that the check can recognise a
        // colour sequence at all.
        EXPECT_EQ(testing_support::SetsAColour(sent), c.coloured);
        if (c.forbidden) {
            EXPECT_TRUE(testing_support::SetsReverseVideo(sent));
        }
    }
}

TEST_F(TerminalRendererTest, ATerminalWithoutUnicodeShowsAscii) {
    ::setenv("LC_ALL", "C", 1);
    // The "C" locale, set over the fixture's UTF-8 one, has to be in place before Start. The
    // fixture's destructor still restores the value from before the test, as it saved that one
    // first.
    testing::PseudoTerminal terminal(80, 25);
    ASSERT_TRUE(renderer_.Start(terminal.output(), terminal.input(), "xterm").ok());
    EXPECT_FALSE(renderer_.ShowsUnicode());
    // Plain "xterm" offers 8 colours and 64 pairs, so it gets the mode with bold for the bright
    // colours.
    EXPECT_EQ(renderer_.Colours(), ColourMode::EightAndBold);
    screen_.Write("\xC9\xCD\xCD\xBB box");
    renderer_.Refresh();
    EXPECT_TRUE(terminal.WaitFor("+--+"));
    renderer_.Stop();
}

}  // namespace
}  // namespace romsmith::host
