#pragma once
// Tones on the PC speaker through timer channel 2 and port 61h.
#include <cstdint>

#include "platform/hardware_access.h"

namespace romsmith {

class Speaker {
public:
    explicit Speaker(HardwareAccess& hardware) : hardware_(hardware) {}

    // A tone of that frequency for duration milliseconds, then silence.
    void Beep(uint16_t frequency, uint16_t duration);
    // A continuous tone until SpeakerOff. Frequency 0 leaves the speaker off.
    void SpeakerOn(uint16_t frequency);
    void SpeakerOff();

    // The timer 2 count for a frequency: 1193182 div frequency, kept within
    // the 16-bit counter.
    static uint16_t TimerDivisor(uint16_t frequency);

private:
    HardwareAccess& hardware_;
};

}  // namespace romsmith
