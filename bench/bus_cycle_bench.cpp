// One bus cycle of the flat route on the default machine: what every
// command cycle, status poll and data-polling read of the program's erase
// and program routines costs, through the whole path a run takes (route,
// hardware access, machine, address space, bridges, chip model).
#include <benchmark/benchmark.h>

#include "bench_machine.h"

namespace romsmith::bench {
namespace {

// Enough repetitions for a median that one noisy run cannot move.
constexpr int kRepetitions = 9;
// A step across the chip that touches every 64 KB decode range in turn.
constexpr uint32_t kStride = 0x10001;

void BM_FlatRouteReadByte(benchmark::State& state) {
    BenchMachine pc(Board::DefaultMachine, machine::kDefaultFlashId);
    if (!pc.Place()) return state.SkipWithError("the default machine's chip was not detected");
    FlashBus& bus = pc.Bus();
    const uint32_t mask = pc.model->Size() - 1;
    uint32_t offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.ReadByte(ChipOffset(offset)));
        offset = (offset + kStride) & mask;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatRouteReadByte)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_FlatRouteWriteByte(benchmark::State& state) {
    BenchMachine pc(Board::DefaultMachine, machine::kDefaultFlashId);
    if (!pc.Place()) return state.SkipWithError("the default machine's chip was not detected");
    FlashBus& bus = pc.Bus();
    const uint32_t mask = pc.model->Size() - 1;
    uint32_t offset = 0;
    // F0h is the JEDEC reset: a complete write cycle that leaves the chip
    // reading its array, however often it is given.
    for (auto _ : state) {
        bus.WriteByte(ChipOffset(offset), 0xF0);
        offset = (offset + kStride) & mask;
    }
    state.SetItemsProcessed(state.iterations());
    if (bus.ReadByte(ChipOffset(0)) != pc.model->Contents()[0]) state.SkipWithError("the chip left its array");
}
BENCHMARK(BM_FlatRouteWriteByte)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace romsmith::bench
