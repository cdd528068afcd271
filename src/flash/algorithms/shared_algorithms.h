#pragma once
// The erase and program algorithms of the chip families that many makers
// share: Intel status-register chips, JEDEC chips with data and toggle
// polling, JEDEC page writing, the 12-volt embedded "A" parts and the
// pulse-programmed 12-volt 28F parts.
//
// An erase routine takes the first offset of a block of the chip's layout
// (or 0 for whole-chip parts); a program routine programs ChunkSize bytes
// read from physical memory at source to the chip from offset on. Failures
// set the context's status and the routine returns; the shell's verification
// decides what to do. Every routine leaves the chip reading its array.
#include <cstdint>

#include "flash/chip_context.h"

namespace romsmith {

// Each byte up to four attempts; a byte that fails them all ends the chunk.
void IntelByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
void IntelBlockErase(ChipContext& chip, ChipOffset offset);
// Atmel's LPC/FWH parts start the block erase with 21h instead of 20h.
void IntelBlockErase21(ChipContext& chip, ChipOffset offset);

void JedecByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
void JedecSectorErase(ChipContext& chip, ChipOffset offset);
// The sector erase with another last command byte (Winbond's block erase).
void JedecSectorEraseWith(ChipContext& chip, ChipOffset offset, uint8_t erase_command);
// The offset only says where the status is read.
void JedecChipErase(ChipContext& chip, ChipOffset offset);
// One page of ChunkSize bytes behind one A0h command.
void JedecPageProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);

// How long a page-write part is given: the attempts, the wait after the page
// is loaded, then data polling of its last byte.
struct PageWriteTiming {
    int Attempts;
    uint32_t WriteWaitUs;
    uint32_t Polls;
    uint32_t PollWaitUs;
};
// The page write shared by the page-write families: the A0h command, the
// page, the write wait and data polling of the last byte, with retries.
void ProgramPage(ChipContext& chip, ChipOffset offset, PhysAddr source, const PageWriteTiming& timing);

// Whole-chip erase of the 12-volt "A" parts; the offset is ignored.
void EmbeddedChipErase(ChipContext& chip, ChipOffset offset);
void EmbeddedByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);

void PulseProgram12V(ChipContext& chip, ChipOffset offset, PhysAddr source);
// Whole-chip erase, the offset is ignored; the chip must have been
// programmed to 00h everywhere first.
void PulseErase12V(ChipContext& chip, ChipOffset offset);

}  // namespace romsmith
