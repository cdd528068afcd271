#pragma once
// Files and directories as the DOS run-time file layer gives them: open
// read-only, create, open for appending, read, write, size and close, the
// current directory and directory listings, each failure reported as a DOS
// error code. Besides its own result, every failed file operation leaves its
// code as the layer's pending error, which the caller takes like IOResult.
//
// A file created with CreateReplacing is complete-or-nothing: the target
// takes the new contents only when the file is closed after every write
// succeeded. A failed or abandoned one leaves an existing file of that name
// as it was.
//
// The host gives the real layer; tests give one that fails on purpose.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_error.h"

namespace romsmith {

enum class FileMode { Closed, ReadOnly, Create, Append, Replace };

// What a file layer keeps for one open file. Dropping it closes the file
// quietly and discards an unfinished replacement.
class OpenFileState {
public:
    virtual ~OpenFileState() = default;
};

// An open file (or none). Closing is the layer's business; a file dropped
// while still open is closed quietly, and an unfinished replacement is
// discarded.
class DosFile {
public:
    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept
        : state_(std::move(other.state_)),
          mode_(std::exchange(other.mode_, FileMode::Closed)),
          name_(std::exchange(other.name_, {})) {}
    DosFile& operator=(DosFile&& other) noexcept {
        if (this == &other) return *this;
        state_ = std::move(other.state_);
        mode_ = std::exchange(other.mode_, FileMode::Closed);
        name_ = std::exchange(other.name_, {});
        return *this;
    }
    ~DosFile() = default;

    bool IsOpen() const { return mode_ != FileMode::Closed; }
    FileMode Mode() const { return mode_; }
    // The name exactly as it was given when the file was opened.
    const std::string& Name() const { return name_; }

private:
    friend class FileLayer;

    std::unique_ptr<OpenFileState> state_;
    FileMode mode_ = FileMode::Closed;
    std::string name_;
};

struct [[nodiscard]] TransferResult {
    size_t bytes = 0;  // moved before the transfer ended
    DosError error = kDosOk;
};

struct [[nodiscard]] SizeResult {
    uint64_t size = 0;
    DosError error = kDosOk;
};

struct [[nodiscard]] CurrentDirectoryResult {
    std::string path;
    DosError error = kDosOk;
};

struct DirectoryItem {
    std::string name;  // as it is on disk
    bool is_directory = false;
    uint64_t size = 0;  // 0 for a directory
    std::string shown;  // as the screen shows it (code page 437); empty: the name itself

    bool operator==(const DirectoryItem&) const = default;
};

struct [[nodiscard]] DirectoryListing {
    std::vector<DirectoryItem> items;
    DosError error = kDosOk;
};

class FileLayer {
public:
    virtual ~FileLayer() = default;

    // Each open first closes whatever file the handle held. Names are used
    // exactly as given: no case change, no added extension.
    virtual DosError OpenRead(DosFile& file, std::string_view name) = 0;
    // Creates the file or empties an existing one in place, as DOS does.
    virtual DosError Create(DosFile& file, std::string_view name) = 0;
    // Opens for writing at the end, creating the file when it is missing.
    virtual DosError OpenAppend(DosFile& file, std::string_view name) = 0;
    // Complete-or-nothing creation; the target is replaced at Close.
    virtual DosError CreateReplacing(DosFile& file, std::string_view name) = 0;
    // A read that delivers fewer bytes than asked is error 100; the bytes it
    // did deliver are in the buffer.
    virtual TransferResult Read(DosFile& file, std::span<uint8_t> into) = 0;
    // A write that places fewer bytes than asked is error 101.
    virtual TransferResult Write(DosFile& file, std::span<const uint8_t> from) = 0;
    virtual SizeResult Size(DosFile& file) = 0;
    // Error 103 when the file is not open. For a replacement: commits it when
    // every write succeeded; after a failed write it discards the new
    // contents and reports nothing more, the write having reported the
    // failure.
    virtual DosError Close(DosFile& file) = 0;
    // Drops the file without committing a replacement.
    void Abandon(DosFile& file) { Release(file); }

    virtual CurrentDirectoryResult CurrentDirectory() = 0;
    // A missing directory is "path not found" (3), as DOS reports it.
    [[nodiscard]] virtual DosError ChangeDirectory(std::string_view path) = 0;
    // The entries of a directory the way a DOS directory search finds them:
    // "." and ".." first, except in the root directory, which has neither;
    // then the other names in byte order.
    virtual DirectoryListing ListDirectory(std::string_view path) = 0;

    // The pending error: the first failure since it was last taken (later
    // failures do not hide the one that started the trouble). Taking it
    // clears it.
    [[nodiscard]] DosError TakeError() { return std::exchange(pending_, kDosOk); }
    DosError PendingError() const { return pending_; }

    // What the last replacement or open did beyond the plain case (wrote
    // into a device), or why it refused, in a sentence; empty when there is
    // nothing to tell. Taking it clears it.
    [[nodiscard]] std::string TakeNotice() { return std::exchange(notice_, std::string()); }

protected:
    // Records a failure as the pending error and returns it.
    DosError Note(DosError error) {
        if (pending_ == kDosOk) pending_ = error;
        return error;
    }
    // A failure with the sentence that says why.
    DosError Refuse(std::string notice, DosError error) {
        notice_ = std::move(notice);
        return Note(error);
    }
    void Tell(std::string notice) { notice_ = std::move(notice); }
    static void Attach(DosFile& file, std::unique_ptr<OpenFileState> state, FileMode mode, std::string name) {
        file.state_ = std::move(state);
        file.mode_ = mode;
        file.name_ = std::move(name);
    }
    // The layer's own state of an open file (the layer that opened it).
    template <class State>
    static State& StateOf(DosFile& file) {
        return static_cast<State&>(*file.state_);
    }
    // Closes quietly, discarding an unfinished replacement.
    static void Release(DosFile& file) {
        file.state_.reset();
        file.mode_ = FileMode::Closed;
        file.name_.clear();
    }

private:
    DosError pending_ = kDosOk;
    std::string notice_;
};

}  // namespace romsmith
