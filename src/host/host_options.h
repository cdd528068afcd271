#pragma once
// Words beginning with "--" belong to the host, not to the program's own
// command line; they are taken out before that is read.
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace romsmith::host {

enum class ScreenMode { Automatic, Terminal, Plain, Headless };
enum class Backend { Emulated, Native };
enum class Assume { Ask, Yes, No };
enum class WriteGateMode { Session, PerWrite };

struct HostOptions {
    bool help = false;
    bool version = false;
    bool chips = false;                  // the chip list with what the record says of each part
    std::optional<std::string> machine;  // profile path; none: the default machine
    std::optional<std::string> keys;     // key script file, or "@" and the script
    ScreenMode screen = ScreenMode::Automatic;
    std::optional<std::string> screen_dump;
    std::optional<std::string> screen_trace;
    std::optional<std::string> trace;
    std::optional<std::string> json;  // the run's result as one JSON object, written when it ends
    bool realtime = false;
    bool lenient = false;  // program words that match no option are passed over, not refused
    Assume assume = Assume::Ask;
    Backend backend = Backend::Emulated;
    bool archive = true;                // store the backup before the first write to a chip
    bool accept_image = false;          // flash images that fail the image checks
    bool other_board = false;           // flash images whose identity differs from the board's
    bool dry_run = false;               // writes go to an emulated twin of the chip
    bool all_blocks = false;            // write every erase unit, not only those that differ
    bool known_risk = false;            // write a chip whose row is known to leave it half-written
    std::optional<std::string> verify;  // compare the chip with this image, write nothing
    bool restore = false;               // flash back the archive of an unfinished flash
    // When the chipset's flash write access is on; none: the backend's
    // own (the session on the emulated PC, each write on a real machine).
    std::optional<WriteGateMode> write_gate;
};

struct ParsedCommandLine {
    HostOptions host;
    std::vector<std::string> program_words;  // what remains, in order
};

// The host's options and the program's words, or the first usage error
// (exit code 2).
Result<ParsedCommandLine> ParseHostOptions(const std::vector<std::string>& words);
std::string HostHelpText();

}  // namespace romsmith::host
