/*
 * Takes an exclusive flock on a folder's descriptor and keeps it for as long as the MachineLock
 * owns that descriptor. Closing the descriptor is what releases the lock, so moving hands over
 * ownership and leaves -1 behind.
 */
#include "machine/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace romsmith::machine {

MachineLock::MachineLock(MachineLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

MachineLock& MachineLock::operator=(MachineLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

MachineLock::~MachineLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

MachineLockResult LockMachineFolder(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    MachineLockResult result;
    // Close-on-exec matters because a flock lives as long as any copy of its descriptor; a program
    // started later would otherwise keep the folder locked.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        result.error = name.string() + ": cannot open the machine's folder: " + std::strerror(errno);
        return result;
    }
    // Handing the descriptor over at once lets every error return below close it through the
    // result. Callers therefore test ok(), not Held().
    result.lock.descriptor_ = descriptor;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            result.error = name.string() + ": cannot lock the machine's folder: " + std::strerror(errno);
            return result;
        }
        // The deadline is checked after a failed try, so a patience of zero still makes one
        // attempt.
        if (std::chrono::steady_clock::now() >= give_up) {
            result.error = name.string() + ": the machine is in use by another run of RomSmith; "
                           "try again when it has ended";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return result;
}

}  // namespace romsmith::machine
