// Whole-chip writes through the program's own write and its erase and
// program routines on the chip models: every block erased, every byte of an
// image without FFh programmed, and detection on the default machine. Images alternate, so each pass has to undo the last.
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
    state.counters["machine_s"] =
        double(pc.pc->Clock().Now() - started) / double(dos_runtime::VirtualClock::kPerMillisecond) / 1e3 /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    last = last == kFirstImage ? kSecondImage : kFirstImage;
    if (!ok) return state.SkipWithError("an erase or program call failed");
    if (!pc.Bus().CompareBlock(ChipOffset(0), last, size)) return state.SkipWithError("the chip differs from the image");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_ProgramWholeChip_Jedec(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kJedecFamily, state.range(0)));
}
BENCHMARK(BM_ProgramWholeChip_Jedec)
    ->Apply([](auto* b) {
        SizesOf(b, kJedecFamily);
        WithLeastOfRepetitions(b);
    })
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ProgramWholeChip_Intel(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kIntelFamily, state.range(0)));
}
BENCHMARK(BM_ProgramWholeChip_Intel)
    ->Apply([](auto* b) {
        SizesOf(b, kIntelFamily);
        WithLeastOfRepetitions(b);
    })
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ProgramWholeChip_PageWrite(benchmark::State& state) {
    ProgramWholeChip(state, ChipOfSize(kPageWriteFamily, state.range(0)));
}
BENCHMARK(BM_ProgramWholeChip_PageWrite)
    ->Apply([](auto* b) {
        SizesOf(b, kPageWriteFamily);
        WithLeastOfRepetitions(b);
    })
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
