#include "machine/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace romsmith::machine {

namespace {

std::string Describe(const std::filesystem::path& path, const std::string& what, int error) {
    return path.string() + ": " + what + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileResult WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path folder = path.parent_path();
    std::string pattern =
        (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {Describe(path, "cannot create a temporary file", errno)};
    const std::string temporary = pattern;

    auto fail = [&](const std::string& what) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return FileResult{Describe(path, what, error)};
    };
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (::fchmod(fd, mode) != 0) return fail("cannot set permissions");
    if (::fsync(fd) != 0) return fail("cannot flush to disk");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {Describe(path, "cannot close", error)};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {Describe(path, "cannot replace", error)};
    }
    SyncFolder(folder);
    return {};
}

FileContents ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, Describe(path, "cannot open", errno)};
    FileContents result;
    result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return {{}, Describe(path, "cannot read", errno)};
    return result;
}

FileContents LoadOrCreate(const std::filesystem::path& path, size_t size, uint8_t fill,
                          size_t expected_size) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        FileContents created{std::vector<uint8_t>(size, fill), {}};
        FileResult written = WriteFileAtomically(path, created.bytes);
        if (!written.ok()) return {{}, written.error};
        return created;
    }
    FileContents loaded = ReadWholeFile(path);
    if (!loaded.ok()) return loaded;
    if (expected_size != 0 && loaded.bytes.size() != expected_size) {
        return {{},
                path.string() + ": holds " + std::to_string(loaded.bytes.size()) +
                    " bytes, the machine needs " + std::to_string(expected_size)};
    }
    return loaded;
}

}  // namespace romsmith::machine
