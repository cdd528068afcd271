#pragma once
// One run at a time on one machine: a run holds its machine locked from
// before it reads the first state file or touches the first register until
// it ends, so two runs never write the same flash, CMOS or chipset register
// over each other. The lock is the kernel's lock (flock) on a folder or a
// file: it goes with the process however that ends.
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace romsmith::dos_runtime {

// How long a run waits for another run on the same machine to end.
inline constexpr std::chrono::seconds kRunLockPatience{3};

class RunLock {
public:
    RunLock() = default;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    ~RunLock();

    bool Held() const { return descriptor_ >= 0; }
    // Whether this lock is on the file or folder that path names now.
    bool Covers(const std::filesystem::path& path) const;

private:
    friend Result<RunLock> LockOpened(int descriptor, const std::string& name, std::chrono::milliseconds patience);
    int descriptor_ = -1;
};

// Takes the lock on an emulated machine's folder, waiting up to patience
// for a run that holds it to end; the error names the folder and why it
// could not be had. Nothing is written.
Result<RunLock> LockMachineFolder(const std::filesystem::path& folder, std::chrono::milliseconds patience);

// Locks each state file of a machine before it is read, so that two
// machines whose profiles name one file never run at once: the file itself,
// or the folder of one not made yet (a path that names anything else is
// left to the read, which refuses it). A file or folder that machine or a
// lock of held covers already is not locked again; the new locks join
// held. Waits up to patience for a run that holds one to end; the error
// names the file. Called again, it locks what the names hold now (a file
// made or replaced since), and lets go of the locks that no longer cover
// one of files.
Result<void> LockStateFiles(std::span<const std::filesystem::path> files, const RunLock& machine,
                            std::vector<RunLock>& held, std::chrono::milliseconds patience);

// The same on a lock file, made if missing (owner-only, never through a
// symbolic link) and left in place after the run.
Result<RunLock> LockMachineFile(const std::filesystem::path& file, std::chrono::milliseconds patience);

}  // namespace romsmith::dos_runtime
