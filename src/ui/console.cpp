/*
 * Passes text and colours on to the text screen under two conditions: Write and WriteLine first
 * look for a pending break, and monochrome mode drops text colours and reduces backgrounds to two
 * attributes.
 */
#include "ui/console.h"

namespace romsmith {

Console::Console(TextScreen& screen, std::function<bool()> break_pending, std::function<void()> on_break)
    : screen_(screen), break_pending_(std::move(break_pending)), on_break_(std::move(on_break)) {}

void Console::SetTextColor(uint8_t colour) {
    if (!mono_) screen_.SetTextColor(colour);
}

void Console::SetTextBackground(uint8_t colour) {
    if (!mono_) {
        screen_.SetTextBackground(colour);
        return;
    }
    // Monochrome highlighting: black on light grey, or light grey on black.
    screen_.SetAttribute(colour != 0 ? 0x70 : 0x07);
}

// Called before the text reaches the screen, so on_break can end the program with nothing more
// drawn.
void Console::HonourBreak() {
    if (break_pending_ && break_pending_() && on_break_) on_break_();
}

void Console::Write(std::string_view text) {
    HonourBreak();
    screen_.Write(text);
}

void Console::WriteLine(std::string_view text) {
    HonourBreak();
    screen_.WriteLine(text);
}

void Console::TranscribeRow(int row, std::string_view after) { transcript_.Row(screen_, row, after); }

}  // namespace romsmith
