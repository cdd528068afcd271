/*
 * Draws the empty progress box on the console and wipes the rows it stands on. ShowProgressBox
 * clears through ClearProgressArea and then writes part by part; the console's cursor and colour
 * carry over from call to call, so their order decides where and how each part appears.
 */
#include "ui/progress_box.h"

#include <string>

namespace romsmith {

void ClearProgressArea(Console& console) {
    for (int row = progress::kFirstRow; row <= progress::kLastRow; ++row) {
        console.MoveTo({.row = row, .column = progress::kAreaColumn});
        console.ClearToEndOfLine();
    }
}

void ShowProgressBox(Console& console, std::string_view title) {
    ClearProgressArea(console);
    console.MoveTo(progress::kTitle);
    console.ClearToEndOfLine();
    console.SetTextColor(colour::kYellow);
    console.MoveTo(progress::kTopEdge);
    // One corner, 32 edge cells and the other corner make 34 characters, which fill columns 33 to
    // 66.
    console.Write("\xC9" + std::string(progress::kCells, '\xCD') + "\xBB");
    console.MoveTo(progress::kTitle);
    console.Write(title);
    console.MoveTo(progress::kBar);
    console.Write("\xBA");
    console.SetTextColor(colour::kRed);
    console.Write(std::string(progress::kCells, progress::kEmptyCell));
    console.SetTextColor(colour::kYellow);
    console.Write("\xBA");
    console.MoveTo(progress::kBottomEdge);
    console.Write("\xC8" + std::string(progress::kCells, '\xCD') + "\xBC");
    console.SetTextColor(colour::kWhite);
    console.MoveTo(progress::kFirstCell);
    console.SetTextColor(colour::kGreen);
}

}  // namespace romsmith
