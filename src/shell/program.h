#pragma once
// The program from start to end: units initialise in their fixed order, the
// command line is read, then the main flow runs. Everything the run touches
// comes in through ProgramHost, so the same program runs on the emulated PC
// and on real hardware.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/exit_chain.h"
#include "platform/file_layer.h"
#include "platform/machine.h"
#include "platform/run_facts.h"
#include "shell/safety_options.h"
#include "shell/shell_context.h"
#include "ui/text_screen.h"
#include "ui/transcript.h"

namespace romsmith::shell {

struct ProgramHost {
    Machine& machine;
    TextScreen& screen;
    ExitChain& exits;
    FileLayer& files;
    // Standard output when it is redirected; nullptr when it is the screen.
    std::FILE* redirected_stdout = nullptr;
    // Where the plain transcript of the screen goes; none: no transcript.
    Transcript::Sink transcript;
    std::string version;
    std::string program_path;  // parameter 0, as the log's start line shows it
    SafetyOptions safety;
    // A real machine (run as root): the files the program writes never
    // follow a symbolic link and are made readable by their owner only.
    bool real_machine = false;
    // When the flash write access is on: for the session, or only for each
    // write range.
    WriteGatePolicy write_gate = WriteGatePolicy::Session;
    // --verify: the chip is only compared with this image, and the run ends
    // (exit 0 equal, 7 not).
    std::optional<std::string> verify_file;
    // Which machine the run is on, said at its start in the log and the
    // transcript.
    std::string machine_line;
    // The outcome lines of the run (saved, flashed, verified, archived, CMOS
    // saved, restored or cleared), as the transcript says them; none: kept
    // nowhere.
    std::function<void(std::string_view)> outcome;
    // Host warnings (standard error); none: not shown.
    std::function<void(std::string_view)> warn;
    // A warning of the run that the transcript and the log say themselves
    // (a break held until a write was verified), kept for the run's end.
    std::function<void(std::string_view)> note_warning;
    // The detail of the verification the last outcome line reports; none:
    // kept nowhere.
    std::function<void(const VerifyDetail&)> verify_detail;
    // Given, once the chip and the board are found, where the run's facts
    // can be read until it ends; none: kept nowhere.
    std::function<void(std::function<RunFacts()>)> facts_source;
    // What brought a break: "Ctrl-Break (SIGINT)", "input ended", "the key
    // script ended"; none: "Ctrl-Break".
    std::function<std::string()> break_cause;
    // Words the program would pass over end the run before anything is done.
    bool lenient = false;  // words that match no option are passed over, with a warning
    AssumedAnswer assume = AssumedAnswer::None;
    // No colours, as -MONO gives (NO_COLOR in the environment).
    bool mono = false;
};

// Runs the program with the words of its command line (without the host
// options); ends through host.exits.
[[noreturn]] void RunProgram(ProgramHost& host, const std::vector<std::string>& words);

}  // namespace romsmith::shell
