#pragma once
// The files a run reads and must keep: the machine's profile and state
// files, the image it flashes, the archive of old images. An output the run
// is asked for (a trace, a screen dump, the log, a saved image) may not
// name one of them under any spelling: another path, a symbolic or a hard
// link.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace romsmith::host {

class RunInputs {
public:
    // A file, whether it exists yet or not (a state file is made by the
    // run's first save).
    void Add(const std::filesystem::path& file);
    // Every file inside folder.
    void AddFolder(const std::filesystem::path& folder);

    // The input that path names, as it was added; none when it names none.
    std::optional<std::filesystem::path> Named(const std::filesystem::path& path) const;

private:
    struct Input {
        std::filesystem::path given, resolved;
        bool folder = false;
    };
    std::vector<Input> inputs_;
};

// Whether path can take a host output (option is its option, for the
// message): not an input of the run, and a file that can be written without
// waiting, or a character device; a folder, a socket, a block device and a
// FIFO that nobody reads are refused before the run starts.
Result<void> CheckHostOutput(const std::string& option, const std::filesystem::path& path, const RunInputs& inputs);

// One file the run writes, and the option that asks for it.
struct RunOutput {
    std::string option;
    std::filesystem::path path;
};

// No two outputs of a run may name one file under any spelling: the later
// would replace the earlier (a screen dump over the log, a trace over a
// saved image).
Result<void> CheckOutputsApart(const std::vector<RunOutput>& outputs);

}  // namespace romsmith::host
