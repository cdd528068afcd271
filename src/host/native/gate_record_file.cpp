#include "host/native/gate_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace romsmith::host {

std::optional<std::string> GateRecordFile::Load() {
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat facts {};
    // A record another user could have written is not one of ours.
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid() ||
        (facts.st_mode & 077) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    std::string text;
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0 && text.size() < 65536) text.append(chunk, size_t(got));
    ::close(descriptor);
    return text;
}

Result<void> GateRecordFile::Store(std::string_view text) {
    const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return Error("cannot keep the record " + path_ + ": " + std::strerror(errno));
    std::string error;
    if (::fchmod(descriptor, 0600) != 0) error = std::strerror(errno);
    size_t done = 0;
    while (error.empty() && done < text.size()) {
        const ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = std::strerror(errno);
            break;
        }
        done += size_t(put);
    }
    // The record must outlast a run that dies right after the gate opens.
    if (error.empty() && ::fsync(descriptor) != 0) error = std::strerror(errno);
    ::close(descriptor);
    if (!error.empty()) return Error("cannot keep the record " + path_ + ": " + error);
    return {};
}

void GateRecordFile::Remove() { ::unlink(path_.c_str()); }

}  // namespace romsmith::host
