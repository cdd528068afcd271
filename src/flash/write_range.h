#pragma once
// Writing a range of the chip: the erase units and program chunks the range
// takes (a partly covered unit merged with the chip's present contents), the
// erase and program calls with the caches off, and the verification of the
// range in parts. Each step is told to an observer, which draws it; the
// program, the unit tests and the benchmarks all write through here.
#include <cstdint>
#include <span>
#include <vector>

#include "flash/flash_chip.h"
#include "flash/flash_engine.h"
#include "flash/write_status.h"
#include "platform/addresses.h"

namespace romsmith {

// Chip offsets at which the chip's erase blocks begin, from 0, ending with
// the chip size: the layout's blocks, one block for a whole-chip part, one
// page or sector for the parts that rewrite those.
std::vector<uint32_t> EraseBlockEnds(const FlashChip& chip, uint32_t chip_size);

// One erase unit a write touches: a layout block, the whole chip, or a page
// or sector of the parts that erase those themselves as they program.
struct WriteUnit {
    uint32_t start = 0;  // chip offset of the unit
    uint32_t size = 0;
    uint32_t from = 0;   // chip offset of the range's first byte in the unit
    uint32_t count = 0;  // bytes of the range in the unit
    bool erase = false;  // an erase call comes before the unit's program calls
    // The chip already holds the range's bytes of the unit: it is neither
    // erased nor programmed.
    bool unchanged = false;

    // What the range does not cover has to be kept: the unit is programmed
    // from a copy of its present contents with the range's bytes put in.
    bool Partial() const { return from > start || count < size; }
};

struct WritePlan {
    uint32_t offset = 0;  // the range, in chip offsets
    uint32_t length = 0;
    uint32_t chunk = 0;  // bytes per program call
    // Bytes programmed to 00h from offset 0 before the erase: the whole chip
    // for the parts that must be zero before they erase, otherwise 0. Such
    // a plan has one unit, the whole chip.
    uint32_t blank_bytes = 0;
    std::vector<WriteUnit> units;  // in chip order

    // Every unit's calls, the skipped ones included: a skipped unit counts
    // as done on the way through the range.
    uint32_t ProgramCalls() const;
    // Nothing when every unit is unchanged: the blanking is skipped too.
    uint32_t BlankingCalls() const { return chunk == 0 || ChangedUnits() == 0 ? 0 : blank_bytes / chunk; }
    uint32_t ChangedUnits() const;
};

// The units of the range [offset, offset + length) on a chip of chip_size
// bytes. An empty range, or a chip without a chunk size, plans nothing.
WritePlan PlanWrite(const FlashChip& chip, uint32_t chip_size, uint32_t offset, uint32_t length);

// Marks each unit whose range bytes the chip already holds as unchanged,
// comparing through the bus with source (the range's first byte), so that
// the write leaves it alone. A whole-chip part's one unit is skipped only
// when the whole range is equal. Returns the units left to write.
uint32_t MarkUnchangedUnits(FlashEngine& engine, WritePlan& plan, PhysAddr source);

// What a plan's units are called in the transcript: "sectors", "pages",
// "blocks" or "chip".
const char* UnitNoun(const FlashChip& chip);

enum class WritePhase : uint8_t { Blanking, Writing, Verifying };

// What a part of the verification found.
enum class PartCheck : uint8_t { OutsideRange, Equal, Differs };

// Told every step of a write and its verification, in order. A failing
// routine does not stop the write: its status is told and the verification
// decides the outcome.
class WriteObserver {
public:
    // steps: the phase's program calls, or its parts for the verification.
    virtual void PhaseStarted(WritePhase phase, uint32_t steps) = 0;
    virtual void Erased(ChipOffset unit_start, WriteStatus status) = 0;
    virtual void Programmed(ChipOffset chunk_start, WriteStatus status) = 0;
    // An unchanged unit passed over: its program_calls count as done.
    virtual void Skipped(ChipOffset unit_start, uint32_t program_calls) = 0;
    virtual void PartVerified(PartCheck check) = 0;
    // Asked before each further erase unit once a call of the range has
    // failed: true ends the range there (a break that came meanwhile, so
    // that a chip failing every unit does not hold the run for its whole
    // poll budget).
    virtual bool StopAfterFailure() { return false; }

protected:
    ~WriteObserver() = default;
};

// Where a write keeps what it makes on its way.
struct WriteBuffers {
    PhysAddr work;   // room for the largest unit (the whole chip for a whole-chip part)
    PhysAddr zeros;  // one chunk, filled with 00h for blanking; not the source
};

// Writes the plan's range from source (the range's first byte) with the
// processor's caches off: blanking first where the plan has it, then each
// unit erased and programmed chunk by chunk; an unchanged unit is skipped.
// A call that finds no chip answering (WriteStatus::NoChip, left in the
// engine's status) ends the range at once; so does the observer's
// StopAfterFailure.
void WriteRange(FlashEngine& engine, const WritePlan& plan, PhysAddr source, const WriteBuffers& buffers,
                WriteObserver& observer);

// The verification is split into this many parts of chip_size / kVerifyParts
// bytes from the range's start; the parts past its end are not compared.
inline constexpr uint32_t kVerifyParts = 32;

struct VerifyOutcome {
    uint32_t compared = 0;
    uint32_t differing = 0;
    bool Passed() const { return differing == 0; }
};

// Compares the range with source through the bus, part by part.
VerifyOutcome VerifyRange(FlashEngine& engine, PhysAddr source, uint32_t offset, uint32_t length, uint32_t chip_size,
                          WriteObserver& observer);

// The same parts compared between two copies of a range held in memory:
// expected, and found (the chip's bytes as read before).
VerifyOutcome CompareRange(std::span<const uint8_t> expected, std::span<const uint8_t> found, uint32_t chip_size,
                           WriteObserver& observer);

}  // namespace romsmith
