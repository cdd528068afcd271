/*
 * Keeps the 80x25 cell grid in memory and applies console output to it. Write and WriteLine pass
 * each byte to Put, which acts on a control code or stores a cell in the current attribute and
 * advances the cursor; LineFeed moves down or scrolls. MoveTo and Put keep the cursor within the
 * grid, so cell lookups at the cursor need no range check.
 */
#include "ui/text_screen.h"

#include <string>

namespace romsmith {

TextScreen::TextScreen() { ClearScreen(); }

void TextScreen::MoveTo(ScreenPos pos) {
    if (!OnScreen(pos)) return;
    cursor_column_ = pos.column;
    cursor_row_ = pos.row;
}

void TextScreen::SetTextColor(uint8_t colour) { attribute_ = uint8_t((attribute_ & 0xF0) | (colour & 0x0F)); }

// Three bits of background leave bit 7 of the attribute clear: colour 9 is stored as background 1.
void TextScreen::SetTextBackground(uint8_t colour) {
    attribute_ = uint8_t((attribute_ & 0x0F) | ((colour & 0x07) << 4));
}

void TextScreen::LineFeed() {
    if (cursor_row_ < kRows) {
        ++cursor_row_;
        return;
    }
    for (size_t r = 0; r + 1 < cells_.size(); ++r) cells_[r] = cells_[r + 1];
    cells_[kRows - 1].fill(ScreenCell{' ', attribute_});
}

void TextScreen::Put(uint8_t character) {
    switch (character) {
        case '\r': cursor_column_ = 1; return;
        case '\n': LineFeed(); return;
        case '\a':
            if (bell_) bell_();
            return;
        case '\b':
            if (cursor_column_ > 1) --cursor_column_;
            return;
        default: break;
    }
    cells_[size_t(cursor_row_ - 1)][size_t(cursor_column_ - 1)] = ScreenCell{character, attribute_};
    // A character in column 80 wraps at once to column 1 of the next row, and on row 25 this
    // scrolls the screen.
    if (++cursor_column_ > kColumns) {
        cursor_column_ = 1;
        LineFeed();
    }
}

void TextScreen::Write(std::string_view text) {
    for (char c : text) Put(uint8_t(c));
}

void TextScreen::WriteLine(std::string_view text) {
    Write(text);
    Put('\r');
    Put('\n');
}

void TextScreen::ClearScreen() {
    for (auto& row : cells_) row.fill(ScreenCell{' ', attribute_});
    cursor_column_ = 1;
    cursor_row_ = 1;
}

void TextScreen::ClearToEndOfLine() {
    auto& row = cells_[size_t(cursor_row_ - 1)];
    for (int c = cursor_column_; c <= kColumns; ++c) row[size_t(c - 1)] = ScreenCell{' ', attribute_};
}

std::string TextScreen::RowText(int row) const {
    std::string text;
    text.reserve(kColumns);
    for (const auto& cell : cells_[size_t(row - 1)]) text.push_back(char(cell.character));
    return text;
}

}  // namespace romsmith
