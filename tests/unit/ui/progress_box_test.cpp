#include "ui/progress_box.h"

#include <gtest/gtest.h>

namespace romsmith {
namespace {

TEST(ProgressBox, FramesThirtyTwoRedCellsAndWaitsOnTheFirstInGreen) {
    TextScreen screen;
    Console console(screen, nullptr, nullptr);
    ShowProgressBox(console, "Flashing in progress");
    EXPECT_EQ(screen.RowText(19).substr(32, 34), "\xC9" + std::string(32, '\xCD') + "\xBB");
    EXPECT_EQ(screen.RowText(20).substr(10, 20), "Flashing in progress");
    EXPECT_EQ(screen.RowText(20).substr(32, 34), "\xBA" + std::string(32, '\xB1') + "\xBA");
    EXPECT_EQ(screen.RowText(21).substr(32, 34), "\xC8" + std::string(32, '\xCD') + "\xBC");
    EXPECT_EQ(screen.Cell({.row = 20, .column = 34}).attribute & 0x0F, colour::kRed);
    EXPECT_EQ(screen.Cell({.row = 20, .column = 33}).attribute & 0x0F, colour::kYellow);
    EXPECT_EQ(screen.Cursor().column, 34);
    EXPECT_EQ(screen.Cursor().row, 20);
    EXPECT_EQ(screen.Attribute() & 0x0F, colour::kGreen);
}

TEST(ProgressBox, ClearingLeavesColumnsOneToTenAlone) {
    TextScreen screen;
    Console console(screen, nullptr, nullptr);
    for (int row = 19; row <= 21; ++row) {
        screen.MoveTo({.row = row, .column = 1});
        screen.Write(std::string(80, '#'));
    }
    ClearProgressArea(console);
    for (int row = 19; row <= 21; ++row)
        EXPECT_EQ(screen.RowText(row), std::string(10, '#') + std::string(70, ' ')) << row;
}

}  // namespace
}  // namespace romsmith
