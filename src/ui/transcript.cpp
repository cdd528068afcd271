/*
 * Turns screen text into UTF-8 lines for the sink. Line, Row and Screen trim code page 437 text
 * with Shown and convert it with ToUtf8, while Utf8Line goes through Harmless; they meet in Emit,
 * which discards the line without a sink, queues it while holding, or delivers it.
 */
#include "ui/transcript.h"

#include "platform/cp437.h"

namespace romsmith {
namespace {

std::string Shown(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        if (c != '\a' && c != '\r' && c != '\n') line.push_back(c);
    // On a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string ToUtf8(std::string_view cells) {
    std::string text;
    for (char c : cells) AppendUtf8(text, uint8_t(c));
    return text;
}

// A UTF-8 line with no control code left for a terminal to act on: those of
// ASCII show as their screen glyphs; those of Latin-1 (C2h 80h-9Fh) and
// bytes of no UTF-8 character (9Bh starts a sequence on some terminals)
// show as "?".
std::string Harmless(std::string_view text) {
    std::string line;
    for (const NameCharacter& character : SplitUtf8(text)) {
        const auto first = uint8_t(character.bytes[0]);
        if (character.bytes.size() == 1 && (first < 0x20 || first == 0x7F)) {
            AppendUtf8(line, first);
        } else if ((character.bytes.size() == 1 && first >= 0x80) ||
                   (character.bytes.size() == 2 && first == 0xC2 && uint8_t(character.bytes[1]) < 0xA0)) {
            line.push_back('?');
        } else {
            line += character.bytes;
        }
    }
    return line;
}

}  // namespace

void Transcript::Emit(std::string line) {
    if (!sink_) return;
    if (holding_) {
        held_.push_back(std::move(line));
        return;
    }
    sink_(line);
}

void Transcript::Line(std::string_view text) { Emit(ToUtf8(Shown(text))); }

void Transcript::Utf8Line(std::string_view text) { Emit(Harmless(Shown(text))); }

void Transcript::Row(const TextScreen& screen, int row, std::string_view after) {
    std::string text = Shown(screen.RowText(row));
    text.erase(0, text.find_first_not_of(' '));
    if (!after.empty()) text += (text.empty() ? "" : " ") + Shown(after);
    if (!text.empty()) Emit(ToUtf8(text));
}

void Transcript::Screen(const TextScreen& screen) {
    if (!sink_) return;
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::kRows; ++row) rows.push_back(Shown(screen.RowText(row)));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string whole;
    for (const std::string& row : rows) whole += row + '\n';
    // An entirely blank screen gives an empty string, which equals the initial last_screen_, so it
    // emits nothing at the start.
    if (whole == last_screen_) return;
    last_screen_ = whole;
    for (const std::string& row : rows) Emit(ToUtf8(row));
}

void Transcript::Release() {
    // Holding must end before the loop below, or Emit would queue the lines again instead of
    // delivering them.
    holding_ = false;
    std::vector<std::string> held = std::move(held_);
    held_.clear();
    for (std::string& line : held) Emit(std::move(line));
}

void Transcript::DropHeld() {
    holding_ = false;
    held_.clear();
}

}  // namespace romsmith
