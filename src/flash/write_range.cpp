#include "flash/write_range.h"

#include <algorithm>

#include "flash/chip_routines.h"

namespace romsmith {
namespace {

constexpr uint32_t kCacheDisableBits = 0x60000000;  // CR0.CD and CR0.NW

// The ends of the units a write works in, from 0: a sectored part's layout
// (as far as it goes), the whole chip, or its pages or sectors.
std::vector<uint32_t> UnitEnds(const FlashChip& chip, uint32_t chip_size) {
    std::vector<uint32_t> ends{0};
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored:
            for (const LayoutEntry& entry : chip.Layout) {
                if (entry.BlockCount == 0) break;
                for (uint16_t b = 0; b < entry.BlockCount; ++b)
                    ends.push_back(ends.back() + uint32_t(entry.BlockUnits) * kLayoutUnitBytes);
            }
            return ends;
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite:
            if (chip.ChunkSize == 0) break;
            for (uint32_t at = chip.ChunkSize; at < chip_size; at += chip.ChunkSize) ends.push_back(at);
            break;
        case ChipOrganisation::WholeChip: break;
    }
    ends.push_back(chip_size);
    return ends;
}

class RangeWriter {
public:
    RangeWriter(FlashEngine& engine, const WritePlan& plan, PhysAddr source, const WriteBuffers& buffers,
                WriteObserver& observer)
        : engine_(engine), plan_(plan), source_(source), buffers_(buffers), observer_(observer) {}

    void Run() {
        engine_.Status = WriteStatus::NoFailure;
        engine_.AnswerUnproven = true;
        RunUnits();
        engine_.AnswerUnproven = false;
    }

private:
    void RunUnits() {
        // Blanking overwrites every byte: the bytes outside the range are
        // taken from the chip before it.
        const bool merged_first = plan_.BlankingCalls() != 0 && !plan_.units.empty() && plan_.units.front().Partial();
        if (merged_first) Merge(plan_.units.front());
        if (plan_.BlankingCalls() != 0 && !Blank()) return;
        observer_.PhaseStarted(WritePhase::Writing, plan_.ProgramCalls());
        for (const WriteUnit& unit : plan_.units) {
            if (unit.unchanged) {
                observer_.Skipped(ChipOffset(unit.start), unit.size / plan_.chunk);
                continue;
            }
            // Once a call has failed, the range is no good whatever follows:
            // the observer may end it at this unit (for a break).
            if (failed_ && observer_.StopAfterFailure()) return;
            // The present contents are read before the unit is erased.
            if (unit.Partial() && !merged_first) Merge(unit);
            if (unit.erase && !Erase(unit.start)) return;
            const PhysAddr from = unit.Partial() ? buffers_.work : source_ + (unit.start - plan_.offset);
            for (uint32_t p = 0; p < unit.size / plan_.chunk; ++p)
                if (!Program(unit.start + p * plan_.chunk, from + p * plan_.chunk)) return;
        }
    }

    bool Blank() {
        observer_.PhaseStarted(WritePhase::Blanking, plan_.BlankingCalls());
        engine_.Bus.Hardware().FillPhys(buffers_.zeros, plan_.chunk, 0);
        for (uint32_t p = 0; p < plan_.BlankingCalls(); ++p)
            if (!Program(p * plan_.chunk, buffers_.zeros)) return false;
        return true;
    }

    void Merge(const WriteUnit& unit) {
        engine_.Bus.ReadBlock(ChipOffset(unit.start), buffers_.work, unit.size);
        engine_.Bus.Hardware().CopyPhys(source_ + (unit.from - plan_.offset), buffers_.work + (unit.from - unit.start),
                                        unit.count);
    }

    // False when no chip answers: nothing of the range is written after it.
    bool Erase(uint32_t offset) {
        RunEraseBlock(engine_, ChipOffset(offset));
        observer_.Erased(ChipOffset(offset), engine_.Status);
        return Judge();
    }

    bool Program(uint32_t offset, PhysAddr from) {
        RunProgramChunk(engine_, ChipOffset(offset), from);
        observer_.Programmed(ChipOffset(offset), engine_.Status);
        return Judge();
    }

    bool Judge() {
        if (engine_.Status != WriteStatus::NoFailure) failed_ = true;
        return engine_.Status != WriteStatus::NoChip;
    }

    FlashEngine& engine_;
    const WritePlan& plan_;
    PhysAddr source_;
    const WriteBuffers& buffers_;
    WriteObserver& observer_;
    bool failed_ = false;
};

}  // namespace

std::vector<uint32_t> EraseBlockEnds(const FlashChip& chip, uint32_t chip_size) {
    std::vector<uint32_t> ends = UnitEnds(chip, chip_size);
    if (ends.back() != chip_size) ends.push_back(chip_size);
    return ends;
}

uint32_t WritePlan::ProgramCalls() const {
    uint32_t calls = 0;
    for (const WriteUnit& unit : units) calls += unit.size / chunk;
    return calls;
}

uint32_t WritePlan::ChangedUnits() const {
    return uint32_t(std::count_if(units.begin(), units.end(), [](const WriteUnit& unit) { return !unit.unchanged; }));
}

uint32_t MarkUnchangedUnits(FlashEngine& engine, WritePlan& plan, PhysAddr source) {
    for (WriteUnit& unit : plan.units)
        unit.unchanged = engine.Bus.CompareBlock(ChipOffset(unit.from), source + (unit.from - plan.offset), unit.count);
    return plan.ChangedUnits();
}

const char* UnitNoun(const FlashChip& chip) {
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            // Parts of equal small blocks call them sectors; mixed or large
            // ones blocks.
            const bool small = chip.Layout[0].BlockCount != 0 && chip.Layout[1].BlockCount == 0 &&
                               uint32_t(chip.Layout[0].BlockUnits) * kLayoutUnitBytes <= 4096;
            return small ? "sectors" : "blocks";
        }
        case ChipOrganisation::PageWrite: return "pages";
        case ChipOrganisation::SectorWrite: return "sectors";
        case ChipOrganisation::WholeChip: return "chip";
    }
    return "blocks";
}

WritePlan PlanWrite(const FlashChip& chip, uint32_t chip_size, uint32_t offset, uint32_t length) {
    WritePlan plan{.offset = offset, .length = length, .chunk = chip.ChunkSize};
    if (length == 0 || plan.chunk == 0) return plan;
    const ChipOrganisation organisation = chip.Organisation();
    const bool erases = organisation == ChipOrganisation::Sectored || organisation == ChipOrganisation::WholeChip;
    const uint32_t range_end = offset + length;
    const std::vector<uint32_t> ends = UnitEnds(chip, chip_size);
    for (size_t k = 0; k + 1 < ends.size() && ends[k] < range_end; ++k) {
        const uint32_t start = ends[k], end = ends[k + 1];
        if (end <= offset) continue;
        const uint32_t from = std::max(start, offset);
        plan.units.push_back({start, end - start, from, std::min(end, range_end) - from, erases});
    }
    if (organisation == ChipOrganisation::WholeChip && chip.ZeroBeforeErase()) plan.blank_bytes = chip_size;
    return plan;
}

void WriteRange(FlashEngine& engine, const WritePlan& plan, PhysAddr source, const WriteBuffers& buffers,
                WriteObserver& observer) {
    Machine& machine = engine.Bus.Hardware().machine();
    const uint32_t cr0 = machine.ReadCr0();
    machine.WriteCr0(cr0 | kCacheDisableBits);
    machine.WriteBackAndInvalidateCaches();
    RangeWriter(engine, plan, source, buffers, observer).Run();
    machine.WriteCr0(cr0);
}

namespace {

// The range in parts of chip_size / kVerifyParts, each told to the observer
// as part_equal(start, count) finds it.
template <typename PartEqual>
VerifyOutcome VerifyParts(uint32_t length, uint32_t chip_size, WriteObserver& observer, PartEqual part_equal) {
    observer.PhaseStarted(WritePhase::Verifying, kVerifyParts);
    VerifyOutcome outcome;
    const uint32_t part = chip_size / kVerifyParts;
    for (uint32_t i = 0; i < kVerifyParts; ++i) {
        if (part == 0 || i * part >= length) {
            observer.PartVerified(PartCheck::OutsideRange);
            continue;
        }
        const uint32_t count = std::min(part, length - i * part);
        const bool equal = part_equal(i * part, count);
        ++outcome.compared;
        if (!equal) ++outcome.differing;
        observer.PartVerified(equal ? PartCheck::Equal : PartCheck::Differs);
    }
    return outcome;
}

}  // namespace

VerifyOutcome VerifyRange(FlashEngine& engine, PhysAddr source, uint32_t offset, uint32_t length, uint32_t chip_size,
                          WriteObserver& observer) {
    return VerifyParts(length, chip_size, observer, [&](uint32_t start, uint32_t count) {
        return engine.Bus.CompareBlock(ChipOffset(offset + start), source + start, count);
    });
}

VerifyOutcome CompareRange(std::span<const uint8_t> expected, std::span<const uint8_t> found, uint32_t chip_size,
                           WriteObserver& observer) {
    const uint32_t length = uint32_t(std::min(expected.size(), found.size()));
    return VerifyParts(length, chip_size, observer, [&](uint32_t start, uint32_t count) {
        const std::span<const uint8_t> part = expected.subspan(start, count);
        return std::equal(part.begin(), part.end(), found.subspan(start).begin());
    });
}

}  // namespace romsmith
