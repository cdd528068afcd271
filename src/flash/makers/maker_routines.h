#pragma once
// The erase and program routines that only some makers' chips need, beside
// the shared algorithms: SHARP's LPC parts, SST's sector-write parts,
// Macronix's 12-volt and page-program parts, Winbond's block erase and
// Atmel's whole-chip and page-write parts. They follow the same calling
// conventions and status rules as the shared algorithms.
#include <cstdint>

#include "flash/chip_context.h"

namespace romsmith {

// SHARP LHF00L01/02/03.
void SharpProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
void SharpErase(ChipContext& chip, ChipOffset offset);

// SST 28x040(A): one 256-byte sector erased and rewritten per call, between
// the software data unprotect and protect sequences.
void Sst28SectorWrite(ChipContext& chip, ChipOffset offset, PhysAddr source);
// SST 29SF/29VF: one 128-byte sector erased, then programmed byte by byte.
void Sst29SectorWrite(ChipContext& chip, ChipOffset offset, PhysAddr source);

// Macronix MX28F1000/1000P/2000P/2000T.
void MacronixPulseProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
void MacronixBlockErase(ChipContext& chip, ChipOffset offset);
// Macronix MX29F1610A, MX29L1611(G), MX29L3211, MX29F1615.
void MacronixPageProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
void MacronixSectorErase(ChipContext& chip, ChipOffset offset);
void MacronixChipErase(ChipContext& chip, ChipOffset offset);

// Winbond W39 parts: the JEDEC sector erase with 50h as its last byte.
void WinbondBlockErase(ChipContext& chip, ChipOffset offset);

// Atmel AT49 whole-chip parts.
void AtmelChipErase(ChipContext& chip, ChipOffset offset);
void AtmelByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source);
// Atmel AT29 page-write parts (64, 128 or 256-byte pages).
void AtmelPageWrite(ChipContext& chip, ChipOffset offset, PhysAddr source);

}  // namespace romsmith
