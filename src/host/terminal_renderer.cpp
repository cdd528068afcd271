#include "host/terminal_renderer.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"

namespace romsmith::host {
namespace {

// The PC's colour numbers 0-7 (black, blue, green, cyan, red, magenta,
// brown, grey) in curses' order; 8-15 are the bright forms.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void InitialisePairs(ColourMode mode) {
    if (mode == ColourMode::Monochrome) return;
    // Pair 0 cannot be changed by init_pair; it is grey on black, the
    // screen's normal colours.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    const int foregrounds = mode == ColourMode::Sixteen ? 16 : 8;
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
            const CellLook look = LookFor(uint8_t(background << 4 | foreground), mode);
            if (look.pair != 0) init_pair(look.pair, look.foreground, look.background);
        }
    }
}

}  // namespace

ColourMode ChooseColourMode(bool has_colours, int colours, int colour_pairs) {
    if (has_colours && colours >= 16 && colour_pairs >= 8 * 16) return ColourMode::Sixteen;
    if (has_colours && colours >= 8 && colour_pairs >= 8 * 8) return ColourMode::EightAndBold;
    return ColourMode::Monochrome;
}

// Every pair a terminal offers is needed (xterm has exactly 64), pair 0
// included: the pair number is the colour index with grey on black, the most
// common cell, turned into 0.
CellLook LookFor(uint8_t attribute, ColourMode mode) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    CellLook look;
    look.blink = (attribute & 0x80) != 0;
    switch (mode) {
        case ColourMode::Sixteen:
            look.foreground = short(kCursesColour[foreground & 7] + (foreground & 8));
            look.background = kCursesColour[background];
            look.pair = short((background * 16 + foreground) ^ 7);
            return look;
        case ColourMode::EightAndBold:
            look.foreground = kCursesColour[foreground & 7];
            look.background = kCursesColour[background];
            look.pair = short((background * 8 + (foreground & 7)) ^ 7);
            look.bold = (foreground & 8) != 0;
            return look;
        case ColourMode::Monochrome:
            look.bold = (foreground & 8) != 0;
            look.reverse = background != 0;
            return look;
    }
    return look;
}

char AsciiFallback(uint8_t code) {
    if (code >= 0x20 && code <= 0x7E) return char(code);
    switch (code) {
        case 0x00:
        case 0xFF: return ' ';
        case 0xB3:
        case 0xBA: return '|';
        case 0xC4:
        case 0xCD: return '-';
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF: return '#';
        case 0x10:
        case 0x1A:
        case 0xAF: return '>';
        case 0x11:
        case 0x1B:
        case 0xAE: return '<';
        case 0x18:
        case 0x1E: return '^';
        case 0x19:
        case 0x1F: return 'v';
        case 0x07:
        case 0xF9:
        case 0xFA: return '.';
        default: break;
    }
    if (code >= 0xB4 && code <= 0xDA) return '+';  // the corners and junctions
    return '?';
}

namespace {

bool RowShowsNothing(const TextScreen& screen, int row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
        const ScreenCell& cell = screen.Cell({.row = row, .column = column});
        const bool blank = cell.character == ' ' || cell.character == 0x00 || cell.character == 0xFF;
        if (!blank || (cell.attribute & 0x70) != 0) return false;
    }
    return true;
}

}  // namespace

int RowLeftOut(const TextScreen& screen) {
    for (int row = 1; row <= TextScreen::kRows; ++row)
        if (row != screen.Cursor().row && RowShowsNothing(screen, row)) return row;
    return screen.Cursor().row == 1 ? TextScreen::kRows : 1;
}

std::string TooSmallNotice(int columns, int rows) {
    return "terminal is " + std::to_string(columns) + "x" + std::to_string(rows) + "; RomSmith needs at least " +
           std::to_string(kMinimumColumns) + "x" + std::to_string(kMinimumRows);
}

TerminalRenderer::~TerminalRenderer() { Stop(); }

Result<void> TerminalRenderer::Start() { return Start(stdout, stdin, nullptr); }

Result<void> TerminalRenderer::Start(std::FILE* output, std::FILE* input, const char* terminal_type) {
    if (Running()) return Result<void>();
    // Only the character type: the rest of the locale (number formats)
    // stays as the program expects it.
    std::setlocale(LC_CTYPE, "");
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    terminal_ = newterm(terminal_type, output, input);
    if (terminal_ == nullptr) {
        const char* type = terminal_type != nullptr ? terminal_type : std::getenv("TERM");
        return Error(std::string("cannot use the terminal (TERM=") + (type ? type : "") + ")");
    }
    set_term(terminal_);
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows < kMinimumRows || columns < kMinimumColumns) {
        Stop();
        return Error(TooSmallNotice(columns, rows));
    }
    // Raw input: Ctrl-C arrives as a key (the program's Ctrl-Break) and no
    // key is taken by the terminal driver.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);
    // Without start_color curses sends no colour sequence, not even the
    // one that resets the terminal's colours.
    const bool colours = has_colors() && !colour_forbidden_;
    if (colours) start_color();
    colour_mode_ = colours ? ChooseColourMode(true, COLORS, COLOR_PAIRS) : ColourMode::Monochrome;
    InitialisePairs(colour_mode_);
    cursor_shown_ = -1;
    erase();
    return Result<void>();
}

void TerminalRenderer::Refresh() {
    if (!Running()) return;
    set_term(terminal_);
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows < kMinimumRows || columns < kMinimumColumns) {
        // Nothing is lost: the screen is drawn again whole once the
        // terminal is large enough.
        erase();
        const std::string notice = TooSmallNotice(columns, rows).substr(0, size_t(std::max(columns - 1, 0)));
        mvaddstr(0, 0, notice.c_str());
        refresh();
        too_small_ = true;
        return;
    }
    if (too_small_) {
        too_small_ = false;
        erase();
    }
    // On a 24-row terminal one screen row is left out; the rows below it
    // move up by one.
    const int left_out = rows < TextScreen::kRows ? RowLeftOut(screen_) : 0;
    auto line_of = [left_out](int row) { return left_out != 0 && row > left_out ? row - 2 : row - 1; };
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        if (row == left_out) continue;
        for (int column = 1; column <= TextScreen::kColumns; ++column) {
            const ScreenCell& cell = screen_.Cell({.row = row, .column = column});
            const CellLook look = LookFor(cell.attribute, colour_mode_);
            attr_t attributes = A_NORMAL;
            if (look.bold) attributes |= A_BOLD;
            if (look.reverse) attributes |= A_REVERSE;
            if (look.blink) attributes |= A_BLINK;
            wchar_t text[2] = {
                unicode_ ? wchar_t(Cp437ToUnicode(cell.character)) : wchar_t(AsciiFallback(cell.character)), L'\0'};
            cchar_t shown;
            setcchar(&shown, text, attributes, look.pair, nullptr);
            // The bottom-right cell cannot advance the cursor and reports
            // an error, but it is drawn.
            (void)mvadd_wch(line_of(row), column - 1, &shown);
        }
    }
    const int visible = screen_.CursorVisible() ? 1 : 0;
    if (visible != cursor_shown_) {
        (void)curs_set(visible);
        cursor_shown_ = visible;
    }
    const ScreenPos cursor = screen_.Cursor();
    move(line_of(cursor.row), cursor.column - 1);
    refresh();
}

void TerminalRenderer::Redraw() {
    if (!Running()) return;
    set_term(terminal_);
    clearok(curscr, TRUE);
    Refresh();
}

void TerminalRenderer::Bell() {
    if (!Running()) return;
    set_term(terminal_);
    beep();
}

void TerminalRenderer::Stop() {
    if (!Running()) return;
    ::screen* terminal = terminal_;
    terminal_ = nullptr;
    set_term(terminal);
    (void)curs_set(1);
    endwin();
    delscreen(terminal);
}

}  // namespace romsmith::host
