#pragma once
// DOS error codes, as the DOS file functions and the run-time file layer
// report them, and the translation of Linux errno values into them. The
// program shows these numbers to the user ("Error #101: Disk full."), so the
// host reports a failure with the code DOS would have given for it.
#include <cstdint>
#include <string_view>

namespace romsmith::host {

using DosError = uint16_t;

inline constexpr DosError kDosOk = 0;
inline constexpr DosError kDosFileNotFound = 2;
inline constexpr DosError kDosPathNotFound = 3;
inline constexpr DosError kDosTooManyOpenFiles = 4;
inline constexpr DosError kDosAccessDenied = 5;
inline constexpr DosError kDosInvalidHandle = 6;
inline constexpr DosError kDosInsufficientMemory = 8;
inline constexpr DosError kDosWriteProtected = 19;
inline constexpr DosError kDosDriveNotReady = 21;
// DOS's catch-all "general failure"; it has no text of its own in the
// program's table, so the user sees "Unknown Error.".
inline constexpr DosError kDosGeneralFailure = 31;
inline constexpr DosError kDosDiskReadError = 100;  // fewer bytes read than asked
inline constexpr DosError kDosDiskFull = 101;       // fewer bytes written than asked
inline constexpr DosError kDosFileNotOpen = 103;

enum class IoDirection { Read, Write };

// The DOS code for a failed host call. ENOENT gives "file not found"; callers
// that know the name refine it with DosErrorForMissing. EIO is a read or a
// write error by the direction of the transfer.
DosError DosErrorFromErrno(int error_number, IoDirection direction);

// For a name that does not exist: 2 when its folder exists, else 3, as DOS
// tells a missing file from a missing path.
DosError DosErrorForMissing(std::string_view name);

}  // namespace romsmith::host
