/*
 * Sends fixed command sequences through the bus; no status is polled, so RepairChipId relies on
 * 100 ms pauses between its steps.
 */
#include "flash/repair.h"

#include "flash/jedec_commands.h"

namespace romsmith {
namespace {

constexpr uint16_t kSettleMs = 100;

}  // namespace

void RepairChipId(FlashBus& bus, uint8_t maker_code, uint8_t device_code) {
    HardwareAccess& hardware = bus.Hardware();
    JedecCommand(bus, 0xF0);
    hardware.DelayMilliseconds(kSettleMs);
    JedecCommand(bus, 0x80);
    JedecCommand(bus, 0x60);
    hardware.DelayMilliseconds(kSettleMs);
    bus.WriteByte(ChipOffset(0), maker_code);
    bus.WriteByte(ChipOffset(1), device_code);
    hardware.DelayMilliseconds(kSettleMs);
    // F0h ends ID mode, so the chip returns to normal reads.
    JedecCommand(bus, 0xF0);
}

void UnlockBootBlock(FlashBus& bus) {
    JedecCommand(bus, 0x80);
    JedecCommand(bus, 0x40);
    bus.WriteByte(kJedecAddress2, 0xAA);
}

}  // namespace romsmith
