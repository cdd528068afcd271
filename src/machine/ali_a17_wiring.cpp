/*
 * Forwards whole blocks to the chip while offsets reach it unchanged; while the output drives A17,
 * the base class's block routines take the transfer instead.
 */
#include "machine/ali_a17_wiring.h"

namespace romsmith::machine {

void AliA17Wiring::ReadBlock(uint32_t offset, std::span<uint8_t> into) {
    if (!Driven()) {
        chip_.ReadBlock(offset, into);
        return;
    }
    dos_runtime::MemoryDevice::ReadBlock(offset, into);
}

void AliA17Wiring::WriteBlock(uint32_t offset, std::span<const uint8_t> from) {
    if (!Driven()) {
        chip_.WriteBlock(offset, from);
        return;
    }
    dos_runtime::MemoryDevice::WriteBlock(offset, from);
}

}  // namespace romsmith::machine
