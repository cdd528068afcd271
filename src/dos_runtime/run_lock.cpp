#include "dos_runtime/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace romsmith::dos_runtime {

RunLock::RunLock(RunLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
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
    lock.descriptor_ = descriptor;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Error(name + ": cannot lock the machine: " + std::strerror(errno));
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

Result<RunLock> LockMachineFile(const std::filesystem::path& file, std::chrono::milliseconds patience) {
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) return Error(file.string() + ": cannot open the lock file: " + std::strerror(errno));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return Error(file.string() + ": the lock file is not a regular file");
    }
    return LockOpened(descriptor, file.string(), patience);
}

}  // namespace romsmith::dos_runtime
