#include "shell/write_gate.h"

namespace romsmith::shell {

void WriteGate::Set(bool on) {
    if (open_ == on) return;
    const bool reached = switch_(on);
    open_ = on;
    // A session gate keeps the log as it always was; the others say each
    // time it opens and closes, and say "off" only once it reads off.
    if (policy_ == WriteGatePolicy::Session) return;
    if (on) {
        log_("Flash write access on");
    } else {
        log_(reached ? "Flash write access off" : "Flash write access could not be switched off");
    }
}

void WriteGate::OpenForTarget() {
    wanted_ = true;
    Set(true);
}

void WriteGate::TargetRead() {
    if (policy_ == WriteGatePolicy::Session) return;
    Set(false);
    if (policy_ == WriteGatePolicy::DetectionOnly) wanted_ = false;
}

void WriteGate::Close() {
    Set(false);
    wanted_ = false;
}

WriteGate::Range::Range(WriteGate& gate) : gate_(gate) {
    if (gate_.wanted_ && !gate_.open_) {
        gate_.Set(true);
        opened_ = true;
    }
}

WriteGate::Range::~Range() {
    if (opened_) gate_.Set(false);
}

}  // namespace romsmith::shell
