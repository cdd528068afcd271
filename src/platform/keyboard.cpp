#include "platform/keyboard.h"

#include <utility>

namespace romsmith {
namespace {

constexpr Port kKeyboardData{0x60};
constexpr uint8_t kEchoCommand = 0xEE;

constexpr uint8_t kLeftShiftPress = 0x2A;
constexpr uint8_t kRightShiftPress = 0x36;
constexpr uint8_t kLeftShiftRelease = 0xAA;
constexpr uint8_t kRightShiftRelease = 0xB6;
constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kFirstExtended = 0x3B;  // F1
constexpr uint8_t kLastExtended = 0x7F;
constexpr uint8_t kLastTranslated = 0x3A;  // Caps Lock
constexpr uint8_t kAltPress = 0x38;
constexpr uint8_t kAltRelease = 0xB8;
constexpr uint8_t kExtendedPrefix = 0xE0;

// The digit of a numeric keypad key (scan codes 47h to 52h), -1 for the
// keypad's minus and plus keys.
constexpr int kKeypadDigits[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};
constexpr uint8_t kFirstKeypad = 0x47;
constexpr uint8_t kLastKeypad = 0x52;

// Indexed by scan code 00h to 3Ah; 0 = no character. Ctrl, both Shifts, Alt
// and Caps Lock give none, nor does keypad * with Shift.
constexpr char kShiftUp[] =
    "\0\x1B"
    "1234567890-="
    "\x08\x09"
    "qwertyuiop[]"
    "\x0D\0"
    "asdfghjkl;'`"
    "\0\\"
    "zxcvbnm,./"
    "\0*\0 \0";
constexpr char kShiftDown[] =
    "\0\x1B"
    "!@#$%^&*()_+"
    "\x08\x09"
    "QWERTYUIOP{}"
    "\x0D\0"
    "ASDFGHJKL:\"~"
    "\0|"
    "ZXCVBNM<>?"
    "\0\0\0 \0";
static_assert(sizeof kShiftUp == kLastTranslated + 2);
static_assert(sizeof kShiftDown == kLastTranslated + 2);

// The BIOS data area (segment 0040h).
constexpr PhysAddr kShiftState = RealModeAddress(0x0040, 0x0017);
constexpr PhysAddr kToggleState = RealModeAddress(0x0040, 0x0018);
constexpr PhysAddr kBufferHead = RealModeAddress(0x0040, 0x001A);
constexpr PhysAddr kBufferTail = RealModeAddress(0x0040, 0x001C);
constexpr PhysAddr kBufferStart = RealModeAddress(0x0040, 0x0080);

}  // namespace

Keyboard::Keyboard(HardwareAccess& hardware, BreakHandler on_break, KeyboardOptions options)
    : hardware_(hardware), on_break_(std::move(on_break)), options_(options) {}

uint8_t Keyboard::Translate(uint8_t scan, bool shift_down) {
    if (scan > kLastTranslated) return 0;
    return uint8_t(shift_down ? kShiftDown[scan] : kShiftUp[scan]);
}

void Keyboard::FlushKeyboardBuffer() {
    const uint16_t start = hardware_.ReadPhysWord(kBufferStart);
    for (const PhysAddr pointer : {kBufferHead, kBufferTail}) {
        hardware_.WritePhysByte(pointer, uint8_t(start));
        hardware_.WritePhysByte(pointer + 1, uint8_t(start >> 8));
    }
    hardware_.WritePhysByte(kShiftState, 0);
    hardware_.WritePhysByte(kToggleState, 0);
}

void Keyboard::KeyboardEcho() { hardware_.PortOut8(kKeyboardData, kEchoCommand); }

void Keyboard::TakeKey(uint8_t scan) {
    state_.PreviousScan = state_.LastScan;
    state_.LastScan = scan;
}

bool Keyboard::FollowAltTyping(uint8_t scan, uint8_t& composed) {
    const bool fresh = scan != state_.LastPolled;
    if (fresh) {
        state_.AfterPrefix = state_.LastPolled == kExtendedPrefix;
        state_.LastPolled = scan;
    }
    if (scan == kAltPress) {
        if (!state_.AltDown) {
            state_.AltDown = true;
            state_.AltDigitTyped = false;
            state_.AltCode = 0;
        }
        return true;
    }
    if (scan == kAltRelease && state_.AltDown) {
        state_.AltDown = false;
        // Code 0 types nothing, as on DOS.
        if (state_.AltDigitTyped) composed = state_.AltCode;
        return false;
    }
    if (!state_.AltDown || scan < kFirstKeypad || scan > kLastKeypad || state_.AfterPrefix) return false;
    const int digit = kKeypadDigits[scan - kFirstKeypad];
    if (digit < 0) return false;
    if (fresh) {
        state_.AltCode = uint8_t(state_.AltCode * 10 + digit);
        state_.AltDigitTyped = true;
    }
    return true;
}

bool Keyboard::CheckCtrlBreak() {
    if (!hardware_.machine().TakeCtrlBreak()) return false;
    if (on_break_) on_break_();
    return true;
}

uint8_t Keyboard::ReadKey() {
    FlushKeyboardBuffer();
    if (state_.PendingScan != 0) {
        return std::exchange(state_.PendingScan, uint8_t(0));
    }

    const uint8_t current = hardware_.PortIn8(kKeyboardData);
    if (state_.PreviousScan != state_.LastScan && current == state_.LastScan) {
        // The key just returned is still held for the first time: the
        // longer first auto-repeat delay, cut short when the port changes.
        for (int step = 0; step < kFirstRepeatSteps; ++step) {
            hardware_.DelayMilliseconds(1);
            if (hardware_.PortIn8(kKeyboardData) != current) break;
        }
    } else {
        hardware_.DelayMilliseconds(kRepeatIntervalMs);
    }

    for (uint32_t polls = 0;; ++polls) {
        if (options_.limit_polls && polls >= options_.poll_limit) {
            if (on_break_) on_break_();
            return kEscape;
        }
        // A break handler that returns (the break is being held) ends the
        // wait with Escape instead of waiting for keys that may never come.
        if (CheckCtrlBreak()) return kEscape;
        const uint8_t scan = hardware_.PortIn8(kKeyboardData);
        uint8_t composed = 0;
        if (FollowAltTyping(scan, composed)) continue;
        if (composed != 0) {
            TakeKey(kAltPress);
            return composed;
        }
        if (scan == kLeftShiftPress || scan == kRightShiftPress) {
            state_.ShiftDown = true;
        } else if (scan == kLeftShiftRelease || scan == kRightShiftRelease) {
            state_.ShiftDown = false;
        } else if (scan & kReleaseBit) {
            state_.LastScan = 0;
        } else if (scan >= kFirstExtended && scan <= kLastExtended) {
            state_.PendingScan = scan;
            TakeKey(scan);
            return 0;
        } else if (const uint8_t character = Translate(scan, state_.ShiftDown); character != 0) {
            TakeKey(scan);
            return character;
        }
    }
}

}  // namespace romsmith
