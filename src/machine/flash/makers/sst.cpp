// SST parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // 28EE010/011/5V
    {0xBF01, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Datasheet},
    // 28x040(A) series (5V/3V/2.7V); record: SST28SF040A, UNTESTED
    {0xBF04, 512, Sst28SingleCycle, 0x20, Blocks({4096, 128}), 0, 0, true, A0_A14, ThreeCycle, {20, 2000, 0, 20'000}, None, 128, Record},
    // 29EE010/5V; record: SST29EE010, OK_PR
    {0xBF07, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // 29x010 series (3V/2.7V); record: SST29LE010, UNTESTED
    {0xBF08, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // 29EE020/5V; record: SST29EE020A, OK_PRE
    {0xBF10, 256, JedecPageWrite, 0, Blocks({2048, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // 29x020 series (3V/2.7V); record: SST29LE020, OK_PRE
    {0xBF12, 256, JedecPageWrite, 0, Blocks({2048, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // 29SF040/5V
    {0xBF13, 512, JedecSectorProgram, 0x20, Blocks({4096, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29VF040/2.7V
    {0xBF14, 512, JedecSectorProgram, 0x20, Blocks({4096, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 49LF003A/3.3V (Firmware Hub); record: SST49LF003A/B, OK_PREW
    {0xBF1B, 384, JedecByteProgram, 0x30, Blocks({96, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, Per64KbTwoBits, 128, Record},
    // 49LF030(A)/3V (LPC)
    {0xBF1C, 384, JedecByteProgram, 0x30, Blocks({96, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Datasheet},
    // 29SF512/5V
    {0xBF20, 64, JedecSectorProgram, 0x20, Blocks({512, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29VF512/2.7V
    {0xBF21, 64, JedecSectorProgram, 0x20, Blocks({512, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29SF010/5V
    {0xBF22, 128, JedecSectorProgram, 0x20, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29VF010/2.7V
    {0xBF23, 128, JedecSectorProgram, 0x20, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29SF020/5V
    {0xBF24, 256, JedecSectorProgram, 0x20, Blocks({2048, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29VF020/2.7V
    {0xBF25, 256, JedecSectorProgram, 0x20, Blocks({2048, 128}), 0, 0, true, A0_A14, SixCycleToo, {15, 18'000, 0, 100'000}, None, 128, Datasheet},
    // 29x512 series (3V/2.7V)
    {0xBF3D, 64, JedecPageWrite, 0, Blocks({512, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Datasheet},
    // 25LF020A/3V (SPI)
    {0xBF43, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Datasheet},
    // 25LF040A/3V (SPI)
    {0xBF44, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Datasheet},
    // 49LF040B/3V (LPC); record: SST49LF040B, OK_PREW
    {0xBF50, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 49LF040/3V (LPC); record: SST49LF040, OK_PREW
    {0xBF51, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 49LF020A/3V (LPC); record: SST49LF020A, OK_PRE
    {0xBF52, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0x50, 16 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 49LF002(A)/3.3V (Firmware Hub); record: SST49LF002A/B, OK_PREW
    {0xBF57, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0x50, 16 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, TopBootHub, 128, Record},
    // 49LF004/3.3V (Firmware Hub)
    {0xBF58, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Datasheet},
    // 49LF008/3.3V (Firmware Hub); record: SST49LF008C, UNTESTED
    {0xBF59, 1024, IntelCommandUser, 0x20, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 100'000}, None, 128, Record},
    // 49LF008A/3.3V (Firmware Hub); record: SST49LF008A, OK_PREW
    {0xBF5A, 1024, JedecByteProgram, 0x30, Blocks({256, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, Per64KbTwoBits, 128, Record},
    // 49LF080(A)/3V (LPC); record: SST49LF080A, OK_PREW
    {0xBF5B, 1024, JedecByteProgram, 0x30, Blocks({256, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 29EE512/5V
    {0xBF5D, 64, JedecPageWrite, 0, Blocks({512, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Datasheet},
    // 49LF004A/B/3.3V (Firmware Hub); record: SST49LF004A/B, OK_PREW
    {0xBF60, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, Per64KbTwoBits, 128, Record},
    // 49LF020/3V (LPC); record: SST49LF020, OK_PREW
    {0xBF61, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0x50, 16 * kKb, false, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 39SF512/5V; record: SST39SF512, OK_PREW
    {0xBFB4, 64, JedecByteProgram, 0x30, Blocks({16, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39SF010(A)/5V; record: SST39SF010A, OK_PREW
    {0xBFB5, 128, JedecByteProgram, 0x30, Blocks({32, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39SF020(A)/5V; record: SST39SF020A, OK_PREW
    {0xBFB6, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39SF040/5V; record: SST39SF040, OK_PREW
    {0xBFB7, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39xF512 series (3V/2.7V); record: SST39VF512, OK_PREW
    {0xBFD4, 64, JedecByteProgram, 0x30, Blocks({16, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39xF010 series (3V/2.7V); record: SST39VF010, OK_PREW
    {0xBFD5, 128, JedecByteProgram, 0x30, Blocks({32, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39xF020 series (3V/2.7V); record: SST39VF020, OK_PREW
    {0xBFD6, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39xF040 series (3V/2.7V); record: SST39VF040, OK_PREW
    {0xBFD7, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Record},
    // 39xF080 series (3V/2.7V); record: SST39VF080, UNTESTED
    {0xBFD8, 1024, JedecByteProgram, 0x30, Blocks({256, 4 * kKb}), 0x50, 64 * kKb, true, A0_A14, SixCycleToo, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // 39xF016 series (3V/2.7V)
    {0xBFD9, 2048, JedecByteProgram, 0x30, Blocks({512, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {15, 25'000, 0, 100'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> SstEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
