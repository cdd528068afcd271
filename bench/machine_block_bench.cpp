// Block operations of the emulated PC on host-backed extended memory, as
// the program copies and verifies whole chip images: these must run at
// memory speed, not byte by byte.
#include <benchmark/benchmark.h>

#include "machine/emulated_pc.h"

namespace romsmith::machine {
namespace {

constexpr uint32_t kBlock = 16u << 20;
constexpr PhysAddr kFirst(0x01000000);
constexpr PhysAddr kSecond(0x02000000);

std::unique_ptr<EmulatedPc> MachineWithRoom() {
    Profile profile;
    profile.dos.xms = false;
    profile.dos.extended_kb = 64 * 1024;
    auto pc = EmulatedPc::Create(profile).value();
    pc->Out8(Port(0x92), 0x02);
    pc->LoadFlatDataSegment(true);
    pc->Fill(kFirst, kBlock, 0x5A);
    pc->Fill(kSecond, kBlock, 0x5A);
    return pc;
}

void Copy16Mb(benchmark::State& state) {
    auto pc = MachineWithRoom();
    Machine& machine = *pc;
    for (auto _ : state) machine.Copy(kFirst, kSecond, kBlock);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}
BENCHMARK(Copy16Mb);

void Compare16Mb(benchmark::State& state) {
    auto pc = MachineWithRoom();
    Machine& machine = *pc;
    for (auto _ : state) benchmark::DoNotOptimize(machine.Compare(kFirst, kSecond, kBlock));
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}
BENCHMARK(Compare16Mb);

}  // namespace
}  // namespace romsmith::machine
