#pragma once
// ROMSMITH.LOG: opened and closed for every line, so each line is on disk
// before the next hardware step, and the trace survives a crash or hang.
// The file is reached through the file layer, whose policy decides how it
// is made: on a real machine never through a symbolic link, and readable by
// its owner only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"

namespace romsmith {

struct DosTime {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Log {
public:
    static constexpr const char* kFileName = "ROMSMITH.LOG";

    using Clock = std::function<DosTime()>;
    // Shows the warning on the screen when a line cannot be written.
    using WarningSink = std::function<void(std::string_view)>;

    // files must outlive the log.
    Log(FileLayer& files, Clock clock, WarningSink warning, std::string version, std::vector<std::string> command_line);

    bool Enabled() const { return enabled_; }
    void Enable() { enabled_ = true; }

    void LogLine(std::string_view text);
    void LogStart();
    void LogEnd();
    std::string TimeText() const;

private:
    bool Append(std::string_view bytes);

    FileLayer& files_;
    Clock clock_;
    WarningSink warning_;
    std::string version_;
    std::vector<std::string> command_line_;
    bool enabled_ = false;
};

}  // namespace romsmith
