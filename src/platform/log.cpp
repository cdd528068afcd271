#include "platform/log.h"

#include <cstdint>
#include <span>

#include "platform/cp437.h"

namespace romsmith {
namespace {

std::string TwoDigits(unsigned value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// A control code in a name or text (a line end in a file name) would start
// a line of its own: it is written as the glyph the screen shows for it. The
// bell that ends many of the program's messages shows nothing there (it
// beeps), and shows nothing here.
void AppendShown(std::string& line, std::string_view text) {
    constexpr uint8_t kBell = 0x07;
    for (const char c : text) {
        const auto code = uint8_t(c);
        if (code == kBell) continue;
        if (code < 0x20 || code == 0x7F) {
            AppendUtf8(line, code);
        } else {
            line += c;
        }
    }
}

}  // namespace

Log::Log(FileLayer& files, Clock clock, WarningSink warning, std::string version, std::vector<std::string> command_line)
    : files_(files),
      clock_(std::move(clock)),
      warning_(std::move(warning)),
      version_(std::move(version)),
      command_line_(std::move(command_line)) {}

// Appends the bytes to the log file; false on any failure to open, write or
// close. A log that is a FIFO nobody reads fails (and logging stops) instead
// of blocking the run. The log's own failures are not the program's: a
// pending error that an operation left for its caller stays as it was, and
// none is left behind.
bool Log::Append(std::string_view bytes) {
    const bool error_pending = files_.PendingError() != kDosOk;
    DosFile file;
    bool ok = files_.OpenAppend(file, kFileName) == kDosOk;
    if (ok) {
        const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ok = files_.Write(file, data).error == kDosOk;
        ok = files_.Close(file) == kDosOk && ok;
    }
    if (!error_pending) (void)files_.TakeError();
    return ok;
}

std::string Log::TimeText() const {
    DosTime t = clock_ ? clock_() : DosTime{};
    return TwoDigits(t.hours) + ":" + TwoDigits(t.minutes) + ":" + TwoDigits(t.seconds) + "." + TwoDigits(t.hundredths);
}

void Log::LogLine(std::string_view text) {
    if (!enabled_) return;
    std::string line = TimeText() + ": ";
    AppendShown(line, text.substr(0, 255));
    line += "\r\n";
    if (!Append(line)) {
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
    (void)Append(std::string(78, '-') + "\r\n");
}

}  // namespace romsmith
