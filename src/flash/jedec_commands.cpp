#include "flash/jedec_commands.h"

namespace romsmith {
namespace {

constexpr ChipOffset kArrayStart{0};
constexpr uint32_t kIdEntryWaitUs = 50;
constexpr uint32_t kIdExitStepWaitUs = 1000;

}  // namespace

void JedecCommand(FlashBus& bus, uint8_t command) {
    bus.WriteByte(kJedecAddress1, 0xAA);
    bus.WriteByte(kJedecAddress2, 0x55);
    bus.WriteByte(kJedecAddress1, command);
}

void EnterIdMode(FlashBus& bus, IdEntryMethod method) {
    switch (method) {
        case IdEntryMethod::SoftwareId:
            JedecCommand(bus, 0x80);
            JedecCommand(bus, 0x60);
            break;
        case IdEntryMethod::Autoselect: JedecCommand(bus, 0x90); break;
    }
    bus.DelayMicroseconds(kIdEntryWaitUs);
}

// Takes no chip family, so it can run before the chip is known. Its four waits add up to 4 ms.
void ExitIdMode(FlashBus& bus) {
    JedecCommand(bus, 0xF0);
    bus.DelayMicroseconds(kIdExitStepWaitUs);
    bus.WriteByte(kArrayStart, 0xFF);
    bus.WriteByte(kArrayStart, 0xFF);
    bus.DelayMicroseconds(kIdExitStepWaitUs);
    bus.WriteByte(kArrayStart, 0x00);
    bus.DelayMicroseconds(kIdExitStepWaitUs);
    JedecCommand(bus, 0xF0);
    bus.DelayMicroseconds(kIdExitStepWaitUs);
}

void ResetToReadArray(FlashBus& bus) {
    // Twice, because an Intel-command chip waiting for program data takes the first FFh as that
    // data.
    bus.WriteByte(kArrayStart, 0xFF);
    bus.WriteByte(kArrayStart, 0xFF);
}

}  // namespace romsmith
