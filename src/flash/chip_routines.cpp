/*
 * Turns the erase and program labels in a chip's record into calls on the matching algorithms. A
 * call from the write loop enters at one of the two Run functions, which handle the status and the
 * interrupts and build a ChipContext. From there it goes through EraseBlock or ProgramChunk, which
 * decide whether the lock registers are involved, and ends in one of the two switches. Nothing is
 * returned on the way: a failure shows only in the status that the context refers to.
 */
#include "flash/chip_routines.h"

#include "flash/algorithms/shared_algorithms.h"
#include "flash/lock_registers.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {
namespace {

// There is no default case, so a compiler that checks enum switches can point out a label without
// a routine. Lock registers are not touched here, which is why callers go through EraseBlock.
void UnwrappedErase(ChipContext& chip, ChipOffset offset) {
    switch (chip.Chip.EraseBlock) {
        case EraseRoutine::None: return;
        case EraseRoutine::JedecSectorErase: return JedecSectorErase(chip, offset);
        case EraseRoutine::JedecChipErase: return JedecChipErase(chip, offset);
        case EraseRoutine::IntelBlockErase: return IntelBlockErase(chip, offset);
        case EraseRoutine::IntelBlockErase21: return IntelBlockErase21(chip, offset);
        case EraseRoutine::PulseErase12V: return PulseErase12V(chip, offset);
        case EraseRoutine::EmbeddedChipErase: return EmbeddedChipErase(chip, offset);
        case EraseRoutine::SharpErase: return SharpErase(chip, offset);
        case EraseRoutine::WinbondBlockErase: return WinbondBlockErase(chip, offset);
        case EraseRoutine::MacronixBlockErase: return MacronixBlockErase(chip, offset);
        case EraseRoutine::MacronixSectorErase: return MacronixSectorErase(chip, offset);
        case EraseRoutine::MacronixChipErase: return MacronixChipErase(chip, offset);
        case EraseRoutine::AtmelChipErase: return AtmelChipErase(chip, offset);
    }
}

void UnwrappedProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    switch (chip.Chip.ProgramChunk) {
        case ProgramRoutine::None: return;
        case ProgramRoutine::JedecByteProgram: return JedecByteProgram(chip, offset, source);
        case ProgramRoutine::IntelByteProgram: return IntelByteProgram(chip, offset, source);
        case ProgramRoutine::PulseProgram12V: return PulseProgram12V(chip, offset, source);
        case ProgramRoutine::EmbeddedByteProgram: return EmbeddedByteProgram(chip, offset, source);
        case ProgramRoutine::JedecPageProgram: return JedecPageProgram(chip, offset, source);
        case ProgramRoutine::SharpProgram: return SharpProgram(chip, offset, source);
        case ProgramRoutine::MacronixPulseProgram: return MacronixPulseProgram(chip, offset, source);
        case ProgramRoutine::MacronixPageProgram: return MacronixPageProgram(chip, offset, source);
        case ProgramRoutine::Sst28SectorWrite: return Sst28SectorWrite(chip, offset, source);
        case ProgramRoutine::Sst29SectorWrite: return Sst29SectorWrite(chip, offset, source);
        case ProgramRoutine::AtmelByteProgram: return AtmelByteProgram(chip, offset, source);
        case ProgramRoutine::AtmelPageWrite: return AtmelPageWrite(chip, offset, source);
    }
}

}  // namespace

void EraseBlock(ChipContext& chip, ChipOffset offset) {
    // Tested before the lock test, so a lock-wrapped chip without an erase routine does not have
    // its lock registers opened for nothing.
    if (chip.Chip.EraseBlock == EraseRoutine::None) return;
    if (!chip.Chip.LockWrapped()) return UnwrappedErase(chip, offset);
    LockWrapped(chip, offset, [&] { UnwrappedErase(chip, offset); });
}

void ProgramChunk(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    if (chip.Chip.ProgramChunk == ProgramRoutine::None) return;
    if (!chip.Chip.LockWrapped()) return UnwrappedProgram(chip, offset, source);
    // The lambda holds back the program call so that LockWrapped can place it between its own
    // steps. It captures by reference, which needs the call to happen before this function
    // returns.
    LockWrapped(chip, offset, [&] { UnwrappedProgram(chip, offset, source); });
}

void RunProgramChunk(FlashEngine& engine, ChipOffset offset, PhysAddr source) {
    // Reset even when no chip is known, so NoFailure afterwards does not prove that anything was
    // programmed.
    engine.Status = WriteStatus::NoFailure;
    if (!engine.ChipKnown()) return;
    Machine& machine = engine.Bus.Hardware().machine();
    ChipContext chip = engine.Context();
    // An interrupt handler that read the ROM in the middle of a command sequence would disturb the
    // sequence or get something other than the ROM's contents. The early return lies above this
    // line, so it leaves the interrupt state alone.
    machine.DisableInterrupts();
    ProgramChunk(chip, offset, source);
    machine.EnableInterrupts();
}

void RunEraseBlock(FlashEngine& engine, ChipOffset offset) {
    // Comes before the reset, so a failure already recorded survives an erase request that has
    // nothing to do.
    if (!engine.ChipKnown() || engine.Chip.EraseBlock == EraseRoutine::None) return;
    engine.Status = WriteStatus::NoFailure;
    Machine& machine = engine.Bus.Hardware().machine();
    ChipContext chip = engine.Context();
    machine.DisableInterrupts();
    EraseBlock(chip, offset);
    machine.EnableInterrupts();
}

}  // namespace romsmith
