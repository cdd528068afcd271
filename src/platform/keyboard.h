#pragma once
// The key reader: watches the keyboard controller's data port (port 60h)
// instead of using the keyboard BIOS, turns scan codes (set 1) into
// characters with its own tables and makes its own auto-repeat timing. Every
// read also empties the BIOS keyboard buffer, so it never fills.
//
// Alt held while the digits of a code are typed on the numeric keypad types
// the character of that code (code page 437) when Alt is let go, as on DOS:
// Alt+139 types the i with diaeresis. The grey cursor keys (E0h before their
// codes) stay cursor keys with Alt held.
#include <cstdint>
#include <functional>

#include "platform/hardware_access.h"

namespace romsmith {

// All zero at start; lives for the whole run, a restart keeps it.
struct KeyReaderState {
    uint8_t PendingScan = 0;   // extended key whose 0 prefix was already returned
    uint8_t LastScan = 0;      // last key returned; 0 once a release code is seen
    uint8_t PreviousScan = 0;  // LastScan before the last key was returned
    bool ShiftDown = false;
    // Alt+keypad typing: the code so far (low 8 bits, as the BIOS keeps it)
    // and whether a digit was typed since Alt went down.
    bool AltDown = false;
    bool AltDigitTyped = false;
    uint8_t AltCode = 0;
    // The last byte a poll saw, and whether the distinct byte before it was
    // the E0h prefix: each byte counts once however often a poll sees it.
    uint8_t LastPolled = 0;
    bool AfterPrefix = false;
};

struct KeyboardOptions {
    // When set, a wait for a key that polls this often without taking one
    // is treated as Ctrl-Break. Off by default: the emulated machine blocks
    // on port 60h until the next key, and a real keyboard has no time limit.
    bool limit_polls = false;
    uint32_t poll_limit = 1'000'000;
};

class Keyboard {
public:
    using BreakHandler = std::function<void()>;

    static constexpr uint8_t kEscape = 0x1B;
    // Steps of 1 ms before a held key repeats for the first time.
    static constexpr int kFirstRepeatSteps = 250;
    // The repeat interval and the settling time before a new key.
    static constexpr uint16_t kRepeatIntervalMs = 50;

    // on_break runs when Ctrl-Break is seen while waiting for a key; it is
    // expected to end the program (exit code 255) and not return. If it does
    // return (the caller holds the break for later), ReadKey returns Escape;
    // so it does after the poll limit.
    Keyboard(HardwareAccess& hardware, BreakHandler on_break, KeyboardOptions options = {});

    // A character; 0 announces an extended key (scan codes 3Bh to 7Fh),
    // whose scan code the next call returns without waiting.
    uint8_t ReadKey();
    // Empties the BIOS keyboard buffer and clears the BIOS shift-state bytes.
    void FlushKeyboardBuffer();
    // Sends the echo command; the keyboard's answer reads as a release code.
    void KeyboardEcho();
    // Takes a Ctrl-Break the machine has seen since the last look and runs
    // on_break for it; true when there was one. Asked between key waits too,
    // by work that holds breaks and tells where one arrived.
    bool CheckCtrlBreak();

    const KeyReaderState& State() const { return state_; }

    // The character of a scan code with Shift up or down; 0 for none.
    static uint8_t Translate(uint8_t scan, bool shift_down);

private:
    void TakeKey(uint8_t scan);
    // Follows Alt and the keypad digits typed while it is down; true when
    // the byte was taken for that (the poll goes on). Alt's release after a
    // code sets composed to its character.
    bool FollowAltTyping(uint8_t scan, uint8_t& composed);

    HardwareAccess& hardware_;
    BreakHandler on_break_;
    KeyboardOptions options_;
    KeyReaderState state_;
};

}  // namespace romsmith
