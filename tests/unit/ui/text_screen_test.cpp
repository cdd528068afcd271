#include "ui/text_screen.h"

#include <gtest/gtest.h>

namespace romsmith {
namespace {

TEST(TextScreen, WritesAtCursorAndWrapsAndScrolls) {
    TextScreen screen;
    screen.MoveTo({.row = 25, .column = 79});
    screen.Write("ab");  // b lands in column 80, cursor wraps and scrolls
    EXPECT_EQ(screen.Cell({.row = 24, .column = 79}).character, 'a');
    EXPECT_EQ(screen.Cell({.row = 24, .column = 80}).character, 'b');
    EXPECT_EQ(screen.Cursor().column, 1);
    EXPECT_EQ(screen.Cursor().row, 25);
}

TEST(TextScreen, ColoursFormTheAttribute) {
    TextScreen screen;
    screen.SetTextColor(14);
    screen.SetTextBackground(12);  // only the low 3 bits: red
    screen.Write("x");
    EXPECT_EQ(screen.Cell({.row = 1, .column = 1}).attribute, 0x4E);
}

TEST(TextScreen, ClearToEndOfLineKeepsTheLeftPart) {
    TextScreen screen;
    screen.Write("hello");
    screen.MoveTo({.row = 1, .column = 3});
    screen.ClearToEndOfLine();
    EXPECT_EQ(screen.RowText(1).substr(0, 5), "he   ");
}

}  // namespace
}  // namespace romsmith
