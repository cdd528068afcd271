/*
 * Sends text to the console when one was given and otherwise to the C stream, where WriteLine adds
 * the line feed itself and Flush takes effect.
 */
#include "ui/console_out.h"

namespace romsmith {

void ConsoleOut::Write(std::string_view text) {
    if (console_) {
        console_->Write(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream_);
}

void ConsoleOut::WriteLine(std::string_view text) {
    if (console_) {
        console_->WriteLine(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
}

void ConsoleOut::Flush() {
    if (stream_) std::fflush(stream_);
}

}  // namespace romsmith
