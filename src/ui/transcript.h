#pragma once
// The plain record of what the program shows, line by line and once each, for
// a standard output that is no terminal (a pipe, a file, a CI log). The
// screen stays the program's own; the transcript only repeats in words what
// appears on it: messages, questions with the answer taken, the status rows,
// progress and the outcome of the run.
//
// The sink gets UTF-8 lines: the screen's code page 437 text converted, and
// lines given in UTF-8 (outcome lines naming files as they are on disk)
// as they are.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text_screen.h"

namespace romsmith {

class Transcript {
public:
    // One line without its line end.
    using Sink = std::function<void(std::string_view line)>;

    Transcript() = default;
    explicit Transcript(Sink sink) : sink_(std::move(sink)) {}

    bool IsOn() const { return bool(sink_); }

    // A line as shown (code page 437): bell characters left out, trailing
    // blanks removed.
    void Line(std::string_view text);
    // The same for a line in UTF-8.
    void Utf8Line(std::string_view text);
    // The text of one screen row as a line, without the blanks that place it
    // and followed by after; a blank row with nothing after gives none.
    void Row(const TextScreen& screen, int row, std::string_view after = {});
    // The screen as the user sees it while the program waits in a menu: its
    // rows through the last one in use. A screen the same as the last one
    // given is not repeated.
    void Screen(const TextScreen& screen);

    // Lines are kept back until Release (or dropped by DropHeld): a listing
    // on standard output then stays exactly the listing.
    void Hold() { holding_ = true; }
    void Release();
    void DropHeld();

private:
    void Emit(std::string line);

    Sink sink_;
    bool holding_ = false;
    std::vector<std::string> held_;
    std::string last_screen_;
};

}  // namespace romsmith
