// Whole-chip block transfers of the flat route, as the program reads the
// backup at start and verifies after every write: a flat-mapped chip must be
// copied and compared at host memory speed, not byte by byte. The plain
// memcpy and memcmp of the same amount are the yardstick on this machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_machine.h"

namespace romsmith::bench {
namespace {

constexpr uint32_t kKb = 1024;

// A chip of every size from 64 KB to 16 MB; the block paths do not depend
// on the command family once the chip reads its array.
uint16_t BlockChip(int64_t size_kb) {
    if (uint16_t id = ChipOfSize(kIntelFamily, size_kb)) return id;
    return ChipOfSize(kJedecFamily, size_kb);
}

void BlockSizes(benchmark::internal::Benchmark* b) {
    for (int64_t kb = 64; kb <= 16384; kb *= 2) b->Arg(kb);
    b->Repetitions(5)->ReportAggregatesOnly(true);
    WithLeastOfRepetitions(b);
}

void BM_FlatRouteReadBlock(benchmark::State& state) {
    const uint32_t size = uint32_t(state.range(0)) * kKb;
    const std::vector<uint8_t> contents = ImageWithoutErasedBytes(size, 1);
    BenchMachine pc(Board::WithoutPci, BlockChip(state.range(0)), contents);
    if (!pc.Place()) return state.SkipWithError("chip not detected");
    FlashBus& bus = pc.Bus();
    for (auto _ : state) bus.ReadBlock(ChipOffset(0), kFirstImage, size);
    std::vector<uint8_t> copy(size);
    pc.pc->ReadBlock(kFirstImage, copy);
    if (copy != contents) state.SkipWithError("the copy differs from the chip");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_FlatRouteReadBlock)->Apply(BlockSizes);

void BM_FlatRouteCompareBlock(benchmark::State& state) {
    const uint32_t size = uint32_t(state.range(0)) * kKb;
    const std::vector<uint8_t> contents = ImageWithoutErasedBytes(size, 4);
    BenchMachine pc(Board::WithoutPci, BlockChip(state.range(0)), contents);
    if (!pc.Place()) return state.SkipWithError("chip not detected");
    FlashBus& bus = pc.Bus();
    pc.Put(kFirstImage, contents);
    bool equal = true;
    // Equal contents: the compare has to look at every byte.
    for (auto _ : state) equal = bus.CompareBlock(ChipOffset(0), kFirstImage, size) && equal;
    if (!equal) state.SkipWithError("the chip and its copy differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_FlatRouteCompareBlock)->Apply(BlockSizes);

// Page-aligned host memory holding bytes, as the emulated PC's RAM is: heap
// blocks of a few pages lie a few bytes apart modulo the page size, which
// slows some processors' string moves and would make a poor yardstick.
struct PageAlignedBytes {
    explicit PageAlignedBytes(const std::vector<uint8_t>& bytes)
        : data(static_cast<uint8_t*>(std::aligned_alloc(4096, bytes.size()))) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    ~PageAlignedBytes() { std::free(data); }
    PageAlignedBytes(const PageAlignedBytes&) = delete;
    PageAlignedBytes& operator=(const PageAlignedBytes&) = delete;
    uint8_t* data;
};

void BM_HostMemcpy(benchmark::State& state) {
    const size_t size = size_t(state.range(0)) * kKb;
    const std::vector<uint8_t> bytes = ImageWithoutErasedBytes(size, 2);
    PageAlignedBytes from(bytes), into(bytes);
    for (auto _ : state) {
        std::memcpy(into.data, from.data, size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_HostMemcpy)->Apply(BlockSizes);

void BM_HostMemcmp(benchmark::State& state) {
    const size_t size = size_t(state.range(0)) * kKb;
    const std::vector<uint8_t> bytes = ImageWithoutErasedBytes(size, 3);
    PageAlignedBytes first(bytes), second(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(first.data, second.data, size));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_HostMemcmp)->Apply(BlockSizes);

}  // namespace
}  // namespace romsmith::bench
