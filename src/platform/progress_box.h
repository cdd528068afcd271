#pragma once
// The 32-cell progress box on rows 19 to 21 that erase, program and verify
// runs fill from left to right.
#include <string_view>

#include "platform/console.h"

namespace romsmith {

namespace progress {
constexpr int kCells = 32;
constexpr char kFullCell = '\xDB';
constexpr char kEmptyCell = '\xB1';
constexpr char kFailedCell = 'X';
}  // namespace progress

// Rows 19, 20 and 21 from column 11 to the end of the line.
void ClearProgressArea(Console& console);
// Draws the box with its title and leaves the cursor on the first cell, in
// green.
void ShowProgressBox(Console& console, std::string_view title);

}  // namespace romsmith
