// STMicroelectronics parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // M28F512/12V
    {0x2002, 64, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // M28F101/12V
    {0x2007, 128, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // M50FLW040A/3V (LPC/FWH); record: M50FLW040A, UNTESTED
    {0x2008, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M29F010B/5V
    {0x2020, 128, JedecByteProgram, 0x30, Blocks({8, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W010B/3V; record: M29W010B, UNTESTED
    {0x2023, 128, JedecByteProgram, 0x30, Blocks({8, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29F512B/5V
    {0x2024, 64, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 1'000'000}, None, 128, Datasheet},
    // M50LPW040/3V (LPC)
    {0x2026, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Datasheet},
    // M29W512B/3V; record: M29W512B, OK_PREW
    {0x2027, 64, JedecByteProgram, 0, {}, 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 1'000'000}, None, 128, Record},
    // M50FLW040B/3V (LPC/FWH); record: M50FLW040B, UNTESTED
    {0x2028, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M50FW002/3V (FWH); record: M50FW002, OK_PR
    {0x2029, 256, IntelCommandUser, 0x20, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, PerEraseBlock, 128, Record},
    // M50FW040/3V (FWH); record: M50FW040, OK_PR
    {0x202C, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M50FW080/3V (FWH); record: M50FW080, OK_PR
    {0x202D, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M50FW016/3V (FWH); record: M50FW016, UNTESTED
    {0x202E, 2048, IntelCommandUser, 0x20, Blocks({32, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M50LPW080/3V (LPC); record: M50LPW080, UNTESTED
    {0x202F, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64Kb, 128, Record},
    // M50LPW002/3V (LPC)
    {0x2031, 256, IntelCommandUser, 0x20, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, PerEraseBlock, 128, Datasheet},
    // M29F002(B)B/5V; record: M29F002B, UNTESTED
    {0x2034, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A11, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29W160BB/DB/3V
    {0x2049, 2048, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F160BB/5V
    {0x204B, 2048, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W200BT/3V
    {0x2051, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W200BB/3V
    {0x2057, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F800AB/5V
    {0x2058, 1024, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W800(A)B/3V
    {0x205B, 1024, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M50FLW080A/3V (LPC/FWH); record: M50FLW080A, OK_PR
    {0x2080, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, M50Flw080a, 128, Record},
    // M50FLW080B/3V (LPC/FWH); record: M50FLW080B, UNTESTED
    {0x2081, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, M50Flw080b, 128, Record},
    // M28F256/12V
    {0x20A8, 32, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // M29F016B/5V
    {0x20AD, 2048, JedecByteProgram, 0x30, Blocks({32, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F002(B)(N)T/5V; record: M29F002T/NT, OK_PREW
    {0x20B0, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A11, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29W022BB/3V
    {0x20C3, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W022BT/3V
    {0x20C4, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F160BT/5V
    {0x20CC, 2048, JedecByteProgram, 0x30, Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F100(B)T/5V
    {0x20D0, 128, JedecByteProgram, 0x30, Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F100(B)B/5V
    {0x20D1, 128, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W008(A)T/3V
    {0x20D2, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F200(B)T/5V
    {0x20D3, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F200(B)B/5V
    {0x20D4, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F400(B)T/5V; record: M29F400BT, UNTESTED
    {0x20D5, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29F400(B)B/5V; record: M29F400BB, UNTESTED
    {0x20D6, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29W800(A)T/3V
    {0x20D7, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W008(A)B/3V
    {0x20DC, 1024, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F040(B)/5V; record: M29F040B, UNTESTED
    {0x20E2, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29W040(B)/3V; record: M29W040B, UNTESTED
    {0x20E3, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // M29W004(B)T/3V
    {0x20EA, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W004(B)B/3V
    {0x20EB, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F800AT/5V
    {0x20EC, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W400(B)T/3V
    {0x20EE, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29W400(B)B/3V
    {0x20EF, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M29F080A/5V
    {0x20F1, 1024, JedecByteProgram, 0x30, Blocks({16, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // M28F201/12V
    {0x20F4, 256, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // M28W201/12V
    {0x20F5, 256, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
};

}  // namespace

// The span points straight into the constexpr table, which has static storage, so the result stays
// valid for the whole run and nothing is allocated, copied or owned by the caller. The table has
// internal linkage, so this function is the way to it from other source files. Rows stand in
// ascending ID order with no ID twice; keep that when adding one. Where erase units are listed,
// they add up to the KB column: ID 0x2029 has 3 x 64 + 32 + 2 x 8 + 16 = 256. Rows without unit
// erase carry command 0 and an empty list.
std::span<const EmulatedChip> StMicroEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
