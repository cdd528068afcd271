#pragma once
// Files as the DOS run-time file layer gives them: open read-only, create,
// open for appending, read, write, size and close, each failure reported as a
// DOS error code. Besides its own result, every failed operation leaves its
// code as the layer's pending error, which the caller takes like IOResult.
//
// A file created with CreateReplacing is complete-or-nothing: it is written
// to a temporary file in the target's folder and takes the target's name only
// when it is closed after every write succeeded. A failed or abandoned one
// leaves an existing file of that name as it was, and no temporary file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/dos_error.h"

namespace romsmith::host {

enum class FileMode { Closed, ReadOnly, Create, Append, Replace };

// An open file (or none). Closing is the layer's business; a file dropped
// while still open is closed quietly, and an unfinished replacement is
// discarded.
class DosFile {
public:
    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    ~DosFile();

    bool IsOpen() const { return mode_ != FileMode::Closed; }
    FileMode Mode() const { return mode_; }
    // The name exactly as it was given when the file was opened.
    const std::string& Name() const { return name_; }

private:
    friend class DosFileLayer;
    void Discard();

    int descriptor_ = -1;
    FileMode mode_ = FileMode::Closed;
    std::string name_;
    std::string temporary_name_;  // Replace mode: where the data goes meanwhile
    std::string target_name_;     // Replace mode: what the temporary file becomes
    bool write_failed_ = false;
};

// How files the program writes replace what is there. On the emulated PC a
// symbolic link is followed and new files get the usual permissions; on a
// real machine, run as root, a link is never followed (it could point
// anywhere) and new files are readable by their owner only.
struct ReplacePolicy {
    bool follow_symbolic_links = true;
    unsigned new_file_permissions = 0666;  // before the umask

    static ReplacePolicy Emulated() { return {}; }
    static ReplacePolicy RealMachine() { return {false, 0600}; }
};

struct [[nodiscard]] TransferResult {
    size_t bytes = 0;  // moved before the transfer ended
    DosError error = kDosOk;
};

struct [[nodiscard]] SizeResult {
    uint64_t size = 0;
    DosError error = kDosOk;
};

class DosFileLayer {
public:
    // Each open first closes whatever file the handle held. Names are used
    // exactly as given: no case change, no added extension.
    DosError OpenRead(DosFile& file, std::string_view name);
    // Creates the file or empties an existing one in place, as DOS does.
    DosError Create(DosFile& file, std::string_view name);
    // Opens for writing at the end, creating the file when it is missing.
    DosError OpenAppend(DosFile& file, std::string_view name);
    // Complete-or-nothing creation; the target is replaced at Close. A
    // regular file replaced keeps its permissions and owner; a symbolic link
    // is followed (when the policy says so) and its target replaced. A
    // character device, or a FIFO that has a reader, is written into
    // directly; a FIFO without one, a block device or a socket is refused.
    // Either way a notice says what was done.
    DosError CreateReplacing(DosFile& file, std::string_view name);
    void SetReplacePolicy(ReplacePolicy policy) { policy_ = policy; }

    // What the last replacement did beyond the plain case, or why it was
    // refused, in a sentence; empty when there is nothing to tell. Taking
    // it clears it.
    [[nodiscard]] std::string TakeNotice() { return std::exchange(notice_, std::string()); }

    // A read that delivers fewer bytes than asked is error 100; the bytes it
    // did deliver are in the buffer.
    TransferResult Read(DosFile& file, std::span<uint8_t> into);
    // A write that places fewer bytes than asked is error 101.
    TransferResult Write(DosFile& file, std::span<const uint8_t> from);
    SizeResult Size(DosFile& file);
    // Error 103 when the file is not open. For a replacement: commits it when
    // every write succeeded; after a failed write it discards the temporary
    // file and reports nothing more, the write having reported the failure.
    DosError Close(DosFile& file);
    // Drops the file without committing a replacement.
    void Abandon(DosFile& file);

    // The pending error: the first failure since it was last taken (later
    // failures do not hide the one that started the trouble). Taking it
    // clears it.
    [[nodiscard]] DosError TakeError();
    DosError PendingError() const { return pending_; }

private:
    DosError Note(DosError error);
    DosError Open(DosFile& file, std::string_view name, FileMode mode);

    DosError Refuse(std::string notice, DosError error);

    DosError pending_ = kDosOk;
    uint64_t temporary_serial_ = 0;  // makes temporary names unique
    ReplacePolicy policy_;
    std::string notice_;
};

}  // namespace romsmith::host
