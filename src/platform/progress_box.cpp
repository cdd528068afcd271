#include "platform/progress_box.h"

#include <string>

namespace romsmith {

void ClearProgressArea(Console& console) {
    for (int row = 19; row <= 21; ++row) {
        console.GotoXY(11, row);
        console.ClearToEndOfLine();
    }
}

void ShowProgressBox(Console& console, std::string_view title) {
    ClearProgressArea(console);
    console.GotoXY(11, 20);
    console.ClearToEndOfLine();
    console.SetTextColor(colour::kYellow);
    console.GotoXY(33, 19);
    console.Write("\xC9" + std::string(progress::kCells, '\xCD') + "\xBB");
    console.GotoXY(11, 20);
    console.Write(title);
    console.GotoXY(33, 20);
    console.Write("\xBA");
    console.SetTextColor(colour::kRed);
    console.Write(std::string(progress::kCells, progress::kEmptyCell));
    console.SetTextColor(colour::kYellow);
    console.Write("\xBA");
    console.GotoXY(33, 21);
    console.Write("\xC8" + std::string(progress::kCells, '\xCD') + "\xBC");
    console.SetTextColor(colour::kWhite);
    console.GotoXY(34, 20);
    console.SetTextColor(colour::kGreen);
}

}  // namespace romsmith
