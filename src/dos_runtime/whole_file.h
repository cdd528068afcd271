#pragma once
// Whole files on the host's disk, read and replaced safely: the emulated
// PC's state files and the host's own inputs (key scripts) come through
// here. A file is replaced atomically: a crash or a full disk during a save
// leaves either the old or the new contents, never a torn file.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace romsmith::dos_runtime {

// Writes bytes to a temporary file in the folder of path, flushes it to the
// disk and renames it over path. On failure the old file is left as it was;
// the error names the file and the reason. A file that was not there is
// made with new_mode; a replaced one keeps its permissions.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 mode_t new_mode = 0644);

// Flushes a folder's names (a file just linked, renamed or removed) to the
// disk; a folder that cannot be opened is left as it is.
void SyncFolder(const std::filesystem::path& folder);

// One file of a write-back and its new contents.
struct FileWrite {
    std::filesystem::path path;
    std::span<const uint8_t> bytes;
};
// Replaces the files all together: each is written to a temporary file
// beside it and flushed; only when all are written is a journal of the
// renames written beside the first, the temporaries renamed into place and
// the folders flushed. A failure before the renames removes the temporaries
// and leaves every file as it was, and the error says so; a crash between
// the renames is finished by RecoverFiles at the next start.
Result<void> WriteFilesTogether(std::span<const FileWrite> files);

// Before the files are read: finishes a write-back that a crash cut between
// its renames (from the journal beside any of them), then removes the
// temporary files of the pattern above that a run that died left beside
// them. The caller holds the files' locks, so no other run is writing them.
Result<void> RecoverFiles(std::span<const std::filesystem::path> files);

// Starts the disk writing what has been written so far of a file that is
// flushed when it is complete, a megabyte at a time: the
// disk then writes while the rest comes, and the flush at the end waits
// for the last step only. Nothing is waited for here, and how durable the
// file is stays the flush's business.
class EarlyWriteBack {
public:
    // After count more bytes were written to descriptor.
    void Wrote(int descriptor, size_t count);

private:
    uint64_t unstarted_ = 0;
};

// The contents of a regular file of at most largest bytes; a folder, FIFO,
// device or socket is refused without waiting on it, as is a larger file.
Result<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t largest = SIZE_MAX);
std::string NotARegularFile(const std::filesystem::path& path, unsigned mode);

// What tells one version of a file on the disk from another: a file that
// was rewritten, replaced or removed since shows another stamp (or none).
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

}  // namespace romsmith::dos_runtime
