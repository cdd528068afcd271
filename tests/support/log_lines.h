#pragma once
// The program's log as the tests read it: one entry a line, without the
// "HH:MM:SS.hh: " time stamp, so runs at different times compare equal.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace romsmith::testing_support {

// The lines of a log's text; a last line without its CR LF is kept.
inline std::vector<std::string> LogLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        lines.push_back(line.size() > 13 && line[2] == ':' && line[11] == ':' ? line.substr(13) : line);
        // An archive's name carries the time of the run: the folder stays.
        if (lines.back().rfind("Backup image archived to ", 0) == 0)
            lines.back().erase(lines.back().find_last_of('/') + 1);
        at = end + 2;
    }
    return lines;
}

// The lines of the log file at path (none when there is no such file).
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return LogLines(text.str());
}

// True when a line starts with text.
inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.rfind(text, 0) == 0) return true;
    return false;
}

// How many lines are exactly line.
inline size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// How many times what occurs in text, overlaps counted.
inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// True when the wanted lines all appear, in this order, others between them.
inline bool LoggedInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (const auto& line : wanted) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

// The lines again as one text, for a failure message.
inline std::string LogText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The line the exit procedures write last.
inline const std::string kLogEndLine(78, '-');

}  // namespace romsmith::testing_support

namespace romsmith::e2e {
using namespace testing_support;
}  // namespace romsmith::e2e
