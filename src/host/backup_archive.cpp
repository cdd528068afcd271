#include "host/backup_archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "dos_runtime/whole_file.h"

namespace romsmith::host {
namespace {

namespace fs = std::filesystem;

// A name is tried this many times before the archive gives up.
constexpr unsigned kMaxCopies = 1000;

std::string ErrnoText(int error) { return std::strerror(error); }

// The piece of the image taken at a time: small enough to stay in the
// cache between reading it and writing it out.
constexpr size_t kPiece = 64 * 1024;

Result<void> WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Error(n < 0 ? ErrnoText(errno) : std::string("nothing written"));
        done += size_t(n);
    }
    return {};
}

// Writes every byte, piece by piece, and flushes it to the disk.
Result<void> WriteImage(int fd, size_t size, const ImagePieces& read) {
    std::vector<uint8_t> piece(std::min(size, kPiece));
    dos_runtime::EarlyWriteBack write_back;  // the flush below then waits for the last megabyte only
    for (size_t offset = 0; offset < size; offset += piece.size()) {
        const std::span<uint8_t> part(piece.data(), std::min(piece.size(), size - offset));
        read(offset, part);
        TRY(WriteAll(fd, part));
        write_back.Wrote(fd, part.size());
    }
    if (::fsync(fd) != 0) return Error(ErrnoText(errno));
    return {};
}

// Gives the written file its name unless that name is taken (EEXIST);
// 0 or the error. link() never replaces; a file system without hard links
// (FAT, where a boot image keeps its archive) refuses it with EPERM, and
// there rename with RENAME_NOREPLACE gives the same guarantee.
int PlaceWithoutReplacing(const char* temporary, const fs::path& target) {
    if (::link(temporary, target.c_str()) == 0) {
        ::unlink(temporary);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

}  // namespace

std::string ArchiveFileName(const ArchiveName& name, unsigned copy) {
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d-%02d-%02d", name.local_time.tm_year + 1900,
                  name.local_time.tm_mon + 1, name.local_time.tm_mday, name.local_time.tm_hour, name.local_time.tm_min,
                  name.local_time.tm_sec);
    char chip[8];
    std::snprintf(chip, sizeof chip, "%04X", unsigned(name.chip_id));
    std::string text = std::string(stamp) + "_" + name.target + "_" + chip;
    if (copy > 1) text += "-" + std::to_string(copy);
    return text + name.suffix + name.extension;
}

Result<fs::path> StoreArchive(const fs::path& folder, const ArchiveName& name, std::span<const uint8_t> image) {
    return StoreArchive(folder, name, image.size(), [image](size_t offset, std::span<uint8_t> into) {
        std::copy_n(image.begin() + std::ptrdiff_t(offset), into.size(), into.begin());
    });
}

Result<fs::path> StoreArchive(const fs::path& folder, const ArchiveName& name, size_t size, const ImagePieces& read) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error("cannot create " + folder.string() + ": " + ec.message());

    std::string pattern = (folder / ".archive-XXXXXX").string();
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Error("cannot write in " + folder.string() + ": " + ErrnoText(errno));
    const fs::path temporary_path(temporary.data());
    Result<void> written = WriteImage(fd, size, read);
    if (::close(fd) != 0 && written.ok()) written = Error(ErrnoText(errno));
    if (!written.ok()) {
        ::unlink(temporary.data());
        return Error("cannot write " + temporary_path.string() + ": " + written.message());
    }
    // An existing archive of the same name stays.
    for (unsigned copy = 1; copy <= kMaxCopies; ++copy) {
        fs::path target = folder / ArchiveFileName(name, copy);
        const int error = PlaceWithoutReplacing(temporary.data(), target);
        if (error == 0) {
            dos_runtime::SyncFolder(folder);
            return target;
        }
        if (error != EEXIST) {
            Error refused("cannot create " + target.string() + ": " + ErrnoText(error));
            ::unlink(temporary.data());
            return refused;
        }
    }
    ::unlink(temporary.data());
    return Error("every name for the archive in " + folder.string() + " is taken");
}

}  // namespace romsmith::host
