#include "dos_runtime/a20_gate.h"

namespace romsmith::dos_runtime {

A20Gate::A20Gate(A20State initial, std::function<void(bool)> apply) : apply_(std::move(apply)) {
    switch (initial) {
        case A20State::Off: break;
        case A20State::On: keyboard_ = true; break;
        case A20State::Stuck: stuck_ = true; break;
    }
    enabled_ = !stuck_ && (keyboard_ || fast_);
    // Called even when the line starts off, so the receiver begins in the same state.
    apply_(enabled_);
}

void A20Gate::SetKeyboardLine(bool on) {
    keyboard_ = on;
    Update();
}

void A20Gate::SetFastLine(bool on) {
    fast_ = on;
    Update();
}

void A20Gate::Update() {
    const bool enabled = !stuck_ && (keyboard_ || fast_);
    // Dropping one request while the other holds changes nothing and calls nothing.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    apply_(enabled_);
}

uint8_t SystemControlPortA::In8(uint16_t) { return gate_.FastLine() ? 0x02 : 0x00; }

void SystemControlPortA::Out8(uint16_t, uint8_t value) {
    gate_.SetFastLine(value & 0x02);
    if (value & 0x01) reset_();
}

}  // namespace romsmith::dos_runtime
