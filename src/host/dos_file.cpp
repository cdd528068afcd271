#include "host/dos_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "dos_runtime/whole_file.h"
#include "host/dos_directory.h"

namespace romsmith::host {
namespace {

int OpenRetrying(const std::string& name, int flags, mode_t permissions = 0666) {
    int descriptor;
    do {
        descriptor = ::open(name.c_str(), flags | O_CLOEXEC, permissions);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The code for a failed open: a missing name is told apart from a missing
// folder.
DosError OpenFailure(int error_number, std::string_view name, IoDirection direction) {
    if (error_number == ENOENT) return DosErrorForMissing(name);
    return DosErrorFromErrno(error_number, direction);
}

// Where the replacement of name is written: the file a symbolic link points
// to, so that the link stays a link.
std::string ReplacementTarget(std::string_view name) {
    std::string target(name);
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        std::filesystem::path resolved = std::filesystem::canonical(target, error);
        if (!error) return resolved.string();
    }
    return target;
}

void SyncFolderOf(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = OpenRetrying(folder.string(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    // The rename is made; losing it at a power failure is all that remains,
    // and there is nothing the program could do about that.
    (void)::fsync(descriptor);
    ::close(descriptor);
}

// An open file on the host: its descriptor and, for a replacement, where
// the data goes meanwhile and what that file becomes.
struct HostFileState final : OpenFileState {
    int descriptor = -1;
    std::string temporary_name;
    std::string target_name;
    bool write_failed = false;
    dos_runtime::EarlyWriteBack write_back;  // a replacement is flushed when it is closed

    HostFileState(int opened, std::string temporary = {}, std::string target = {})
        : descriptor(opened), temporary_name(std::move(temporary)), target_name(std::move(target)) {}
    HostFileState(const HostFileState&) = delete;
    HostFileState& operator=(const HostFileState&) = delete;
    ~HostFileState() override {
        if (descriptor >= 0) ::close(descriptor);
        if (!temporary_name.empty()) ::unlink(temporary_name.c_str());
    }
};

// A replacing file's temporary beside its target: the target's name
// between a dot and the marks, which say whose it is.
constexpr std::string_view kTemporaryMark = ".romsmith-";
std::string TemporaryName(const std::string& base, pid_t pid, uint64_t serial) {
    return "." + base + std::string(kTemporaryMark) + std::to_string(pid) + "-" + std::to_string(serial);
}

// The process that made a temporary of that name, if it is one.
std::optional<pid_t> MakerOfTemporary(const std::string& name) {
    const size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return std::nullopt;
    const std::string marks = name.substr(mark + kTemporaryMark.size());
    const size_t dash = marks.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || dash > 10 || !digits(marks.substr(0, dash)) || !digits(marks.substr(dash + 1)))
        return std::nullopt;
    const long long pid = std::stoll(marks.substr(0, dash));
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return pid_t(pid);
}

}  // namespace

DosError DosFileLayer::Open(DosFile& file, std::string_view name, FileMode mode) {
    Release(file);
    const std::string path(name);
    if (path.find('\0') != std::string::npos) return Note(kDosPathNotFound);

    // A file written to follows the replace policy: on a real machine no
    // symbolic link is followed and a new file is its owner's only.
    const int no_follow = policy_.follow_symbolic_links ? 0 : O_NOFOLLOW;
    int flags = O_RDONLY;
    IoDirection direction = IoDirection::Write;
    switch (mode) {
        case FileMode::ReadOnly: direction = IoDirection::Read; break;
        case FileMode::Create: flags = O_RDWR | O_CREAT | O_TRUNC | no_follow; break;
        // Appending only writes; write-only, a FIFO opened without waiting
        // fails at once when nobody reads it.
        case FileMode::Append: flags = O_WRONLY | O_CREAT | O_APPEND | no_follow; break;
        case FileMode::Closed:
        case FileMode::Replace: return Note(kDosGeneralFailure);
    }
    if (mode != FileMode::ReadOnly) {
        if (DosError refused = RefuseInput(path); refused != kDosOk) return refused;
    }
    // Opened without waiting, so that a FIFO is refused below (or, appended
    // to, refused when it has no reader) instead of blocking the run.
    const bool without_waiting = mode == FileMode::ReadOnly || mode == FileMode::Append;
    const int descriptor = OpenRetrying(path, flags | (without_waiting ? O_NONBLOCK : 0),
                                        mode_t(policy_.new_file_permissions));
    if (descriptor < 0) return Note(OpenFailure(errno, name, direction));

    // Linux opens a directory for reading; DOS refuses it. A file read is a
    // plain file: a FIFO or a device has no size and may never end.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return Note(kDosAccessDenied);
    }
    if (mode == FileMode::ReadOnly && !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return Refuse(path + " is not a regular file (a FIFO, device or socket): not read", kDosAccessDenied);
    }
    if (without_waiting) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    Attach(file, std::make_unique<HostFileState>(descriptor), mode, path);
    return kDosOk;
}

DosError DosFileLayer::RefuseInput(const std::string& path) {
    if (inputs_ == nullptr) return kDosOk;
    const std::optional<std::filesystem::path> input = inputs_->Named(path);
    if (!input) return kDosOk;
    return Refuse(path + " names " + input->string() + ", which the run reads and keeps: nothing written",
                  kDosAccessDenied);
}

DosError DosFileLayer::OpenRead(DosFile& file, std::string_view name) { return Open(file, name, FileMode::ReadOnly); }

DosError DosFileLayer::Create(DosFile& file, std::string_view name) { return Open(file, name, FileMode::Create); }

DosError DosFileLayer::OpenAppend(DosFile& file, std::string_view name) { return Open(file, name, FileMode::Append); }

DosError DosFileLayer::CreateReplacing(DosFile& file, std::string_view name) {
    Release(file);
    (void)TakeNotice();
    if (name.find('\0') != std::string_view::npos) return Note(kDosPathNotFound);
    const std::string given(name);
    struct stat link {};
    if (!policy_.follow_symbolic_links && ::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return Refuse(given + " is a symbolic link: not followed on a real machine", kDosAccessDenied);
    }
    const std::string target = ReplacementTarget(name);
    if (DosError refused = RefuseInput(given); refused != kDosOk) return refused;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return Note(kDosAccessDenied);
    if (exists && (S_ISCHR(old.st_mode) || S_ISFIFO(old.st_mode))) return WriteInto(file, given, target, old);
    if (exists && !S_ISREG(old.st_mode)) {
        return Refuse(
            given + (S_ISBLK(old.st_mode) ? " is a block device" : " is not a regular file") + ": never replaced",
            kDosAccessDenied);
    }
    return CreateTemporary(file, given, target, exists ? &old : nullptr);
}

// A device or a FIFO is never replaced by a plain file: the data goes into
// it. A FIFO is opened without waiting, so one that nobody reads is refused
// instead of hanging the run.
DosError DosFileLayer::WriteInto(DosFile& file, const std::string& given, const std::string& target,
                                 const struct stat& old) {
    const int no_follow = policy_.follow_symbolic_links ? 0 : O_NOFOLLOW;
    const int descriptor = OpenRetrying(target, O_WRONLY | O_NONBLOCK | no_follow);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENXIO) return Refuse(given + " is a FIFO that nobody reads: nothing written", kDosAccessDenied);
        return Note(OpenFailure(error, target, IoDirection::Write));
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    Attach(file, std::make_unique<HostFileState>(descriptor), FileMode::Create, given);
    Tell(given + (S_ISFIFO(old.st_mode) ? " is a FIFO" : " is a device") + ": written into directly");
    return kDosOk;
}

DosError DosFileLayer::CreateTemporary(DosFile& file, const std::string& given, const std::string& target,
                                       const struct stat* old) {
    const std::filesystem::path target_path(target);
    const std::string base = target_path.filename().string();
    if (base.empty()) return Note(DosErrorForMissing(target));
    // The temporary name is the target's with marks around it; a target
    // name too long for that is also too long to be made, and is refused
    // whole, never cut.
    constexpr size_t kMarks = 40;
    const std::filesystem::path folder = target_path.parent_path();
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && base.size() + kMarks > size_t(longest)) {
        // The reason first: the name itself may fill a log line.
        return Refuse("the name is too long to be written (at most " + std::to_string(size_t(longest) - kMarks) +
                          " characters in a folder): " + given,
                      kDosPathNotFound);
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string leaf = TemporaryName(base, ::getpid(), ++temporary_serial_);
        const std::string temporary = (folder / leaf).string();
        // Readable by its owner only until it has the old file's owner and
        // permissions: a CMOS dump can hold password data.
        const int descriptor = OpenRetrying(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return Note(OpenFailure(errno, target, IoDirection::Write));
        }
        auto state = std::make_unique<HostFileState>(descriptor, temporary, target);
        if (const DosError error = TakeOwnerAndPermissions(descriptor, given, old); error != kDosOk) return error;
        Attach(file, std::move(state), FileMode::Replace, given);
        return kDosOk;
    }
    return Note(kDosAccessDenied);
}

// A replaced file keeps its owner and permissions; a new one gets the
// policy's permissions under the umask.
DosError DosFileLayer::TakeOwnerAndPermissions(int descriptor, const std::string& given, const struct stat* old) {
    mode_t permissions = mode_t(policy_.new_file_permissions);
    if (old) {
        permissions = old->st_mode & 07777;
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(descriptor, old->st_uid, old->st_gid) != 0) {
            return Refuse(given + ": cannot keep the file's owner: nothing written", kDosAccessDenied);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions &= ~mask;
    }
    if (::fchmod(descriptor, permissions) != 0) return Note(DosErrorFromErrno(errno, IoDirection::Write));
    return kDosOk;
}

TransferResult DosFileLayer::Read(DosFile& file, std::span<uint8_t> into) {
    if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
    const int descriptor = StateOf<HostFileState>(file).descriptor;
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t count = ::read(descriptor, into.data() + done, into.size() - done);
        if (count < 0) {
            if (errno == EINTR) continue;
            return {done, Note(DosErrorFromErrno(errno, IoDirection::Read))};
        }
        if (count == 0) return {done, Note(kDosDiskReadError)};
        done += size_t(count);
    }
    return {done, kDosOk};
}

TransferResult DosFileLayer::Write(DosFile& file, std::span<const uint8_t> from) {
    if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
    if (file.Mode() == FileMode::ReadOnly) return {0, Note(kDosAccessDenied)};
    HostFileState& state = StateOf<HostFileState>(file);
    size_t done = 0;
    while (done < from.size()) {
        const ssize_t count = ::write(state.descriptor, from.data() + done, from.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            state.write_failed = true;
            const DosError error = count < 0 ? DosErrorFromErrno(errno, IoDirection::Write) : kDosDiskFull;
            return {done, Note(error)};
        }
        done += size_t(count);
    }
    if (file.Mode() == FileMode::Replace) state.write_back.Wrote(state.descriptor, done);
    return {done, kDosOk};
}

SizeResult DosFileLayer::Size(DosFile& file) {
    if (!file.IsOpen()) return {0, Note(kDosFileNotOpen)};
    struct stat status {};
    if (::fstat(StateOf<HostFileState>(file).descriptor, &status) != 0)
        return {0, Note(DosErrorFromErrno(errno, IoDirection::Read))};
    return {uint64_t(status.st_size), kDosOk};
}

DosError DosFileLayer::Close(DosFile& file) {
    if (!file.IsOpen()) return Note(kDosFileNotOpen);
    HostFileState& state = StateOf<HostFileState>(file);
    const int descriptor = std::exchange(state.descriptor, -1);

    if (file.Mode() != FileMode::Replace) {
        const IoDirection direction = file.Mode() == FileMode::ReadOnly ? IoDirection::Read : IoDirection::Write;
        Release(file);
        // Linux releases the descriptor even when close is interrupted.
        if (::close(descriptor) != 0 && errno != EINTR) return Note(DosErrorFromErrno(errno, direction));
        return kDosOk;
    }

    if (state.write_failed) {
        ::close(descriptor);
        Release(file);
        return kDosOk;
    }
    // The data must be on the disk before the name points at it, or a power
    // failure could leave an empty file where the old one was.
    DosError error = kDosOk;
    if (::fsync(descriptor) != 0) error = DosErrorFromErrno(errno, IoDirection::Write);
    if (::close(descriptor) != 0 && errno != EINTR && error == kDosOk) {
        error = DosErrorFromErrno(errno, IoDirection::Write);
    }
    if (error == kDosOk && ::rename(state.temporary_name.c_str(), state.target_name.c_str()) != 0) {
        error = OpenFailure(errno, state.target_name, IoDirection::Write);
    }
    if (error != kDosOk) {
        Release(file);
        return Note(error);
    }
    const std::string target = state.target_name;
    state.temporary_name.clear();
    Release(file);
    SyncFolderOf(target);
    return kDosOk;
}

CurrentDirectoryResult DosFileLayer::CurrentDirectory() { return host::CurrentDirectory(); }

DosError DosFileLayer::ChangeDirectory(std::string_view path) { return host::ChangeDirectory(path); }

DirectoryListing DosFileLayer::ListDirectory(std::string_view path) { return host::ListDirectory(path); }

void RemoveLeftTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::optional<pid_t> maker = MakerOfTemporary(entry.path().filename().string());
        // A process that still exists may be writing it (it could be another
        // program's of that number; its file is left then).
        if (maker && ::kill(*maker, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
    }
}

}  // namespace romsmith::host
