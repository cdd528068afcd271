#include "dos_runtime/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace romsmith::dos_runtime {

namespace {

std::string Describe(const std::filesystem::path& path, const std::string& what, int error) {
    return path.string() + ": " + what + ": " + std::strerror(error);
}

constexpr size_t kWriteBackStep = 1024 * 1024;

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    EarlyWriteBack write_back;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, kWriteBackStep));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
        write_back.Wrote(fd, size_t(n));
    }
    return true;
}

// A hint that a large buffer not yet touched may come in large pages: the
// kernel then maps a 16 MB flash file's buffer in a few faults instead of
// thousands. Without the hint the buffer works the same.
void AdviseLargePages(void* start, size_t length) {
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(start) + length) & ~(page - 1);
    if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void EarlyWriteBack::Wrote(int descriptor, size_t count) {
    unstarted_ += count;
    if (unstarted_ < kWriteBackStep) return;
    unstarted_ = 0;
    // The whole file, not the step's range: whatever was written where,
    // only pages not yet on their way are started. A failure shows again,
    // and is reported, at the flush.
    (void)::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

namespace {

// The hidden name beside path that its temporary files start with: the
// file's name between a dot and a dot, then six characters of mkstemp.
std::string HiddenPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }
constexpr size_t kTemporaryMarks = 6;

bool IsTemporaryOf(const std::filesystem::path& file, const std::string& name) {
    const std::string prefix = HiddenPrefix(file);
    return name.size() == prefix.size() + kTemporaryMarks && name.compare(0, prefix.size(), prefix) == 0;
}

// Writes bytes to a new temporary file beside path and flushes it to the
// disk; it has the permissions of the file it will replace. Returns its
// name; on failure nothing is left.
Result<std::string> Stage(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t new_mode = 0644) {
    std::string temporary = (path.parent_path() / (HiddenPrefix(path) + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Error(Describe(path, "cannot create a temporary file", errno));
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Error(Describe(path, what, error));
    };
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : new_mode;
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (::fchmod(fd, mode) != 0) return fail("cannot set permissions");
    if (::fsync(fd) != 0) return fail("cannot flush to disk");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Error(Describe(path, "cannot close", error));
    }
    return temporary;
}

// The journal of a write-back of several files, beside the first of them.
std::filesystem::path JournalOf(const std::filesystem::path& file) {
    return file.parent_path() / (HiddenPrefix(file) + "journal");
}

constexpr const char* kNothingReplaced = "; no file was replaced: every one holds what it held before";

}  // namespace

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t new_mode) {
    Result<std::string> temporary = Stage(path, bytes, new_mode);
    if (!temporary.ok()) return temporary.error();
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary->c_str());
        return Error(Describe(path, "cannot replace", error));
    }
    SyncFolder(path.parent_path());
    return {};
}

Result<void> WriteFilesTogether(std::span<const FileWrite> files) {
    if (files.empty()) return {};
    if (files.size() == 1) {
        Result<void> written = WriteFileAtomically(files[0].path, files[0].bytes);
        if (!written.ok()) return Error(written.message() + kNothingReplaced);
        return {};
    }
    std::vector<std::string> temporaries;
    auto discard = [&](const Error& error) {
        for (const std::string& temporary : temporaries) ::unlink(temporary.c_str());
        return Error(error.message() + kNothingReplaced);
    };
    for (const FileWrite& file : files) {
        Result<std::string> staged = Stage(file.path, file.bytes);
        if (!staged.ok()) return discard(staged.error());
        temporaries.push_back(std::move(staged).value());
    }
    // The temporaries' names are on the disk before the journal that
    // names them.
    for (const FileWrite& file : files) SyncFolder(file.path.parent_path());
    // The journal names each temporary and its file by their whole paths,
    // each ended by a zero byte: a name may hold any other byte.
    const auto whole = [](const std::filesystem::path& path) {
        std::error_code no_folder;
        const std::filesystem::path absolute = std::filesystem::absolute(path, no_folder);
        return (no_folder ? path : absolute).string() + '\0';
    };
    std::string journal;
    for (size_t i = 0; i < files.size(); ++i) journal += whole(temporaries[i]) + whole(files[i].path);
    const std::filesystem::path journal_path = JournalOf(files[0].path);
    const std::span<const uint8_t> journal_bytes(reinterpret_cast<const uint8_t*>(journal.data()), journal.size());
    if (Result<void> noted = WriteFileAtomically(journal_path, journal_bytes); !noted.ok())
        return discard(noted.error());
    std::string failed;
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0 && failed.empty())
            failed = Describe(files[i].path, "cannot replace", errno);
    }
    for (const FileWrite& file : files) SyncFolder(file.path.parent_path());
    if (!failed.empty()) {
        return Error(failed + "; the other files are replaced, and this one will be from " + journal_path.string() +
                     " at the next start");
    }
    ::unlink(journal_path.c_str());
    SyncFolder(journal_path.parent_path());
    return {};
}

namespace {

// The journal's names, in pairs of temporary and file.
Result<std::vector<std::pair<std::filesystem::path, std::filesystem::path>>> ReadJournal(
    const std::filesystem::path& path) {
    Result<std::vector<uint8_t>> journal = ReadWholeFile(path, 1024 * 1024);
    if (!journal.ok()) return journal.error();
    std::vector<std::string> names;
    std::string name;
    for (const uint8_t byte : *journal) {
        if (byte != 0) {
            name += char(byte);
            continue;
        }
        names.push_back(std::move(name));
        name.clear();
    }
    // Only whole pairs of a temporary beside its own file: a journal that
    // names anything else is not one this program wrote, and no file is
    // renamed from it.
    const Error foreign(path.string() +
                        ": is not a journal of a write-back (remove it if no run of RomSmith is writing this machine)");
    if (!name.empty() || names.size() % 2 != 0) return foreign;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    for (size_t i = 0; i < names.size(); i += 2) {
        const std::filesystem::path temporary(names[i]), file(names[i + 1]);
        if (temporary.parent_path() != file.parent_path() || !IsTemporaryOf(file, temporary.filename().string()))
            return foreign;
        pairs.emplace_back(temporary, file);
    }
    return pairs;
}

// Finishes the renames of the journal at path; the temporaries renamed
// before the crash are gone already.
Result<void> FinishJournal(const std::filesystem::path& path) {
    Result<std::vector<std::pair<std::filesystem::path, std::filesystem::path>>> pairs = ReadJournal(path);
    if (!pairs.ok()) return pairs.error();
    for (const auto& [temporary, file] : *pairs) {
        struct stat status {};
        if (::lstat(temporary.c_str(), &status) != 0) continue;
        if (::rename(temporary.c_str(), file.c_str()) != 0) {
            return Error(
                Describe(file, "cannot finish the write-back a crash cut (journal " + path.string() + ")", errno));
        }
        SyncFolder(file.parent_path());
    }
    ::unlink(path.c_str());
    SyncFolder(path.parent_path());
    return {};
}

}  // namespace

Result<void> RecoverFiles(std::span<const std::filesystem::path> files) {
    for (const std::filesystem::path& file : files) {
        const std::filesystem::path journal = JournalOf(file);
        struct stat status {};
        if (::lstat(journal.c_str(), &status) == 0) TRY(FinishJournal(journal));
    }
    for (const std::filesystem::path& file : files) {
        const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
        const std::filesystem::path journal = JournalOf(file);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (IsTemporaryOf(file, name) || IsTemporaryOf(journal, name)) ::unlink(entry.path().c_str());
        }
    }
    return {};
}

std::string NotARegularFile(const std::filesystem::path& path, unsigned mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a plain file";
    return path.string() + ": is " + kind + ", not a regular file";
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t largest) {
    // Opened without waiting, so a FIFO is refused instead of blocking the
    // run until a writer comes; only a regular file is read (a device such
    // as /dev/zero never ends). It is read in large pieces into a buffer of
    // its size: a 16 MB flash file read through a stream into a growing
    // buffer took twice the memory and most of a run's start-up.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Error(Describe(path, "cannot open", errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return Error(Describe(path, "cannot read", error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Error(NotARegularFile(path, status.st_mode));
    }
    const size_t size = size_t(status.st_size);
    if (size > largest) {
        ::close(fd);
        return Error(path.string() + ": holds " + std::to_string(size) + " bytes, more than the largest such file (" +
                     std::to_string(largest) + " bytes)");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    AdviseLargePages(bytes.data(), size);
    // Read through a piece that stays in the cache and appended from there:
    // sizing the buffer first would clear all of it only for the read to
    // write it again.
    constexpr size_t kPiece = 256 * 1024;
    std::vector<uint8_t> piece(std::min(size, kPiece));
    while (bytes.size() < size) {
        const ssize_t n = ::read(fd, piece.data(), std::min(piece.size(), size - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Error(Describe(path, "cannot read", error));
        }
        if (n == 0) break;  // the file shrank meanwhile: what is there
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
                     int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace romsmith::dos_runtime
