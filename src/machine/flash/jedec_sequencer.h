#pragma once
// The unlock-cycle decoder that JEDEC-command chips share: AAh at 5555h and
// 55h at 2AAAh (as the part decodes them) before a command byte, twice for the set-up commands that
// follow 80h. Addresses are compared after masking with the address lines
// the part decodes for its command cycles.
#include <cstdint>

namespace romsmith::machine {

// Where a part expects the AAh and the 55h of its unlock cycles, after
// masking with the address lines it decodes.
struct UnlockAddresses {
    uint32_t mask = 0x7FFF;
    uint32_t first = 0x5555;
    uint32_t second = 0x2AAA;
};

class JedecSequencer {
public:
    enum class Step {
        Pending,       // a cycle of an unlock sequence was accepted
        Command,       // AA 55 c: command c
        SetupCommand,  // AA 55 80 AA 55 c: set-up command c (at any address)
        Reset,         // a lone F0h
        Stray,         // anything else: not part of a command sequence
    };
    struct Result {
        Step step = Step::Stray;
        uint8_t command = 0;
    };

    explicit JedecSequencer(UnlockAddresses unlock = {})
        : mask_(unlock.mask), first_(unlock.first & unlock.mask), second_(unlock.second & unlock.mask) {}

    uint32_t AddressMask() const { return mask_; }
    // The address of the first (AAh) and of the second (55h) unlock cycle.
    bool AtFirst(uint32_t pin) const { return (pin & mask_) == first_; }
    bool AtSecond(uint32_t pin) const { return (pin & mask_) == second_; }
    bool Idle() const { return stage_ == Stage::Idle; }
    void Clear() { stage_ = Stage::Idle; }

    Result Feed(uint32_t pin, uint8_t value) {
        const uint32_t a = pin & mask_;
        const Stage at = stage_;
        // The first cycle of every sequence, and a reset, come to an idle
        // decoder: tested before the other stages.
        if (at == Stage::Idle) {
            if (value == 0xAA && a == first_) return Advance(Stage::Unlocked1);
            return {value == 0xF0 ? Step::Reset : Step::Stray, value};
        }
        stage_ = Stage::Idle;
        switch (at) {
            case Stage::Idle: break;
            case Stage::Unlocked1:
                if (value == 0x55 && a == second_) return Advance(Stage::Unlocked2);
                return {Step::Stray, value};
            case Stage::Unlocked2:
                if (a != first_) return {Step::Stray, value};
                if (value == 0x80) return Advance(Stage::Setup);
                return {Step::Command, value};
            case Stage::Setup:
                if (value == 0xAA && a == first_) return Advance(Stage::SetupUnlocked1);
                return {Step::Stray, value};
            case Stage::SetupUnlocked1:
                if (value == 0x55 && a == second_) return Advance(Stage::SetupUnlocked2);
                return {Step::Stray, value};
            case Stage::SetupUnlocked2: return {Step::SetupCommand, value};
        }
        return {Step::Stray, value};
    }

private:
    enum class Stage : uint8_t { Idle, Unlocked1, Unlocked2, Setup, SetupUnlocked1, SetupUnlocked2 };

    Result Advance(Stage next) {
        stage_ = next;
        return {Step::Pending, 0};
    }

    uint32_t mask_;
    uint32_t first_;
    uint32_t second_;
    Stage stage_ = Stage::Idle;
};

}  // namespace romsmith::machine
