#pragma once
// The 32-cell progress box on rows 19 to 21 that erase, program and verify
// runs fill from left to right.
#include <string_view>

#include "ui/console.h"

namespace romsmith {

namespace progress {
constexpr int kCells = 32;
constexpr char kFullCell = '\xDB';
constexpr char kEmptyCell = '\xB1';
constexpr char kFailedCell = 'X';

// The area rows 19 to 21 from column 11; the box spans columns 33 to 66.
constexpr int kFirstRow = 19, kLastRow = 21, kAreaColumn = 11;
constexpr ScreenPos kTitle = FixedPlace(20, kAreaColumn);
constexpr ScreenPos kTopEdge = FixedPlace(kFirstRow, 33);
constexpr ScreenPos kBar = FixedPlace(20, 33);
constexpr ScreenPos kBottomEdge = FixedPlace(kLastRow, 33);
constexpr ScreenPos kFirstCell = FixedPlace(20, 34);
}  // namespace progress

// Rows 19, 20 and 21 from column 11 to the end of the line.
void ClearProgressArea(Console& console);
// Draws the box with its title and leaves the cursor on the first cell, in
// green.
void ShowProgressBox(Console& console, std::string_view title);

}  // namespace romsmith
