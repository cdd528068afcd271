#pragma once
// One run at a time on one machine: a run holds its machine's folder locked
// from before it reads the first state file until it ends, so two runs never
// write the same flash or CMOS file over each other. The lock is the
// kernel's lock on the folder itself: nothing is written, and it goes with
// the process however that ends.
#include <chrono>
#include <filesystem>
#include <string>

namespace romsmith::machine {

struct MachineLockResult;
MachineLockResult LockMachineFolder(const std::filesystem::path& folder, std::chrono::milliseconds patience);

class MachineLock {
public:
    MachineLock() = default;
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;
    MachineLock(MachineLock&& other) noexcept;
    MachineLock& operator=(MachineLock&& other) noexcept;
    ~MachineLock();

    bool Held() const { return descriptor_ >= 0; }

private:
    friend MachineLockResult LockMachineFolder(const std::filesystem::path& folder,
                                               std::chrono::milliseconds patience);
    int descriptor_ = -1;
};

struct [[nodiscard]] MachineLockResult {
    MachineLock lock;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Takes the lock on folder, waiting up to patience for a run that holds it
// to end; the error names the folder and why it could not be had.
MachineLockResult LockMachineFolder(const std::filesystem::path& folder, std::chrono::milliseconds patience);

}  // namespace romsmith::machine
