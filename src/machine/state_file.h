#pragma once
// Files that hold the emulated machine's state (flash and CMOS contents).
// They are replaced atomically: a crash or a full disk during a save leaves
// either the old or the new contents, never a torn file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace romsmith::machine {

// Outcome of a state-file operation; error is empty on success and names the
// file and the reason otherwise.
struct [[nodiscard]] FileResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

struct [[nodiscard]] FileContents {
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Writes bytes to a temporary file in the folder of path, flushes it to the
// disk and renames it over path. On failure the old file is left as it was.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

FileContents ReadWholeFile(const std::filesystem::path& path);

// The contents of path; when the file does not exist it is created holding
// size bytes of fill. A file of another size than expected_size is refused,
// unless expected_size is 0 (any size).
FileContents LoadOrCreate(const std::filesystem::path& path, size_t size, uint8_t fill,
                          size_t expected_size);

}  // namespace romsmith::machine
