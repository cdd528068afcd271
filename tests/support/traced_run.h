#pragma once
// A run of the program whose bus trace goes through a pipe to the test, line
// by line, instead of to a file: a whole flash traces millions of lines, and
// the tests only need to look at each once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace romsmith::e2e {

using TraceLineHandler = std::function<void(std::string_view line)>;

// Runs the program with --trace on a pipe; on_line sees every trace line
// (without its line end) while the program runs.
inline Result RunTraced(const Sandbox& box, std::vector<std::string> args, const TraceLineHandler& on_line,
                        const std::string& stdin_text = {}) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    // The child inherits the writing end; the reading end stays here.
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    args.push_back("--trace=/dev/fd/" + std::to_string(ends[1]));
    pid_t pid = box.Start(args, stdin_text);
    ::close(ends[1]);
    std::string pending;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        size_t start = 0, end;
        while ((end = pending.find('\n', start)) != std::string::npos) {
            on_line(std::string_view(pending).substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
    }
    ::close(ends[0]);
    return box.Wait(pid);
}

// One parsed trace line: KIND, then two hex fields (or one decimal for WAIT).
struct TraceLine {
    std::string_view kind;
    uint32_t address = 0;  // port or physical address
    uint32_t value = 0;    // value, or length for MRB/MWB
};

inline uint32_t ParseHexField(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) v = v * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

inline TraceLine ParseTraceLine(std::string_view line) {
    TraceLine t;
    size_t first = line.find(' ');
    t.kind = line.substr(0, first);
    if (first == std::string_view::npos || t.kind == "WAIT") return t;
    size_t second = line.find(' ', first + 1);
    t.address = ParseHexField(line.substr(first + 1, second - first - 1));
    if (second != std::string_view::npos) t.value = ParseHexField(line.substr(second + 1));
    return t;
}

// What the matrix and audit tests want from a trace: the write cycles that
// reached the chip, the configuration-space traffic of the write gate and
// every other output the program made.
struct TraceSummary {
    uint32_t window_start = 0;  // lowest physical address of the chip at the top of 4 GB
    uint64_t chip_writes = 0;
    // PCI configuration address last selected at CF8h, for reads and writes at CFCh.
    uint32_t selected = 0;
    // The PIIX4 BIOS write enable (register 4Ch of 00:07.0): the value first
    // read and every value written.
    bool gate_read = false;
    uint32_t gate_first_read = 0;
    std::vector<uint32_t> gate_writes;
    // Beeps and tones: the divisors written to timer channel 2.
    std::vector<uint16_t> tone_divisors;

    void operator()(std::string_view line) {
        TraceLine t = ParseTraceLine(line);
        if (t.kind == "MW8") {
            if (t.address >= window_start) ++chip_writes;
        } else if (t.kind == "MWB") {
            if (t.address >= window_start) chip_writes += t.value;
        } else if (t.kind == "OUT32" && t.address == 0x0CF8) {
            selected = t.value;
        } else if (t.kind == "OUT32" && t.address == 0x0CFC) {
            if (selected == kGateAddress) gate_writes.push_back(t.value);
        } else if (t.kind == "IN32" && t.address == 0x0CFC) {
            if (selected == kGateAddress && !gate_read) {
                gate_read = true;
                gate_first_read = t.value;
            }
        } else if (t.kind == "OUT8" && t.address == 0x0042) {
            if (tone_low_pending_) {
                tone_divisors.push_back(uint16_t(tone_low_ | t.value << 8));
                tone_low_pending_ = false;
            } else {
                tone_low_ = uint16_t(t.value);
                tone_low_pending_ = true;
            }
        } else if (t.kind == "OUT8" && t.address == 0x0043) {
            tone_low_pending_ = false;
        }
    }

    // The gate was opened and the last write put back what was found.
    bool GateOpenedAndClosed() const {
        return gate_read && !gate_writes.empty() && gate_writes.back() == gate_first_read &&
               gate_writes.front() != gate_first_read;
    }

    static constexpr uint32_t kGateAddress = 0x8000384C;  // bus 0, device 7, function 0, register 4Ch

private:
    uint16_t tone_low_ = 0;
    bool tone_low_pending_ = false;
};

// True when the folder holds only the named files: a state file written
// half-way would leave its temporary beside it.
inline bool FolderHoldsOnly(const fs::path& folder, std::vector<std::string> names, std::string* found = nullptr) {
    std::vector<std::string> present;
    for (const auto& e : fs::directory_iterator(folder)) present.push_back(e.path().filename().string());
    std::sort(present.begin(), present.end());
    std::sort(names.begin(), names.end());
    if (found) {
        found->clear();
        for (const auto& p : present) *found += p + " ";
    }
    return present == names;
}

}  // namespace romsmith::e2e
