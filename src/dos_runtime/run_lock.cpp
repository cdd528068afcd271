/*
 * Keeps two runs off one machine with flock locks on its folder, its lock file and its state
 * files. The entry points open a descriptor and hand it to LockOpened, which polls for the lock
 * and returns a RunLock that owns the descriptor; closing it lets the lock go. LockStateFiles
 * matches names to locks by device and inode, takes what is missing, then drops what no longer
 * fits.
 */
#include "dos_runtime/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace romsmith::dos_runtime {

// The source is left at -1, so one descriptor is closed by one owner.
RunLock::RunLock(RunLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        // The lock held until now is released before the other is taken over.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

RunLock::~RunLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

Result<RunLock> LockOpened(int descriptor, const std::string& name, std::chrono::milliseconds patience) {
    RunLock lock;
    // Owned from here on, so the error returns below close the descriptor too.
    lock.descriptor_ = descriptor;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Error(name + ": cannot lock the machine: " + std::strerror(errno));
        // Looked at after a failed try, so even a patience of zero tries once.
        if (std::chrono::steady_clock::now() >= give_up) {
            return Error(name + ": the machine is in use by another run of RomSmith; try again when it has ended");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lock;
}

Result<RunLock> LockMachineFolder(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return Error(name.string() + ": cannot open the machine's folder: " + std::strerror(errno));
    return LockOpened(descriptor, name.string(), patience);
}

bool RunLock::Covers(const std::filesystem::path& path) const {
    struct stat locked {
    }, named{};
    // Device and inode are compared, not names: another path to the same file matches, while a new
    // file under the old name does not. An empty lock or a missing path covers nothing.
    return descriptor_ >= 0 && ::fstat(descriptor_, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

namespace {

// What locks a state file: the file, or while it does not exist its folder;
// none for anything but a regular file.
std::optional<std::filesystem::path> LockTargetOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) return S_ISREG(status.st_mode) ? std::optional(file) : std::nullopt;
    if (errno != ENOENT) return std::nullopt;
    // Runs that both find the file missing thus meet at its folder.
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

}  // namespace

Result<void> LockStateFiles(std::span<const std::filesystem::path> files, const RunLock& machine,
                            std::vector<RunLock>& held, std::chrono::milliseconds patience) {
    for (const std::filesystem::path& file : files) {
        // A file replaced while this run waited for its lock is locked again
        // under its new inode: the lock is on what the name holds now.
        for (;;) {
            const std::optional<std::filesystem::path> target = LockTargetOf(file);
            if (!target) break;
            const auto covers = [&](const RunLock& lock) { return lock.Covers(*target); };
            // A second descriptor on the same file conflicts with the first even within one
            // process, so locking it again would wait for ourselves until patience ran out.
            if (covers(machine) || std::any_of(held.begin(), held.end(), covers)) break;
            const int descriptor = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0) {
                if (errno == ENOENT) break;  // no folder: nothing to lock, the read refuses it
                return Error(file.string() + ": cannot lock the state file: " + std::strerror(errno));
            }
            Result<RunLock> locked = LockOpened(descriptor, file.string(), patience);
            if (!locked.ok()) return locked.error();
            // If the name has moved on, this lock is closed at the end of the pass and the loop
            // looks again.
            if (locked->Covers(*target)) {
                held.push_back(std::move(locked).value());
                break;
            }
        }
    }
    // Done after the new locks are in place: once a missing file has been made, its own lock is
    // taken first and the folder's lock is dropped here.
    std::erase_if(held, [&](const RunLock& lock) {
        return std::none_of(files.begin(), files.end(), [&](const std::filesystem::path& file) {
            const std::optional<std::filesystem::path> target = LockTargetOf(file);
            return target && lock.Covers(*target);
        });
    });
    return {};
}

Result<RunLock> LockMachineFile(const std::filesystem::path& file, std::chrono::milliseconds patience) {
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) return Error(file.string() + ": cannot open the lock file: " + std::strerror(errno));
    struct stat status {};
    // Asked of the descriptor, not the path, so the file checked is the one that gets locked.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return Error(file.string() + ": the lock file is not a regular file");
    }
    return LockOpened(descriptor, file.string(), patience);
}

}  // namespace romsmith::dos_runtime
