#pragma once
// Files that hold the emulated machine's state (flash and CMOS contents).
// They are replaced atomically: a crash or a full disk during a save leaves
// either the old or the new contents, never a torn file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dos_runtime/whole_file.h"
#include "machine/profile.h"
#include "platform/result.h"

namespace romsmith::machine {

// The state a device keeps in a file, and whether that file still holds
// it: a device whose state has not changed since it was loaded or saved,
// and whose file nobody has touched since, need not write it again.
template <typename Version>
class SavedState {
public:
    // Records that the file at path now holds the state of that version.
    void Record(const std::filesystem::path& path, Version version) {
        stamp_ = dos_runtime::StampOf(path);
        version_ = std::move(version);
    }
    bool Holds(const std::filesystem::path& path, const Version& version) const {
        return stamp_ && version_ && *version_ == version && dos_runtime::StampOf(path) == stamp_;
    }
    // The state is still that version, but the file was rewritten or
    // replaced by someone else since (a removed file is not: it is made
    // again).
    bool ChangedOutside(const std::filesystem::path& path, const Version& version) const {
        if (!stamp_ || !version_ || !(*version_ == version)) return false;
        const std::optional<dos_runtime::FileStamp> now = dos_runtime::StampOf(path);
        return now && now != stamp_;
    }

private:
    std::optional<dos_runtime::FileStamp> stamp_;
    std::optional<Version> version_;
};

// The contents of the state file at path; when it does not exist yet, size
// bytes of fill, and nothing is written: the machine's first save makes the
// file, so a profile that a later check refuses leaves no file behind. A
// file of another size than expected_size is refused and left as it is,
// unless expected_size is 0 (any size); so is anything but a regular file.
Result<std::vector<uint8_t>> LoadStateFile(const std::filesystem::path& path, size_t size, uint8_t fill,
                                           size_t expected_size);
// As above, a missing file's contents made by initial; initial is called
// only then, so loading a file costs no buffer of the initial bytes.
Result<std::vector<uint8_t>> LoadStateFile(const std::filesystem::path& path,
                                           const std::function<std::vector<uint8_t>()>& initial, size_t expected_size);

// The file beside a flash file that holds the chip's two ID cells (maker,
// device code) once a run has rewritten them.
std::filesystem::path ChipIdFileOf(const std::filesystem::path& flash_contents);

// The ID cells kept beside flash_contents (none: the chip keeps its own ID);
// a file that is not 2 bytes long is refused.
Result<std::optional<std::array<uint8_t, 2>>> LoadSavedChipId(const std::filesystem::path& flash_contents);

// The file beside a flash file that holds the boot block's lock state (one
// byte, 1 locked, 0 unlocked) once a run has changed it: an unlock outlives
// the run, as on a real chip, whatever the profile says.
std::filesystem::path BootLockFileOf(const std::filesystem::path& flash_contents);

// The lock state kept beside flash_contents (none: the chip starts as its
// profile says); a file that is not the one byte 0 or 1 is refused.
Result<std::optional<bool>> LoadSavedBootLock(const std::filesystem::path& flash_contents);

// The contents files of the machine a profile describes: flash, CMOS, card
// and c't files, whether they exist yet or not.
std::vector<std::filesystem::path> ContentsFilesOf(const Profile& profile);
// Every file that holds state of that machine: the contents files and the
// ID and boot lock files beside those of chips.
std::vector<std::filesystem::path> StateFilesOf(const Profile& profile);

}  // namespace romsmith::machine
