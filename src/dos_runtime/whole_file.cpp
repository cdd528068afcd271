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

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

void EarlyWriteBack::Wrote(int descriptor, size_t count) {
    unstarted_ += count;
    if (unstarted_ < kWriteBackStep) return;
    unstarted_ = 0;
    // The whole file, not the step's range: whatever was written where,
    // only pages not yet on their way are started. A failure shows again,
    // and is reported, at the flush.
    (void)::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path folder = path.parent_path();
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return Error(Describe(path, "cannot create a temporary file", errno));
    const std::string temporary = pattern;

    auto fail = [&](const std::string& what) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Error(Describe(path, what, error));
    };
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (::fchmod(fd, mode) != 0) return fail("cannot set permissions");
    if (::fsync(fd) != 0) return fail("cannot flush to disk");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return Error(Describe(path, "cannot close", error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return Error(Describe(path, "cannot replace", error));
    }
    SyncFolder(folder);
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
