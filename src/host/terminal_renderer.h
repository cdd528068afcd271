#pragma once
// The full-screen terminal view of the 80x25 text screen, through ncursesw:
// the 16 text colours, code page 437 shown as Unicode, the cursor and the
// bell. The terminal is restored by Stop, which any exit path may call, any
// number of times.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/result.h"
#include "ui/text_screen.h"

struct screen;  // ncurses' SCREEN, kept out of this header with its macros

namespace romsmith::host {

// How a terminal shows the 16 colours: all of them; eight, with the bright
// foregrounds made bold; or none, with a coloured background shown inverse.
enum class ColourMode { Sixteen, EightAndBold, Monochrome };

ColourMode ChooseColourMode(bool has_colours, int colours, int colour_pairs);

// What a cell attribute (background << 4 | foreground, bit 7 blink) looks
// like in a colour mode: curses colour numbers, the colour pair that holds
// them (none in monochrome) and the attributes that make up for missing colours.
struct CellLook {
    short foreground = 7;
    short background = 0;
    short pair = 0;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    bool operator==(const CellLook&) const = default;
};

CellLook LookFor(uint8_t attribute, ColourMode mode);

// What a cell shows on a terminal that cannot show Unicode: the nearest
// ASCII character.
char AsciiFallback(uint8_t code);

// The smallest terminal the screen is shown on: one row fewer than the
// screen, the default size of most terminal emulators.
constexpr int kMinimumColumns = TextScreen::kColumns;
constexpr int kMinimumRows = TextScreen::kRows - 1;

// The screen row a 24-row terminal leaves out: the first row that shows
// nothing (no character and no coloured background) and holds no cursor, so
// nothing the user must read or answer is hidden. With no such row, the top row goes, or the
// bottom one while the cursor is on the top row.
int RowLeftOut(const TextScreen& screen);

// The one line shown instead of the screen while the terminal is too small.
std::string TooSmallNotice(int columns, int rows);

class TerminalRenderer {
public:
    explicit TerminalRenderer(const TextScreen& screen) : screen_(screen) {}
    TerminalRenderer(const TerminalRenderer&) = delete;
    TerminalRenderer& operator=(const TerminalRenderer&) = delete;
    ~TerminalRenderer();

    // No colour is sent at all (-MONO, NO_COLOR): cells keep their bold,
    // reverse and blink attributes. Takes effect at the next Start.
    void ForbidColour() { colour_forbidden_ = true; }
    // Takes over the terminal of standard input and output. Refuses a
    // terminal smaller than 80x24, leaving it as it was.
    Result<void> Start();
    // The same on given streams and terminal type (nullptr: $TERM).
    Result<void> Start(std::FILE* output, std::FILE* input, const char* terminal_type);

    // Shows the screen as it is now, fitted to the terminal's present size
    // (which may have changed since the last call).
    void Refresh();
    // Repaints the whole terminal, after its size changed or it was spoiled.
    void Redraw();
    void Bell();
    // Gives the terminal back in the state it was found.
    void Stop();

    bool Running() const { return terminal_ != nullptr; }
    ColourMode Colours() const { return colour_mode_; }
    bool ShowsUnicode() const { return unicode_; }

private:
    const TextScreen& screen_;
    ::screen* terminal_ = nullptr;
    ColourMode colour_mode_ = ColourMode::Monochrome;
    bool unicode_ = false;
    int cursor_shown_ = -1;   // curs_set state last set, -1 before the first
    bool too_small_ = false;  // the notice is shown in place of the screen
    bool colour_forbidden_ = false;
};

}  // namespace romsmith::host
