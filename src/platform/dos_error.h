#pragma once
// DOS error codes, as the DOS file functions and the run-time file layer
// report them. The program shows these numbers to the user ("Error #101:
// Disk full."), so every file layer reports a failure with the code DOS
// would have given for it.
#include <cstdint>

namespace romsmith {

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

}  // namespace romsmith
