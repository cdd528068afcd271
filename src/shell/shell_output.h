#pragma once
// The three output routines every shell operation shares: the indented
// screen line, the paged listing line and the single fatal-error exit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/exit_chain.h"
#include "platform/log.h"
#include "platform/run_facts.h"
#include "shell/settings.h"
#include "ui/console.h"
#include "ui/console_out.h"

namespace romsmith::shell {

struct OutputDevices {
    Console& console;
    ConsoleOut& console_out;
    Log& log;
    ExitChain& exits;
    std::function<uint8_t()> read_key;
    // Starts the speaker's continuous tone (left sounding after a fatal end
    // in emergency mode).
    std::function<void(uint16_t frequency)> speaker_on;
};

class ShellOutput {
public:
    ShellOutput(OutputDevices devices, const Settings& settings) : devices_(std::move(devices)), settings_(settings) {}

    // text is UTF-8 (a file name as it is on disk): the screen shows it in
    // code page 437, the transcript as it is. So for ShowFatal, whose text
    // the log keeps as it is too.
    void PrintIndented(std::string_view text);
    // False when the user stopped the listing at "-- More --".
    bool PagedLine(std::string_view text);
    // The message is also an outcome of the run (NoteOutcome). A reason (why
    // a file was refused: its DOS error, a size, an image check) stands on
    // the line below it, on the screen, in the transcript and in the log.
    [[noreturn]] void ShowFatal(std::string_view text, std::string_view reason = {});

    // Keeps a line of the run's outcome for the summary the host prints at
    // its end (the transcript has it already).
    void NoteOutcome(std::string_view text) {
        if (outcome_) outcome_(text);
    }
    void SetOutcomeSink(std::function<void(std::string_view)> sink) { outcome_ = std::move(sink); }
    // The detail of the verification the last outcome line reports.
    void NoteVerify(const VerifyDetail& detail) {
        if (verify_) verify_(detail);
    }
    void SetVerifySink(std::function<void(const VerifyDetail&)> sink) { verify_ = std::move(sink); }

    void SetPagingDisabled(bool disabled) { paging_disabled_ = disabled; }
    bool PagingDisabled() const { return paging_disabled_; }

    Console& Screen() { return devices_.console; }
    ConsoleOut& Out() { return devices_.console_out; }
    Log& Logger() { return devices_.log; }
    ExitChain& Exits() { return devices_.exits; }
    uint8_t ReadKey() { return devices_.read_key ? devices_.read_key() : 0x1B; }

private:
    OutputDevices devices_;
    const Settings& settings_;
    bool paging_disabled_ = false;
    int paged_lines_ = 0;
    std::function<void(std::string_view)> outcome_;
    std::function<void(const VerifyDetail&)> verify_;
};

}  // namespace romsmith::shell
