#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace romsmith {
namespace {

std::string TwoDigits(unsigned value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Appends the bytes to the log file; false on any failure to open, write or
// close. Opened without waiting: a log that is a FIFO nobody reads fails
// (and logging stops) instead of blocking the run.
bool AppendToLogFile(std::string_view bytes, bool real_machine) {
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | (real_machine ? O_NOFOLLOW : 0);
    int fd = ::open(Log::kFileName, flags, real_machine ? 0600 : 0644);
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

Log::Log(Clock clock, WarningSink warning, std::string version, std::vector<std::string> command_line)
    : clock_(std::move(clock)),
      warning_(std::move(warning)),
      version_(std::move(version)),
      command_line_(std::move(command_line)) {}

std::string Log::TimeText() const {
    DosTime t = clock_ ? clock_() : DosTime{};
    return TwoDigits(t.hours) + ":" + TwoDigits(t.minutes) + ":" + TwoDigits(t.seconds) + "." +
           TwoDigits(t.hundredths);
}

void Log::LogLine(std::string_view text) {
    if (!enabled_) return;
    std::string line = TimeText() + ": ";
    line.append(text.substr(0, 255));
    line += "\r\n";
    if (!AppendToLogFile(line, real_machine_)) {
        enabled_ = false;
        if (warning_) warning_("Warning: unable to write to log file, logging disabled.");
    }
}

void Log::LogStart() {
    std::string joined;
    for (const auto& word : command_line_) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    LogLine("RomSmith " + version_ + " started: " + joined);
}

void Log::LogEnd() {
    if (!enabled_) return;
    (void)AppendToLogFile(std::string(78, '-') + "\r\n", real_machine_);
}

}  // namespace romsmith
