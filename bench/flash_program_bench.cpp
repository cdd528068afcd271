// The flash engine on the emulated PC: single bus cycles through the flat
// route (every algorithm is built from them), and a whole 2 MB JEDEC chip
// erased block by block and programmed chunk by chunk through the program's
// own routines, as a full flash of the largest common mainboard chip does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "flash/chip_routines.h"
#include "flash/detection.h"
#include "flash/flash_engine.h"
#include "flash/makers/makers.h"
#include "machine/emulated_pc.h"
#include "machine/flash_mapping.h"
#include "platform/hardware_access.h"

namespace romsmith {
namespace {

constexpr uint16_t kAm29F016 = 0x01AD;  // 2 MB, 32 x 64 KB, JEDEC sector erase and byte program
constexpr uint32_t kChipSize = 0x200000;
constexpr PhysAddr kImage{0x00400000};

struct Bench {
    explicit Bench(uint16_t id) {
        machine::Profile profile;
        profile.dos.a20 = machine::A20State::On;
        profile.flash.id = id;
        pc = std::move(machine::EmulatedPc::Create(profile).machine);
        machine::MapFlashChip(*pc);
        pc->LoadFlatDataSegment(true);
        hardware.emplace(*pc);
        hardware->CalibrateDelay();
        RegisterAllMakers(registry);
        engine.emplace(*hardware, registry);
        ForceChip(*engine, uint8_t(id >> 8), uint8_t(id));
    }
    std::unique_ptr<machine::EmulatedPc> pc;
    std::optional<HardwareAccess> hardware;
    MakerRegistry registry;
    std::optional<FlashEngine> engine;
};

void BM_FlatRouteReadByte(benchmark::State& state) {
    Bench bench(kAm29F016);
    FlashBus& bus = bench.engine->Bus;
    uint32_t offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.ReadByte(ChipOffset(offset)));
        offset = (offset + 1) & (kChipSize - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FlatRouteReadByte);

void BM_FlatRouteWriteByte(benchmark::State& state) {
    Bench bench(kAm29F016);
    FlashBus& bus = bench.engine->Bus;
    uint32_t offset = 0;
    for (auto _ : state) {
        // The reset command: a write cycle that leaves the chip reading its array.
        bus.WriteByte(ChipOffset(offset), 0xF0);
        offset = (offset + 1) & (kChipSize - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FlatRouteWriteByte);

void BM_EngineWritesWhole2MbJedecChip(benchmark::State& state) {
    std::vector<uint8_t> image(kChipSize);
    uint32_t x = 1;
    for (uint8_t& b : image) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench(kAm29F016);
        bench.pc->WriteBlock(kImage, image);
        FlashEngine& engine = *bench.engine;
        const uint32_t block = 0x10000;
        state.ResumeTiming();
        for (uint32_t start = 0; start < kChipSize; start += block) {
            RunEraseBlock(engine, ChipOffset(start));
            for (uint32_t p = 0; p < block; p += engine.Chip.ChunkSize) {
                RunProgramChunk(engine, ChipOffset(start + p), kImage + (start + p));
            }
        }
        state.PauseTiming();
        if (!engine.Bus.CompareBlock(ChipOffset(0), kImage, kChipSize)) {
            state.SkipWithError("the chip does not hold the image");
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChipSize);
}
BENCHMARK(BM_EngineWritesWhole2MbJedecChip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace romsmith
