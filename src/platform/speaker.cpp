#include "platform/speaker.h"

#include <algorithm>

namespace romsmith {
namespace {

constexpr Port kSystemControlB{0x61};
constexpr Port kTimer2Data{0x42};
constexpr Port kTimerCommand{0x43};
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr uint8_t kGateAndSpeakerData = 0x03;

}  // namespace

uint16_t Speaker::TimerDivisor(uint16_t frequency) {
    // Below 19 Hz the count no longer fits; such a tone becomes the lowest
    // one the timer makes rather than a wrapped, higher one.
    if (frequency == 0) return 0xFFFF;
    const uint32_t divisor = HardwareAccess::kTimerHz / frequency;
    return uint16_t(std::min<uint32_t>(divisor, 0xFFFF));
}

void Speaker::SpeakerOn(uint16_t frequency) {
    if (frequency == 0) return;
    const uint16_t divisor = TimerDivisor(frequency);
    hardware_.PortOut8(kTimerCommand, kTimer2SquareWave);
    hardware_.PortOut8(kTimer2Data, uint8_t(divisor));
    hardware_.PortOut8(kTimer2Data, uint8_t(divisor >> 8));
    const uint8_t control = hardware_.PortIn8(kSystemControlB);
    hardware_.PortOut8(kSystemControlB, uint8_t(control | kGateAndSpeakerData));
}

void Speaker::SpeakerOff() {
    const uint8_t control = hardware_.PortIn8(kSystemControlB);
    hardware_.PortOut8(kSystemControlB, uint8_t(control & ~kGateAndSpeakerData));
}

void Speaker::Beep(uint16_t frequency, uint16_t duration) {
    SpeakerOn(frequency);
    hardware_.DelayMilliseconds(duration);
    SpeakerOff();
}

}  // namespace romsmith
