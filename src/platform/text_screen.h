#pragma once
// The 80x25 colour text screen: cells of (code page 437 character, attribute)
// with a cursor, written like the text console of a DOS run-time library.
// Renderers (terminal, dumps) read it; nothing draws on the host directly.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace romsmith {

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

    // Positions are 1-based, as the console library counts them.
    void GotoXY(int column, int row);
    int WhereX() const { return cursor_column_; }
    int WhereY() const { return cursor_row_; }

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

    const ScreenCell& Cell(int column, int row) const {
        return cells_[size_t(row - 1)][size_t(column - 1)];
    }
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

}  // namespace romsmith
