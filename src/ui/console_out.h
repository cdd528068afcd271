#pragma once
// Text output bound to the process's standard output, so listings can be
// redirected: on a terminal it is the screen, otherwise the stream.
#include <cstdio>
#include <string_view>

#include "ui/console.h"

namespace romsmith {

class ConsoleOut {
public:
    // Writes to the console's screen.
    explicit ConsoleOut(Console& console) : console_(&console) {}
    // Writes to a stream (standard output redirected to a file or pipe).
    explicit ConsoleOut(std::FILE* stream) : stream_(stream) {}

    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    void Flush();
    bool IsScreen() const { return console_ != nullptr; }

private:
    Console* console_ = nullptr;
    std::FILE* stream_ = nullptr;
};

}  // namespace romsmith
