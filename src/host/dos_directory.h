#pragma once
// The current directory and directory listings, with DOS error codes, for the
// file selector and for returning to the start directory at exit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"

namespace romsmith::host {

struct [[nodiscard]] CurrentDirectoryResult {
    std::string path;
    DosError error = kDosOk;
};

CurrentDirectoryResult CurrentDirectory();
// A missing directory is "path not found" (3), as DOS reports it.
[[nodiscard]] DosError ChangeDirectory(std::string_view path);

struct DirectoryItem {
    std::string name;
    bool is_directory = false;
    uint64_t size = 0;  // 0 for a directory
    bool operator==(const DirectoryItem&) const = default;
};

struct [[nodiscard]] DirectoryListing {
    std::vector<DirectoryItem> items;
    DosError error = kDosOk;
};

// The entries of a directory the way a DOS directory search finds them: "."
// and ".." first, except in the root directory, which has neither; then the
// other names in byte order. A link counts as what it points to; a broken
// link as a file of size 0.
DirectoryListing ListDirectory(std::string_view path = ".");

}  // namespace romsmith::host
