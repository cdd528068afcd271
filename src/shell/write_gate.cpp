#include "shell/write_gate.h"

namespace romsmith::shell {

void WriteGate::Set(bool on) {
    if (open_ == on) return;
    switch_(on);
    open_ = on;
    // A session gate keeps the log as it always was; a per-write gate says
    // each time it opens and closes.
    if (policy_ == WriteGatePolicy::PerWrite) log_(on ? "Flash write access on" : "Flash write access off");
}

void WriteGate::OpenForTarget() {
    wanted_ = true;
    Set(true);
}

void WriteGate::TargetRead() {
    if (policy_ == WriteGatePolicy::PerWrite) Set(false);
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
