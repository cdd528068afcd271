#include "machine/state_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace romsmith::machine {

dos_runtime::FileContents LoadOrCreate(const std::filesystem::path& path, size_t size, uint8_t fill,
                          size_t expected_size) {
    return LoadOrCreate(path, [&] { return std::vector<uint8_t>(size, fill); }, expected_size);
}

dos_runtime::FileContents LoadOrCreate(const std::filesystem::path& path,
                                       const std::function<std::vector<uint8_t>()>& initial, size_t expected_size) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        dos_runtime::FileContents created{initial(), {}};
        dos_runtime::FileResult written = dos_runtime::WriteFileAtomically(path, created.bytes);
        if (!written.ok()) return {{}, written.error};
        return created;
    }
    // The size is checked before anything is read: a large file of the
    // wrong size costs nothing, and a file is never cut or grown to fit.
    if (expected_size != 0 && S_ISREG(status.st_mode) && size_t(status.st_size) != expected_size) {
        return {{}, path.string() + ": holds " + std::to_string(status.st_size) + " bytes, the machine needs " +
                        std::to_string(expected_size)};
    }
    dos_runtime::FileContents loaded = dos_runtime::ReadWholeFile(path);
    if (!loaded.ok()) return loaded;
    if (expected_size != 0 && loaded.bytes.size() != expected_size) {
        return {{},
                path.string() + ": holds " + std::to_string(loaded.bytes.size()) +
                    " bytes, the machine needs " + std::to_string(expected_size)};
    }
    return loaded;
}

namespace {

// A state file kept beside a flash file once a run has changed what it
// holds: none while it does not exist, else its bytes (or why they cannot
// be read).
std::optional<dos_runtime::FileContents> ReadIfPresent(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    return dos_runtime::ReadWholeFile(file);
}

}  // namespace

std::filesystem::path ChipIdFileOf(const std::filesystem::path& flash_contents) {
    return flash_contents.string() + ".id";
}

LoadedChipId LoadSavedChipId(const std::filesystem::path& flash_contents) {
    const std::filesystem::path file = ChipIdFileOf(flash_contents);
    const std::optional<dos_runtime::FileContents> loaded = ReadIfPresent(file);
    if (!loaded) return {};
    if (!loaded->ok()) return {{}, loaded->error};
    if (loaded->bytes.size() != 2) {
        return {{}, file.string() + ": holds " + std::to_string(loaded->bytes.size()) +
                        " bytes, the chip's ID cells are 2"};
    }
    return {std::array<uint8_t, 2>{loaded->bytes[0], loaded->bytes[1]}, {}};
}

std::filesystem::path BootLockFileOf(const std::filesystem::path& flash_contents) {
    return flash_contents.string() + ".bootlock";
}

LoadedBootLock LoadSavedBootLock(const std::filesystem::path& flash_contents) {
    const std::filesystem::path file = BootLockFileOf(flash_contents);
    const std::optional<dos_runtime::FileContents> loaded = ReadIfPresent(file);
    if (!loaded) return {};
    if (!loaded->ok()) return {{}, loaded->error};
    if (loaded->bytes.size() != 1 || loaded->bytes[0] > 1) {
        return {{}, file.string() + ": holds no boot block lock state (one byte, 0 unlocked or 1 locked)"};
    }
    return {loaded->bytes[0] == 1, {}};
}

}  // namespace romsmith::machine
