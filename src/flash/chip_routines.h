#pragma once
// The routines behind a chip record's labels, and the two entry points
// through which the write of a range (flash/write_range.h) calls them.
#include "flash/chip_context.h"
#include "flash/flash_engine.h"

namespace romsmith {

// The chip's EraseBlock: the block at offset (any offset for whole-chip
// organisations), inside the chip's lock registers when it has them. Does
// nothing for a chip without an erase routine.
void EraseBlock(ChipContext& chip, ChipOffset offset);
// The chip's ProgramChunk: ChunkSize bytes from source to the chip at offset.
void ProgramChunk(ChipContext& chip, ChipOffset offset, PhysAddr source);

// Resets the status, then, while a chip is known, runs its ProgramChunk with
// interrupts disabled.
void RunProgramChunk(FlashEngine& engine, ChipOffset offset, PhysAddr source);
// While a chip with an erase routine is known: resets the status and runs
// EraseBlock with interrupts disabled. Otherwise leaves the status alone.
void RunEraseBlock(FlashEngine& engine, ChipOffset offset);

}  // namespace romsmith
