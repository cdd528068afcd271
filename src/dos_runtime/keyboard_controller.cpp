/*
 * Emulates the keyboard controller's data port and its command and status port on a virtual clock.
 * Controller answers wait in controller_reply_ and are read first; keyboard answers go to replies_
 * and scan codes to queue_, and Advance moves these one at a time into current_. A byte there
 * stays until it has been read and its time since that first read has passed. Only a data port
 * read may ask the key source for a key, and that call can block.
 */
#include "dos_runtime/keyboard_controller.h"

namespace romsmith::dos_runtime {

namespace {
constexpr uint16_t kDataPort = 0x60;
constexpr uint8_t kOutputFull = 0x01;
constexpr uint8_t kSystemFlag = 0x04;
constexpr uint8_t kLastWriteCommand = 0x08;
constexpr uint8_t kNotInhibited = 0x10;
constexpr uint8_t kAck = 0xFA;

// Ctrl held, Pause/Break pressed, both released.
KeyStroke CtrlBreak() { return {{0x1D, 0xE0, 0x46}, {0xE0, 0xC6, 0x9D}}; }
}  // namespace

KeyboardController::KeyboardController(VirtualClock& clock, A20Gate& a20, std::function<void()> reset,
                                       std::atomic<bool>& ctrl_break)
    : clock_(clock), a20_(a20), reset_(std::move(reset)), ctrl_break_(ctrl_break) {}

// The last press byte gets the hold time, as if the key stayed down before its release codes
// follow. For Shift+A, 2Ah is shown for kByteTime, 1Eh for kHoldTime, then 9Eh and AAh for
// kByteTime each.
void KeyboardController::Enqueue(const KeyStroke& stroke) {
    for (size_t i = 0; i < stroke.press.size(); ++i) {
        const bool last = i + 1 == stroke.press.size();
        queue_.push_back({stroke.press[i], last ? kHoldTime : kByteTime});
    }
    for (uint8_t code : stroke.release) queue_.push_back({code, kByteTime});
}

void KeyboardController::TakeKey() {
    std::optional<KeyStroke> key = source_ ? source_->NextKey() : std::nullopt;
    if (key) {
        Enqueue(*key);
        return;
    }
    // Without a source or a further key, the flag tells the machine, and the queued Ctrl-Break
    // codes still give the waiting port read a byte to return.
    ctrl_break_.store(true, std::memory_order_relaxed);
    Enqueue(CtrlBreak());
}

void KeyboardController::Advance(Picoseconds now, bool may_take_key) {
    for (;;) {
        if (current_ && !seen_at_) return;  // still to be read
        // The time runs from the first read, not from the byte's arrival, so a slow program loses
        // no byte.
        if (current_ && now < *seen_at_ + current_->time) return;
        // Keyboard answers overtake queued scan codes, so a program that sent a command finds its
        // ACK before keys typed ahead.
        std::deque<Shown>& from = !replies_.empty() ? replies_ : queue_;
        if (!from.empty()) {
            current_ = from.front();
            from.pop_front();
            seen_at_.reset();
            continue;
        }
        // Disabling the keyboard only stops new keys from being fetched; bytes already queued
        // still come through.
        if (!may_take_key || keyboard_disabled_) return;
        TakeKey();
        // A stroke without any codes would otherwise keep the loop asking for more keys.
        if (queue_.empty()) return;
    }
}

uint8_t KeyboardController::In8(uint16_t port) {
    clock_.Advance(kAccessTime);
    const Picoseconds now = clock_.Now();
    if (port == kDataPort) {
        if (controller_reply_) {
            output_buffer_ = *controller_reply_;
            controller_reply_.reset();
            return output_buffer_;
        }
        Advance(now, true);
        if (current_ && !seen_at_) {
            // A key source that waited for a key in real time has moved the
            // clock on meanwhile: the byte is shown from its arrival.
            seen_at_ = clock_.Now();
            output_buffer_ = current_->value;
            unchanged_reads_ = 0;
        } else if (current_ && ++unchanged_reads_ >= kPollsBeforeSkip) {
            // A program that keeps polling the same byte is spared the rest of the wait. Stopping
            // one access time short makes the next read, which adds kAccessTime first, land
            // exactly on the moment the byte expires.
            clock_.AdvanceTo(*seen_at_ + current_->time - kAccessTime);
            unchanged_reads_ = 0;
        }
        return output_buffer_;
    }
    // A status read may bring up a queued byte but never waits for a key, so polling the status
    // can't block.
    Advance(now, false);
    const bool full = controller_reply_.has_value() || (current_ && !seen_at_);
    return (full ? kOutputFull : 0) | kSystemFlag | (last_write_command_ ? kLastWriteCommand : 0) | kNotInhibited;
}

void KeyboardController::Out8(uint16_t port, uint8_t value) {
    clock_.Advance(kAccessTime);
    const uint8_t byte = uint8_t(value);
    last_write_command_ = port != kDataPort;
    if (port == kDataPort) {
        Data(byte);
    } else {
        Command(byte);
    }
}

void KeyboardController::Reply(uint8_t value) { controller_reply_ = value; }

void KeyboardController::KeyboardReply(uint8_t value) { replies_.push_back({value, kByteTime}); }

void KeyboardController::Command(uint8_t command) {
    switch (command) {
        case 0x20: Reply(command_byte_); return;
        case 0x60: expect_ = Expect::CommandByte; return;
        case 0xA9: Reply(0x00); return;  // mouse interface test: no error
        case 0xAA: Reply(0x55); return;  // self test passed
        case 0xAB: Reply(0x00); return;  // keyboard interface test: no error
        case 0xAD:
            keyboard_disabled_ = true;
            command_byte_ |= 0x10;
            return;
        case 0xAE:
            keyboard_disabled_ = false;
            command_byte_ &= uint8_t(~0x10);
            return;
        case 0xC0: Reply(0xBF); return;  // input port: keyboard not locked, colour
        // The A20 bit comes from the line itself, because commands DDh and DFh switch it without
        // updating output_port_.
        case 0xD0: Reply(uint8_t((output_port_ & ~0x02) | (a20_.KeyboardLine() ? 0x02 : 0))); return;
        case 0xD1: expect_ = Expect::OutputPort; return;
        case 0xD2: expect_ = Expect::KeyboardByte; return;
        case 0xD3:
        case 0xD4: expect_ = Expect::MouseByte; return;
        case 0xDD: a20_.SetKeyboardLine(false); return;
        case 0xDF: a20_.SetKeyboardLine(true); return;
        case 0xE0: Reply(0x00); return;
        default:
            // F0h-FFh pulse the output port bits whose command bit is 0;
            // bit 0 is the processor reset.
            if (command >= 0xF0 && !(command & 1)) reset_();
            return;
    }
}

void KeyboardController::Data(uint8_t value) {
    const Expect expected = expect_;
    // Each expectation holds for one data byte. It is reset before the switch so that commands
    // with an argument can set it anew below.
    expect_ = Expect::KeyboardCommand;
    switch (expected) {
        case Expect::CommandByte:
            command_byte_ = value;
            keyboard_disabled_ = (value & 0x10) != 0;
            return;
        case Expect::OutputPort: WriteOutputPort(value); return;
        // Queued like a keyboard answer, so the program reads the byte back as if the keyboard had
        // sent it.
        case Expect::KeyboardByte: KeyboardReply(value); return;
        case Expect::MouseByte: return;
        case Expect::KeyboardArgument: KeyboardReply(kAck); return;
        case Expect::KeyboardCommand: break;
    }
    switch (value) {
        case 0xEE:  // echo
            KeyboardReply(0xEE);
            return;
        case 0xED:  // LEDs, typematic rate, scan code set: an argument follows
        case 0xF3:
        case 0xF0:
            KeyboardReply(kAck);
            expect_ = Expect::KeyboardArgument;
            return;
        case 0xF2:  // identify: an MF2 keyboard
            KeyboardReply(kAck);
            KeyboardReply(0xAB);
            KeyboardReply(0x41);
            return;
        case 0xFF:  // reset and self test
            KeyboardReply(kAck);
            KeyboardReply(0xAA);
            return;
        default: KeyboardReply(kAck); return;
    }
}

// Bit 1 drives the A20 line and a clear bit 0 resets the processor: DFh turns A20 on, DDh turns it
// off, and neither resets.
void KeyboardController::WriteOutputPort(uint8_t value) {
    output_port_ = value;
    a20_.SetKeyboardLine(value & 0x02);
    if (!(value & 0x01)) reset_();
}

}  // namespace romsmith::dos_runtime
