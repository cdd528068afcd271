#pragma once
// The run's result as one JSON object (--json), for scripts: the machine,
// the chip, the chipset and the board, each outcome with its verification,
// the archive and journal paths, the exit code and the times. The fields
// are described by docs/result.schema.json. Strings are UTF-8; a byte of a
// name that is no part of a UTF-8 character is written as U+FFFD.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "host/run_inputs.h"
#include "host/run_summary.h"
#include "host/screen_dump.h"
#include "platform/result.h"

namespace romsmith::host {

// Which machine the run was on.
struct ResultMachine {
    bool native = false;
    std::optional<std::string> name;     // the profile's name
    std::optional<std::string> profile;  // the profile's path
};

std::string RunResultJson(const RunSummary& summary, const ResultMachine& machine, const std::string& version,
                          int exit_code, std::chrono::system_clock::time_point ended);

// Replaces path with the text as a whole (a temporary beside it, renamed
// over it): a reader sees the old file or the whole new one. On a real
// machine a new file is readable by its owner only, as the program's are.
Result<void> WriteRunResult(const std::filesystem::path& path, const std::string& json, OutputPolicy policy);

// CheckHostOutput for --json, which is renamed into place: only a file, or
// a name not yet taken, can take it.
Result<void> CheckRunResultOutput(const std::filesystem::path& path, const RunInputs& inputs);

}  // namespace romsmith::host
