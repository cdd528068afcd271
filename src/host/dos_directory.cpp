#include "host/dos_directory.h"

#include "platform/cp437.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

namespace romsmith::host {
namespace {

DosError DirectoryFailure(int error_number) {
    // Whatever part of a directory path is missing, DOS says "path not found".
    if (error_number == ENOENT) return kDosPathNotFound;
    return DosErrorFromErrno(error_number, IoDirection::Read);
}

bool IsRootDirectory(const std::string& path) {
    struct stat here {
    }, parent{};
    if (::stat(path.c_str(), &here) != 0) return false;
    if (::stat((path + "/..").c_str(), &parent) != 0) return false;
    return here.st_dev == parent.st_dev && here.st_ino == parent.st_ino;
}

}  // namespace

CurrentDirectoryResult CurrentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    if (error) return {{}, DirectoryFailure(error.value())};
    return {path.string(), kDosOk};
}

DosError ChangeDirectory(std::string_view path) {
    const std::string name(path);
    // chdir stops at the first null byte, so without this test a name with one inside would change
    // to the part before it.
    if (name.find('\0') != std::string::npos) return kDosPathNotFound;
    if (::chdir(name.c_str()) != 0) return DirectoryFailure(errno);
    return kDosOk;
}

DirectoryListing ListDirectory(std::string_view path) {
    const std::string folder = path.empty() ? std::string(".") : std::string(path);
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) return {{}, DirectoryFailure(errno)};

    DirectoryListing listing;
    std::vector<DirectoryItem> others;
    errno = 0;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        // Dropped here because the order of readdir is arbitrary; both are put back below, at the
        // front, except in the root.
        if (name == "." || name == "..") continue;
        DirectoryItem item{name, false, 0, {}};
        if (std::string shown = Utf8ToCp437(name); shown != name) item.shown = std::move(shown);
        struct stat status {};
        // stat follows symbolic links, so a link to a directory is listed as a directory.
        if (::stat((folder + "/" + name).c_str(), &status) == 0) {
            item.is_directory = S_ISDIR(status.st_mode);
            if (!item.is_directory) item.size = uint64_t(status.st_size);
        }
        others.push_back(std::move(item));
    }
    if (errno != 0) return {{}, DirectoryFailure(errno)};

    if (!IsRootDirectory(folder)) {
        listing.items.push_back({".", true, 0});
        listing.items.push_back({"..", true, 0});
    }
    // Sorts by the bytes of the host name, not the shown one, so "Z" comes before "a".
    std::sort(others.begin(), others.end(),
              [](const DirectoryItem& a, const DirectoryItem& b) { return a.name < b.name; });
    listing.items.insert(listing.items.end(), others.begin(), others.end());
    return listing;
}

}  // namespace romsmith::host
