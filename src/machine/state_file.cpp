/*
 * Loads the files that hold a machine's state between runs and lists which files a profile uses.
 * LoadStateFile gives a file's bytes, or initial contents when there is no file yet. Beside a
 * flash file there may be two small companions, for the chip's ID and its boot block lock; each
 * has one function that names it and one that loads it. StateFilesOf uses the same naming
 * functions, so the list and the loaders agree on the names.
 */
#include "machine/state_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace romsmith::machine {

Result<std::vector<uint8_t>> LoadStateFile(const std::filesystem::path& path, size_t size, uint8_t fill,
                                           size_t expected_size) {
    // The filled vector is built inside the callback, so its memory is taken only if the file
    // turns out to be missing.
    return LoadStateFile(
        path, [&] { return std::vector<uint8_t>(size, fill); }, expected_size);
}

Result<std::vector<uint8_t>> LoadStateFile(const std::filesystem::path& path,
                                           const std::function<std::vector<uint8_t>()>& initial, size_t expected_size) {
    struct stat status {};
    // Only ENOENT counts as a new file. After another stat failure status is still all zero,
    // S_ISREG is false, and control goes on to the read instead of starting from initial contents
    // over a file that may exist. What initial returns is not compared with expected_size.
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return initial();
    // The size is checked before anything is read: a large file of the
    // wrong size costs nothing, and a file is never cut or grown to fit.
    if (expected_size != 0 && S_ISREG(status.st_mode) && size_t(status.st_size) != expected_size) {
        return Error(path.string() + ": holds " + std::to_string(status.st_size) + " bytes, the machine needs " +
                     std::to_string(expected_size));
    }
    Result<std::vector<uint8_t>> loaded = dos_runtime::ReadWholeFile(path);
    // Checked again on the bytes themselves: the first check skips what is not a regular file, and
    // a file can change size between stat and the read. An expected_size of 0 turns both checks
    // off.
    if (loaded.ok() && expected_size != 0 && loaded->size() != expected_size) {
        return Error(path.string() + ": holds " + std::to_string(loaded->size()) + " bytes, the machine needs " +
                     std::to_string(expected_size));
    }
    return loaded;
}

namespace {

// A state file kept beside a flash file once a run has changed what it
// holds: none while it does not exist, else its bytes (or why they cannot
// be read).
Result<std::optional<std::vector<uint8_t>>> ReadIfPresent(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::optional<std::vector<uint8_t>>();
    Result<std::vector<uint8_t>> read = dos_runtime::ReadWholeFile(file);
    if (!read.ok()) return read.error();
    return std::optional<std::vector<uint8_t>>(std::move(read).value());
}

}  // namespace

// The suffix goes after the full name, so "bios.bin" gives "bios.bin.id", and flash files that
// differ only in their extension keep separate companions.
std::filesystem::path ChipIdFileOf(const std::filesystem::path& flash_contents) {
    return flash_contents.string() + ".id";
}

Result<std::optional<std::array<uint8_t, 2>>> LoadSavedChipId(const std::filesystem::path& flash_contents) {
    const std::filesystem::path file = ChipIdFileOf(flash_contents);
    Result<std::optional<std::vector<uint8_t>>> loaded = ReadIfPresent(file);
    if (!loaded.ok()) return loaded.error();
    // An empty optional is a success that means no ID was saved, distinct from the errors for an
    // unreadable file or one of the wrong size.
    if (!*loaded) return std::optional<std::array<uint8_t, 2>>();
    // The first star opens the Result, the second the optional, so both checks above must come
    // before it. The reference points into loaded.
    const std::vector<uint8_t>& bytes = **loaded;
    if (bytes.size() != 2) {
        return Error(file.string() + ": holds " + std::to_string(bytes.size()) + " bytes, the chip's ID cells are 2");
    }
    return std::optional(std::array<uint8_t, 2>{bytes[0], bytes[1]});
}

std::filesystem::path BootLockFileOf(const std::filesystem::path& flash_contents) {
    return flash_contents.string() + ".bootlock";
}

Result<std::optional<bool>> LoadSavedBootLock(const std::filesystem::path& flash_contents) {
    const std::filesystem::path file = BootLockFileOf(flash_contents);
    Result<std::optional<std::vector<uint8_t>>> loaded = ReadIfPresent(file);
    if (!loaded.ok()) return loaded.error();
    if (!*loaded) return std::optional<bool>();
    const std::vector<uint8_t>& bytes = **loaded;
    // The size is tested first, which keeps bytes[0] from being read in an empty file. A value
    // above 1 is refused rather than taken as locked.
    if (bytes.size() != 1 || bytes[0] > 1) {
        return Error(file.string() + ": holds no boot block lock state (one byte, 0 unlocked or 1 locked)");
    }
    return std::optional<bool>(bytes[0] == 1);
}

namespace {

// The files of the chips' sockets: the board's flash, the cards' and the
// c't Flasher's.
std::vector<std::filesystem::path> ChipFilesOf(const Profile& profile) {
    // The order is fixed: the board's flash, the PCI functions as the profile lists them, then the
    // c't Flasher.
    std::vector<std::filesystem::path> files = {profile.flash.contents};
    for (const PciFunctionProfile& function : profile.pci) files.push_back(function.rom_contents);
    if (profile.ctflash) files.push_back(profile.ctflash->contents);
    // Empty paths must go before the list is used: StateFilesOf would otherwise turn one into
    // files named just ".id" and ".bootlock".
    std::erase_if(files, [](const std::filesystem::path& file) { return file.empty(); });
    return files;
}

}  // namespace

// The CMOS file, if the profile names one, comes first. Companion files are left out, and a path
// used twice is listed twice.
std::vector<std::filesystem::path> ContentsFilesOf(const Profile& profile) {
    std::vector<std::filesystem::path> files = ChipFilesOf(profile);
    if (!profile.cmos.contents.empty()) files.insert(files.begin(), profile.cmos.contents);
    return files;
}

// Names are listed whether or not the files exist. A chip file "bios.bin" adds three entries:
// itself, "bios.bin.id" and "bios.bin.bootlock"; the CMOS file adds only itself.
std::vector<std::filesystem::path> StateFilesOf(const Profile& profile) {
    std::vector<std::filesystem::path> files;
    if (!profile.cmos.contents.empty()) files.push_back(profile.cmos.contents);
    for (const std::filesystem::path& file : ChipFilesOf(profile)) {
        files.push_back(file);
        files.push_back(ChipIdFileOf(file));
        files.push_back(BootLockFileOf(file));
    }
    return files;
}

}  // namespace romsmith::machine
