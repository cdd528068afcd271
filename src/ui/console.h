#pragma once
// The text console the program writes through: cursor, colours that degrade
// to inverse video in monochrome mode, and Ctrl-Break honoured while writing,
// as the DOS run-time console did.
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/text_screen.h"
#include "ui/transcript.h"

namespace romsmith {

namespace colour {
constexpr uint8_t kBlack = 0, kGreen = 2, kRed = 4, kLightGrey = 7, kLightGreen = 10, kLightRed = 12, kYellow = 14,
                  kWhite = 15;
}

class Console {
public:
    // break_pending is asked on every write; when it answers true, on_break
    // runs (it ends the program and does not return).
    Console(TextScreen& screen, std::function<bool()> break_pending, std::function<void()> on_break);

    void SetMono(bool mono) { mono_ = mono; }
    bool Mono() const { return mono_; }

    void SetTextColor(uint8_t colour);
    void SetTextBackground(uint8_t colour);

    void MoveTo(ScreenPos pos) { screen_.MoveTo(pos); }
    ScreenPos Cursor() const { return screen_.Cursor(); }

    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});
    void ClearScreen() { screen_.ClearScreen(); }
    void ClearToEndOfLine() { screen_.ClearToEndOfLine(); }

    TextScreen& Screen() { return screen_; }
    const TextScreen& Screen() const { return screen_; }

    // What the screen shows, repeated line by line where no screen is drawn;
    // off unless the host gives it a sink.
    Transcript& Transcribe() { return transcript_; }
    void SetTranscript(Transcript transcript) { transcript_ = std::move(transcript); }
    // The row's text as a transcript line, with text after it (an answer).
    void TranscribeRow(int row, std::string_view after = {});

private:
    void HonourBreak();

    TextScreen& screen_;
    std::function<bool()> break_pending_;
    std::function<void()> on_break_;
    bool mono_ = false;
    Transcript transcript_;
};

}  // namespace romsmith
