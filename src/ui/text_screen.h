#pragma once
// The 80x25 colour text screen: cells of (code page 437 character, attribute)
// with a cursor, written like the text console of a DOS run-time library.
// Renderers (terminal, dumps) read it; nothing draws on the host directly.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace romsmith {

// A place on the screen, row first, both counted from 1 as the console
// library counts them. Written with names where it is not a named place:
// ScreenPos{.row = 20, .column = 18}.
struct ScreenPos {
    int row = 1;
    int column = 1;
    bool operator==(const ScreenPos&) const = default;
};

struct ScreenCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;  // background << 4 | foreground
    bool operator==(const ScreenCell&) const = default;
};

class TextScreen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    TextScreen();

    static constexpr bool OnScreen(ScreenPos pos) {
        return pos.column >= 1 && pos.column <= kColumns && pos.row >= 1 && pos.row <= kRows;
    }

    // A place off the screen leaves the cursor where it is.
    void MoveTo(ScreenPos pos);
    ScreenPos Cursor() const { return ScreenPos{.row = cursor_row_, .column = cursor_column_}; }

    void SetTextColor(uint8_t colour);       // low 4 bits: foreground
    void SetTextBackground(uint8_t colour);  // low 3 bits: background
    uint8_t Attribute() const { return attribute_; }
    void SetAttribute(uint8_t attribute) { attribute_ = attribute; }

    // Writes characters at the cursor. CR returns to column 1, LF moves down
    // (scrolling at the bottom), BEL rings the bell, BS moves left.
    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});
    void ClearScreen();
    void ClearToEndOfLine();

    const ScreenCell& Cell(ScreenPos pos) const { return cells_[size_t(pos.row - 1)][size_t(pos.column - 1)]; }
    // The text of one row (characters only, code page 437 bytes).
    std::string RowText(int row) const;

    bool CursorVisible() const { return cursor_visible_; }
    void SetCursorVisible(bool visible) { cursor_visible_ = visible; }

    // Called for each bell character written.
    void OnBell(std::function<void()> bell) { bell_ = std::move(bell); }

private:
    void Put(uint8_t character);
    void LineFeed();

    std::array<std::array<ScreenCell, kColumns>, kRows> cells_{};
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    uint8_t attribute_ = 0x07;
    bool cursor_visible_ = true;
    std::function<void()> bell_;
};

// A fixed place of a screen layout. One off the screen does not compile:
// MoveTo would leave the cursor where it was.
consteval ScreenPos FixedPlace(int row, int column) {
    if (!TextScreen::OnScreen(ScreenPos{.row = row, .column = column})) throw "a place off the 80x25 screen";
    return ScreenPos{.row = row, .column = column};
}

}  // namespace romsmith
