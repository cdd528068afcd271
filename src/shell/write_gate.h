#pragma once
// When the chipset's flash write access is on. For the whole session (from
// target selection to the exit procedures), as the program always did; or,
// on a real machine, only while the chip is being written: open for chip
// detection and the backup read, then closed, opened again before each
// write range and closed right after its verification, so no menu or key
// wait ever sees it open; or, for a run that only reads the chip (--verify),
// open for detection alone, whose ID commands are writes, and never for a
// write range.
#include <functional>
#include <string_view>

namespace romsmith::shell {

enum class WriteGatePolicy { Session, PerWrite, DetectionOnly };

class WriteGate {
public:
    // False when the gate could not be shown closed after switching off.
    using Switch = std::function<bool(bool on)>;
    using LogLine = std::function<void(std::string_view)>;

    WriteGate(Switch switch_access, LogLine log_line) : switch_(std::move(switch_access)), log_(std::move(log_line)) {}

    void SetPolicy(WriteGatePolicy policy) { policy_ = policy; }
    WriteGatePolicy Policy() const { return policy_; }

    // The system ROM was chosen: the gate opens for chip detection, whose
    // command cycles are writes.
    void OpenForTarget();
    // Detection and the backup read are done: a per-write gate closes, and
    // a detection-only gate for good.
    void TargetRead();
    // The exit procedures and a redetection: closed, whatever the policy.
    void Close();
    bool IsOpen() const { return open_; }

    // Open for one write range (erase, program and verification) when the
    // policy opens it per write; closed again when the range ends. A
    // detection-only gate stays closed.
    class [[nodiscard]] Range {
    public:
        explicit Range(WriteGate& gate);
        ~Range();
        Range(const Range&) = delete;
        Range& operator=(const Range&) = delete;

    private:
        WriteGate& gate_;
        bool opened_ = false;
    };

private:
    void Set(bool on);

    Switch switch_;
    LogLine log_;
    WriteGatePolicy policy_ = WriteGatePolicy::Session;
    bool open_ = false;
    // The system ROM is the target: its writes go through the gate.
    bool wanted_ = false;
};

}  // namespace romsmith::shell
