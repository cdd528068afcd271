#pragma once
// An emulated PC for the platform and ui tests, built from the default
// profile with whatever a test changes, and a capture of its bus trace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/emulated_pc.h"
#include "machine/profile.h"

namespace romsmith::testing_pc {

using ProfileChange = std::function<void(machine::Profile&)>;

inline std::unique_ptr<machine::EmulatedPc> MakePc(const ProfileChange& change = {}) {
    machine::Profile profile;
    profile.name = "platform test";
    profile.dos.extended_kb = 4096;
    profile.dos.xms_free_kb = 2048;
    if (change) change(profile);
    auto created = machine::EmulatedPc::Create(profile);
    EXPECT_TRUE(created.ok()) << created.message();
    return std::move(created).value();
}

// Records what reaches the ports and devices between Start and Lines.
class TraceCapture {
public:
    explicit TraceCapture(machine::EmulatedPc& pc) : pc_(pc) { pc_.SetTrace(&out_); }
    ~TraceCapture() { pc_.SetTrace(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Every line so far; the capture goes on.
    std::vector<std::string> Lines() {
        pc_.SetTrace(&out_);  // flushes what is buffered
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The lines that begin with prefix (e.g. "OUT8 0061").
    std::vector<std::string> LinesStartingWith(const std::string& prefix) {
        std::vector<std::string> matching;
        for (std::string& line : Lines()) {
            if (line.rfind(prefix, 0) == 0) matching.push_back(std::move(line));
        }
        return matching;
    }
    // Port accesses only (IN and OUT lines).
    std::vector<std::string> PortLines() {
        std::vector<std::string> ports;
        for (std::string& line : Lines()) {
            if (line.rfind("IN", 0) == 0 || line.rfind("OUT", 0) == 0) ports.push_back(std::move(line));
        }
        return ports;
    }

private:
    machine::EmulatedPc& pc_;
    std::ostringstream out_;
};

}  // namespace romsmith::testing_pc
