#include "platform/transcript.h"

namespace romsmith {
namespace {

std::string Shown(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        if (c != '\a' && c != '\r' && c != '\n') line.push_back(c);
    // For a line of blanks only, find_last_not_of gives npos; npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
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

void Transcript::Line(std::string_view text) { Emit(Shown(text)); }

void Transcript::Row(const TextScreen& screen, int row, std::string_view after) {
    std::string text = Shown(screen.RowText(row));
    text.erase(0, text.find_first_not_of(' '));
    if (!after.empty()) text += (text.empty() ? "" : " ") + Shown(after);
    if (!text.empty()) Emit(std::move(text));
}

void Transcript::Screen(const TextScreen& screen) {
    if (!sink_) return;
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::kRows; ++row) rows.push_back(Shown(screen.RowText(row)));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string whole;
    for (const std::string& row : rows) whole += row + '\n';
    if (whole == last_screen_) return;
    last_screen_ = whole;
    for (std::string& row : rows) Emit(std::move(row));
}

// holding_ must be cleared before the loop, or Emit would put each line straight back into held_.
// Moving the queue into a local leaves the member empty while the sink runs.
void Transcript::Release() {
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
