#include "host/errno_to_dos.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace romsmith::host {

DosError DosErrorFromErrno(int error_number, IoDirection direction) {
    switch (error_number) {
        case 0: return kDosOk;
        case ENOENT: return kDosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kDosPathNotFound;
        case EMFILE:
        case ENFILE: return kDosTooManyOpenFiles;
        // DOS refuses a directory, a read-only file and a locked file alike.
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EBUSY: return kDosAccessDenied;
        // A read-only file system is the nearest thing to a write-protected
        // disk, and "Disk is write protected." tells the user what to change.
        case EROFS: return kDosWriteProtected;
        case EBADF: return kDosInvalidHandle;
        case ENOMEM: return kDosInsufficientMemory;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return kDosDriveNotReady;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDosDiskFull;
        case EIO: return direction == IoDirection::Read ? kDosDiskReadError : kDosDiskFull;
        default: return kDosGeneralFailure;
    }
}

DosError DosErrorForMissing(std::string_view name) {
    std::filesystem::path folder = std::filesystem::path(std::string(name)).parent_path();
    if (folder.empty()) return kDosFileNotFound;  // the current folder exists
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace romsmith::host
