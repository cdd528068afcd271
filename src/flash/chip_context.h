#pragma once
// What an erase or program routine works with: the bus to the chip, the
// chip's record (chunk size, size) and the status it reports failures in.
#include <cstdint>

#include "flash/flash_bus.h"
#include "flash/flash_chip.h"
#include "flash/write_status.h"

namespace romsmith {

struct ChipContext {
    FlashBus& Bus;
    const FlashChip& Chip;
    WriteStatus& Status;
    // True until the first command of a write range has shown whether a
    // chip answers there (FlashEngine::AnswerUnproven).
    bool& AnswerUnproven;

    uint8_t Read(ChipOffset offset) { return Bus.ReadByte(offset); }
    void Write(ChipOffset offset, uint8_t value) { Bus.WriteByte(offset, value); }
    void Wait(uint32_t microseconds) { Bus.DelayMicroseconds(microseconds); }
    // Byte index of the chunk in memory at source.
    uint8_t SourceByte(PhysAddr source, uint32_t index) { return Bus.Hardware().ReadPhysByte(source + index); }
    // A routine only ever reports a failure; it never clears one, and no
    // later failure hides that no chip answers.
    void Fail(WriteStatus failure) {
        if (Status != WriteStatus::NoChip) Status = failure;
    }
    // ChunkSize is at most 256, and 256 means a full 256-byte chunk.
    uint32_t ChunkSize() const { return Chip.ChunkSize; }
};

}  // namespace romsmith
