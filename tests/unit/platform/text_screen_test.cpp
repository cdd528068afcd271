#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace romsmith {
namespace {

TEST(TextScreen, WritesAtCursorAndWrapsAndScrolls) {
    TextScreen screen;
    screen.GotoXY(79, 25);
    screen.Write("ab");  // b lands in column 80, cursor wraps and scrolls
    EXPECT_EQ(screen.Cell(79, 24).character, 'a');
    EXPECT_EQ(screen.Cell(80, 24).character, 'b');
    EXPECT_EQ(screen.WhereX(), 1);
    EXPECT_EQ(screen.WhereY(), 25);
}

TEST(TextScreen, ColoursFormTheAttribute) {
    TextScreen screen;
    screen.SetTextColor(14);
    screen.SetTextBackground(12);  // only the low 3 bits: red
    screen.Write("x");
    EXPECT_EQ(screen.Cell(1, 1).attribute, 0x4E);
}

TEST(TextScreen, ClearToEndOfLineKeepsTheLeftPart) {
    TextScreen screen;
    screen.Write("hello");
    screen.GotoXY(3, 1);
    screen.ClearToEndOfLine();
    EXPECT_EQ(screen.RowText(1).substr(0, 5), "he   ");
}

}  // namespace
}  // namespace romsmith
