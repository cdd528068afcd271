#pragma once
// A shell wired to an in-memory screen, with the program's end turned into
// an exception so tests can look at what happened before it.
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "host/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/log.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/shell_output.h"
#include "ui/console.h"
#include "ui/console_out.h"
#include "ui/text_screen.h"

namespace romsmith::shell::testing {

// Not derived from std::exception, so a handler for that type does not catch it.
struct ProgramEnded {
    int exit_code;
};

struct ShellFixture {
    explicit ShellFixture(bool stdout_redirected = false)
        : console(
              screen, [] { return false; }, [] {}),
          redirected_file(std::tmpfile()),
          console_out(stdout_redirected ? ConsoleOut(redirected_file) : ConsoleOut(console)),
          log(
              files,
              [] {
                  return DosTime{9, 5, 3, 7};
              },
              [this](std::string_view w) { console.WriteLine(w); }, "test", {"romsmith"}),
          exits([](int code) { throw ProgramEnded{code}; }),
          output(OutputDevices{console, console_out, log, exits,
                               [this]() -> uint8_t {
                                   if (keys.empty()) return 0x1B;
                                   uint8_t k = keys.front();
                                   keys.pop_front();
                                   ++keys_read;
                                   return k;
                               },
                               [this](uint16_t f) { tone = f; }},
                 settings) {
        RegisterLanguages(catalogue);
    }
    ~ShellFixture() { std::fclose(redirected_file); }

    std::string Redirected() {
        // Flushed first so that pending text is in the file before it is read from the start. Each
        // call returns everything so far.
        console_out.Flush();
        std::rewind(redirected_file);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, redirected_file)) > 0) text.append(buffer, n);
        return text;
    }

    // The whole screen as text, rows joined by '\n', trailing blanks kept off.
    std::string ScreenText() const {
        std::string all;
        for (int r = 1; r <= TextScreen::kRows; ++r) {
            std::string row = screen.RowText(r);
            // An all-blank row finds npos, and npos + 1 wraps to 0, which erases the whole row.
            row.erase(row.find_last_not_of(' ') + 1);
            all += row + "\n";
        }
        return all;
    }

    // Fields are built in this order, and the later ones take earlier ones in their constructors,
    // so keep output after everything it uses.
    TextScreen screen;
    Console console;
    std::FILE* redirected_file;
    ConsoleOut console_out;
    host::DosFileLayer files;
    Log log;
    ExitChain exits;
    Settings settings;
    MessageCatalogue catalogue;
    std::deque<uint8_t> keys;
    int keys_read = 0;
    uint16_t tone = 0;
    ShellOutput output;
};

}  // namespace romsmith::shell::testing
