// Whole-chip writes through the program's own write and its erase and
// program routines on the chip models: every block erased, every byte of an
// image without FFh programmed, and detection on the default machine. Images alternate, so each pass has to undo the
// last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_machine.h"

namespace romsmith::bench {
namespace {

constexpr uint32_t kKb = 1024;

void ProgramWholeChip(benchmark::State& state, uint16_t id) {
    if (id == 0) return state.SkipWithError("no chip of that size in the family");
    BenchMachine pc(Board::WithoutPci, id);
    if (!pc.Place()) return state.SkipWithError("chip not detected");
    const uint32_t size = pc.Engine().Chip.SizeBytes();
    pc.Put(kFirstImage, ImageWithoutErasedBytes(size, 5));
    pc.Put(kSecondImage, ImageWithoutErasedBytes(size, 6));
    bool ok = true;
    PhysAddr last = kFirstImage;
    const dos_runtime::VirtualClock::Picoseconds started = pc.pc->Clock().Now();
    for (auto _ : state) {
        ok = WriteWholeChip(pc.Engine(), last, kZeroChunk) && ok;
        last = last == kFirstImage ? kSecondImage : kFirstImage;
    }
    // The emulated machine's own time for one whole-chip write: the chip's
    // erase and program times and the routines' waits, the least a real
    // machine with this chip takes.
    state.counters["machine_s"] = double(pc.pc->Clock().Now() - started) /
                                  double(dos_runtime::VirtualClock::kPerMillisecond) / 1e3 /
                                  double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    last = last == kFirstImage ? kSecondImage : kFirstImage;
    if (!ok) return state.SkipWithError("an erase or program call failed");
    if (!pc.Bus().CompareBlock(ChipOffset(0), last, size))
        return state.SkipWithError("the chip differs from the image");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_ProgramWholeChip_Jedec(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kJedecFamily, state.range(0)));
}
void JedecSizes(benchmark::internal::Benchmark* b) {
    SizesOf(b, kJedecFamily);
    WithLeastOfRepetitions(b);
}
BENCHMARK(BM_ProgramWholeChip_Jedec)
    ->Apply(JedecSizes)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ProgramWholeChip_Intel(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kIntelFamily, state.range(0)));
}
void IntelSizes(benchmark::internal::Benchmark* b) {
    SizesOf(b, kIntelFamily);
    WithLeastOfRepetitions(b);
}
BENCHMARK(BM_ProgramWholeChip_Intel)
    ->Apply(IntelSizes)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ProgramWholeChip_PageWrite(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kPageWriteFamily, state.range(0)));
}
void PageWriteSizes(benchmark::internal::Benchmark* b) {
    SizesOf(b, kPageWriteFamily);
    WithLeastOfRepetitions(b);
}
BENCHMARK(BM_ProgramWholeChip_PageWrite)
    ->Apply(PageWriteSizes)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The emulated machine's time of one write phase: the plan compared with
// the chip unless every unit is written, then erase, program and the
// verification of the whole range. False when a call failed or the chip
// does not verify.
bool TimedWrite(BenchMachine& pc, PhysAddr image, bool every_unit, double& machine_s) {
    const uint32_t size = pc.Engine().Chip.SizeBytes();
    const dos_runtime::VirtualClock::Picoseconds started = pc.pc->Clock().Now();
    WritePlan plan = PlanWrite(pc.Engine().Chip, size, 0, size);
    if (!every_unit) MarkUnchangedUnits(pc.Engine(), plan, image);
    FailedCalls failed;
    WriteRange(pc.Engine(), plan, image, {kZeroChunk, kZeroChunk}, failed);
    const bool verified = VerifyRange(pc.Engine(), image, 0, size, size, failed).Passed();
    machine_s += double(pc.pc->Clock().Now() - started) / double(dos_runtime::VirtualClock::kPerMillisecond) / 1e3;
    return verified && failed.count == 0;
}

// A write of an image that differs from the chip in one 4 KB sector against
// the whole flash of the same image on the default machine's SST 39SF020A:
// the machine's time of the write phases, their ratio the figure.
void BM_ChangedSectorAgainstWholeFlash(benchmark::State& state) {
    BenchMachine pc(Board::WithoutPci, machine::kDefaultFlashId);
    if (!pc.Place()) return state.SkipWithError("chip not detected");
    const uint32_t size = pc.Engine().Chip.SizeBytes();
    std::vector<uint8_t> first = ImageWithoutErasedBytes(size, 5);
    std::vector<uint8_t> second = first;
    for (uint32_t i = 0; i < 4096; ++i) second[0x9000 + i] = uint8_t(first[0x9000 + i] ^ 0x5A);
    pc.Put(kFirstImage, first);
    pc.Put(kSecondImage, second);
    double whole_s = 0, changed_s = 0;
    bool ok = TimedWrite(pc, kFirstImage, true, whole_s);
    whole_s = 0;
    // Each pass: the whole first image over the second, then the second,
    // one sector apart, over the first.
    for (auto _ : state) {
        ok = TimedWrite(pc, kFirstImage, true, whole_s) && ok;
        ok = TimedWrite(pc, kSecondImage, false, changed_s) && ok;
    }
    if (!ok) return state.SkipWithError("a write failed or did not verify");
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["whole_machine_s"] = whole_s / runs;
    state.counters["changed_machine_s"] = changed_s / runs;
    state.counters["changed_over_whole"] = changed_s / whole_s;
}
BENCHMARK(BM_ChangedSectorAgainstWholeFlash)->Unit(benchmark::kMillisecond);

// Detection as at start-up, with the chip not placed: the program tries
// the window sizes from the smallest until the chip answers.
void BM_DetectDefaultMachine(benchmark::State& state) {
    BenchMachine pc(Board::DefaultMachine, machine::kDefaultFlashId);
    bool found = true;
    for (auto _ : state) {
        pc.Bus().SetChipBase(PhysAddr(0));
        found = DetectChip(pc.Engine()) != nullptr && found;
    }
    if (!found || pc.Bus().ChipBase() != PhysAddr(0xFFFC0000)) state.SkipWithError("the chip was not found");
}
BENCHMARK(BM_DetectDefaultMachine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace romsmith::bench
