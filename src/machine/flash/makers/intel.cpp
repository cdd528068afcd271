// Intel parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // 28F320J5/5V
    {0x8914, 4096, IntelCommandUser, 0x20, Blocks({32, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F640J5/5V
    {0x8915, 8192, IntelCommandUser, 0x20, Blocks({64, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F320J3A/3V
    {0x8916, 4096, IntelCommandUser, 0x20, Blocks({32, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F640J3A/3V
    {0x8917, 8192, IntelCommandUser, 0x20, Blocks({64, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F128J3A/3V
    {0x8918, 16384, IntelCommandUser, 0x20, Blocks({128, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F004-T series (12V/5V); record: 28F004B5/BE/BV/BX-T, UNTESTED
    {0x8978, 512, IntelCommandUser, 0x20, Blocks({3, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F004-B series (12V/5V); record: 28F004B5/BE/BV/BX-B, UNTESTED
    {0x8979, 512, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {3, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F002-T series (12V/5V); record: 28F002BC/BL/BV/BX-T, OK_PRE
    {0x897C, 256, IntelCommandUser, 0x20, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F002-B series (12V/5V)
    {0x897D, 256, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F001BX/BN-T/12V; record: 28F001BN/BX-T, OK_PREW
    {0x8994, 128, IntelCommandUser, 0x20, Blocks({1, 112 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F001BX/BN-B/12V; record: 28F001BN/BX-B, UNTESTED
    {0x8995, 128, IntelCommandUser, 0x20, Blocks({1, 8 * kKb}, {2, 4 * kKb}, {1, 112 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F008-T series (5V/3V/2.7V)
    {0x8998, 1024, IntelCommandUser, 0x20, Blocks({7, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 256, Datasheet},
    // 28F008-B series (5V/3V/2.7V)
    {0x8999, 1024, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {7, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 256, Datasheet},
    // 28F016S5/SA (5V/3.3V)
    {0x89A0, 2048, IntelCommandUser, 0x20, Blocks({32, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F008SA/12V
    {0x89A2, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F008Sx series (5V/3.3V/2.7V)
    {0x89A6, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F004Sx series (5V/3.3V/2.7V); record: 28F008S3/S5/SC, UNTESTED
    {0x89A7, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
    // 28F016Sx series (5V/3.3V/2.7V)
    {0x89AA, 2048, IntelCommandUser, 0x20, Blocks({32, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 82802AC/3.3V (Firmware Hub); record: 82802AC, OK_PR
    {0x89AC, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // 82802AB/3.3V (Firmware Hub); record: AT82802AB, OK_PREW
    {0x89AD, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // 28F010/12V
    {0x89B4, 128, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // 28F512/12V
    {0x89B8, 64, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // 28F256(A)/12V
    {0x89B9, 32, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // 28F020/12V
    {0x89BD, 256, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // 28F016B3-T/3V
    {0x89D0, 2048, IntelCommandUser, 0x20, Blocks({31, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F016B3-B/3V
    {0x89D1, 2048, IntelCommandUser, 0x20, Blocks({8, 8 * kKb}, {31, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F008B3-T/3V
    {0x89D2, 1024, IntelCommandUser, 0x20, Blocks({15, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F008B3-B/3V
    {0x89D3, 1024, IntelCommandUser, 0x20, Blocks({8, 8 * kKb}, {15, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F004B3-T/3V
    {0x89D4, 512, IntelCommandUser, 0x20, Blocks({7, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // 28F004B3-B/3V
    {0x89D5, 512, IntelCommandUser, 0x20, Blocks({8, 8 * kKb}, {7, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> IntelEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
