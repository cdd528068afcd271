#pragma once
// The 8042 keyboard controller (ports 60h and 64h) with the keyboard behind
// it, fed by a KeySource.
//
// The keyboard: when the program reads port 60h and the last keystroke has
// been shown in full, the next one is taken from the key source. Its press
// codes appear one after another, the last one held for 100 ms, then its
// release codes. Like the real controller, which holds the keyboard off
// while its output buffer is full, a byte's showing time counts from the
// first read that sees it, so a program busy elsewhere loses no byte. Each
// byte stays long enough (60 ms at least) to outlast the 50 ms settling
// wait of a reader that polls port 60h. The end of the source counts as
// Ctrl-Break: the flag is raised and the Ctrl+Break codes are sent. Echo
// (EEh written to port 60h) is answered with EEh; other keyboard commands
// are acknowledged with FAh.
//
// The controller: status register, command byte, self tests, the output
// port with the A20 line and reset (D0h/D1h), DDh/DFh, D2h, pulse commands.
// Each access to either port takes 1 us of virtual time, an ISA cycle.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "dos_runtime/a20_gate.h"
#include "dos_runtime/isa_device.h"
#include "dos_runtime/key_source.h"
#include "dos_runtime/virtual_clock.h"

namespace romsmith::dos_runtime {

class KeyboardController final : public IsaDevice {
public:
    using Picoseconds = VirtualClock::Picoseconds;
    static constexpr Picoseconds kAccessTime = VirtualClock::kPerMicrosecond;
    static constexpr Picoseconds kByteTime = 60 * VirtualClock::kPerMillisecond;
    static constexpr Picoseconds kHoldTime = 100 * VirtualClock::kPerMillisecond;
    // Reads of port 60h that find the same byte, after which the reader is
    // taken to be polling for the next one: the clock then moves on to the
    // moment that byte comes instead of one access at a time. The reader
    // sees the same byte at the same time, in a few polls instead of tens of
    // thousands (a key script's key cost milliseconds of host time).
    static constexpr unsigned kPollsBeforeSkip = 1000;

    KeyboardController(VirtualClock& clock, A20Gate& a20, std::function<void()> reset, std::atomic<bool>& ctrl_break);

    void SetKeySource(KeySource* source) { source_ = source; }

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

private:
    struct Shown {
        uint8_t value = 0;
        Picoseconds time = 0;  // how long it shows once seen
    };
    enum class Expect { KeyboardCommand, CommandByte, OutputPort, KeyboardByte, MouseByte, KeyboardArgument };

    // Brings the keyboard's side up to now: the next byte once the present
    // one has shown its time, or the next key from the source.
    // Only a read of port 60h takes a new key: the program is then waiting
    // for one.
    void Advance(Picoseconds now, bool may_take_key);
    void TakeKey();
    void Enqueue(const KeyStroke& stroke);
    void Reply(uint8_t value);
    void KeyboardReply(uint8_t value);
    void Command(uint8_t command);
    void Data(uint8_t value);
    void WriteOutputPort(uint8_t value);

    VirtualClock& clock_;
    unsigned unchanged_reads_ = 0;
    A20Gate& a20_;
    std::function<void()> reset_;
    std::atomic<bool>& ctrl_break_;
    KeySource* source_ = nullptr;

    std::deque<Shown> replies_;  // answers to keyboard commands, sent first
    std::deque<Shown> queue_;
    std::optional<Shown> current_;
    std::optional<Picoseconds> seen_at_;

    uint8_t output_buffer_ = 0xAA;  // the self-test answer after power-on
    bool output_full_ = false;
    std::optional<uint8_t> controller_reply_;
    Expect expect_ = Expect::KeyboardCommand;
    uint8_t command_byte_ = 0x45;  // translate, system flag, keyboard interrupt
    uint8_t output_port_ = 0xDD;
    bool keyboard_disabled_ = false;
    bool last_write_command_ = false;
};

}  // namespace romsmith::dos_runtime
