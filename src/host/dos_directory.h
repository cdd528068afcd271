#pragma once
// The current directory and directory listings on the host, with DOS error
// codes, behind the host's file layer.
#include <string_view>

#include "host/errno_to_dos.h"
#include "platform/file_layer.h"

namespace romsmith::host {

CurrentDirectoryResult CurrentDirectory();
// A missing directory is "path not found" (3), as DOS reports it.
[[nodiscard]] DosError ChangeDirectory(std::string_view path);

// The entries of a directory the way a DOS directory search finds them: "."
// and ".." first, except in the root directory, which has neither; then the
// other names in byte order. A link counts as what it points to; a broken
// link as a file of size 0.
DirectoryListing ListDirectory(std::string_view path = ".");

}  // namespace romsmith::host
