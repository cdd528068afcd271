#pragma once
// The A20 gate: address line 20 passes when the keyboard controller's
// output port bit 1 or port 92h bit 1 asks for it, unless the profile says
// the gate is stuck (it then never opens). SystemControlPortA is port 92h:
// bit 1 the fast A20 gate, bit 0 the fast reset (a rising edge resets).
#include <cstdint>
#include <functional>

#include "dos_runtime/isa_device.h"
#include "dos_runtime/runtime_profile.h"

namespace romsmith::dos_runtime {

class A20Gate {
public:
    // apply is told the new state of the line whenever it changes.
    A20Gate(A20State initial, std::function<void(bool)> apply);

    void SetKeyboardLine(bool on);
    void SetFastLine(bool on);
    bool KeyboardLine() const { return keyboard_; }
    bool FastLine() const { return fast_; }
    bool Enabled() const { return enabled_; }
    bool Stuck() const { return stuck_; }

private:
    void Update();

    std::function<void(bool)> apply_;
    bool stuck_ = false;
    bool keyboard_ = false;
    bool fast_ = false;
    bool enabled_ = false;
};

class SystemControlPortA final : public IsaDevice {
public:
    SystemControlPortA(A20Gate& gate, std::function<void()> reset) : gate_(gate), reset_(std::move(reset)) {}

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

private:
    A20Gate& gate_;
    std::function<void()> reset_;
};

}  // namespace romsmith::dos_runtime
