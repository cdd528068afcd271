// Cost of the flash models under the program's heaviest traffic: every byte
// of a 2 MB JEDEC chip programmed with its unlock cycles and data polling,
// and whole-chip block reads in array mode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dos_runtime/virtual_clock.h"
#include "machine/flash/chip_catalogue.h"

namespace {

using romsmith::machine::MakeFlashModel;
using romsmith::dos_runtime::VirtualClock;

constexpr uint16_t kAm29F016 = 0x01AD;  // 2 MB, 32 x 64 KB
constexpr uint32_t kSize = 0x200000;

void BM_ProgramWhole2MbJedecChip(benchmark::State& state) {
    for (auto _ : state) {
        VirtualClock clock;
        auto chip = MakeFlashModel(kAm29F016, {}, {}, clock);
        for (uint32_t o = 0; o < kSize; ++o) {
            const uint8_t b = uint8_t(o ^ (o >> 8));
            chip->Write(0x5555, 0xAA);
            chip->Write(0x2AAA, 0x55);
            chip->Write(0x5555, 0xA0);
            chip->Write(o, b);
            while (((chip->Read(o) ^ b) & 0x80) != 0) clock.AdvanceMicroseconds(10);
        }
        benchmark::DoNotOptimize(chip->Contents().data());
    }
    state.SetItemsProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_ProgramWhole2MbJedecChip)->Unit(benchmark::kMillisecond);

void BM_ReadWhole2MbChip(benchmark::State& state) {
    VirtualClock clock;
    auto chip = MakeFlashModel(kAm29F016, std::vector<uint8_t>(kSize, 0x5A), {}, clock);
    std::vector<uint8_t> into(kSize);
    for (auto _ : state) {
        chip->ReadBlock(0, into);
        benchmark::DoNotOptimize(into.data());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_ReadWhole2MbChip);

}  // namespace
