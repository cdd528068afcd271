#pragma once
// The translation of Linux errno values into DOS error codes.
#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

namespace romsmith::host {

enum class IoDirection { Read, Write };

// The DOS code for a failed host call. ENOENT gives "file not found"; callers
// that know the name refine it with DosErrorForMissing. EIO is a read or a
// write error by the direction of the transfer.
DosError DosErrorFromErrno(int error_number, IoDirection direction);

// For a name that does not exist: 2 when its folder exists, else 3, as DOS
// tells a missing file from a missing path.
DosError DosErrorForMissing(std::string_view name);

}  // namespace romsmith::host
