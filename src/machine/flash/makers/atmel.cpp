// Atmel parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // AT49x512 series (5V/3V/2.7V); record: AT49BV512, OK_PREW
    {0x1F03, 64, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 100'000, 0, 1'000'000}, None, 128, Record},
    // AT49x001(A)(N)T series (5V/3V/2.7V)
    {0x1F04, 128, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT49x001(A)(N) series (5V/3V/2.7V)
    {0x1F05, 128, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT49x002(A)(N) series (5V/3V/2.7V); record: AT49F002(N), UNTESTED
    {0x1F07, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x002(A)(N)T series (5V/3V/2.7V); record: AT49F002(N)T, OK_PR
    {0x1F08, 256, JedecByteProgram, 0x30, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x020 series (5V/3V/2.7V); record: AT49F020, OK_PRE
    {0x1F0B, 256, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x040(A) series (5V/3V/2.7V); record: AT49F040, UNTESTED
    {0x1F13, 512, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x010 series (5V/3V/2.7V); record: AT49(H)F010, OK_PREW
    {0x1F17, 128, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x008AT series (5V/2.7V)
    {0x1F21, 1024, JedecByteProgram, 0x30, Blocks({1, 992 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 2'000'000}, None, 128, Datasheet},
    // AT49x008(A) series (5V/2.7V)
    {0x1F22, 1024, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT49x080 series (5V/3V/2.7V); record: AT49F080, UNTESTED
    {0x1F23, 1024, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT49x080T series (5V/3V/2.7V); record: AT49F080T, UNTESTED
    {0x1F27, 1024, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Record},
    // AT29xV010(A) series (3V/2.7V)
    {0x1F35, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 128, Datasheet},
    // AT29LV512/3V
    {0x1F3D, 64, JedecPageWrite, 0, Blocks({512, 128}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 128, Datasheet},
    // AT49x8011T series (5V/3V/2.7V)
    {0x1F4A, 1024, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT29C512/5V; record: AT29C512, OK_PREW
    {0x1F5D, 64, JedecPageWrite, 0, Blocks({512, 128}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 128, Record},
    // AT49x2048(A) series (5V/3V/2.7V)
    {0x1F82, 256, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT49x4096(A) series (5V/3V/2.7V)
    {0x1F92, 512, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT29C040A/5V; record: AT29C040A, UNTESTED
    {0x1FA4, 512, JedecPageWrite, 0, Blocks({2048, 256}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 256, Record},
    // AT29xV020 series (3V/2.7V)
    {0x1FBA, 256, JedecPageWrite, 0, Blocks({1024, 256}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 256, Datasheet},
    // AT29LV256/3V
    {0x1FBC, 32, JedecPageWrite, 0, Blocks({512, 64}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 64, Datasheet},
    // AT49x160/161(4) series (5V/3V)
    {0x1FC0, 2048, JedecByteProgram, 0x30, Blocks({8, 8 * kKb}, {31, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // AT49x160/161(4)T series (5V/3V)
    {0x1FC2, 2048, JedecByteProgram, 0x30, Blocks({31, 64 * kKb}, {8, 8 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // AT29xV040A series (3V/2.7V)
    {0x1FC4, 512, JedecPageWrite, 0, Blocks({2048, 256}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 256, Datasheet},
    // AT49BV320/321/3V
    {0x1FC8, 4096, JedecByteProgram, 0x30, Blocks({8, 8 * kKb}, {63, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // AT49BV320T/321T/3V
    {0x1FC9, 4096, JedecByteProgram, 0x30, Blocks({63, 64 * kKb}, {8, 8 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {30, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // AT49x8011 series (5V/3V/2.7V)
    {0x1FCB, 1024, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {30, 200'000, 0, 1'000'000}, None, 128, Datasheet},
    // AT29C010(A)/5V; record: AT29C010A, OK_PREW
    {0x1FD5, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 128, Record},
    // AT29C020(A)/5V; record: AT29C020, OK_PREW
    {0x1FDA, 256, JedecPageWrite, 0, Blocks({1024, 256}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 256, Record},
    // AT29C256/5V or AT29C257/5V
    {0x1FDC, 32, JedecPageWrite, 0, Blocks({512, 64}), 0, 0, true, A0_A14, ThreeCycle, {7000, 0, 0, 50'000}, None, 64, Datasheet},
    // AT49LW080/3.3V (Firmware Hub)
    {0x1FE1, 1024, IntelCommandUser, 0x20, Blocks({16, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64KbTwoBits, 128, Datasheet},
    // AT49LH002/3.3V (LPC/FWH); record: AT49LH002, UNTESTED
    {0x1FE9, 256, IntelCommandUser, 0x20, Blocks({4, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, TwoPlanesPerLockBlock, 128, Record, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb})},
    // AT49LH00B4/3.3V (LPC/FWH); record: AT49LH00B4, UNTESTED
    {0x1FED, 512, IntelCommandUser, 0x20, Blocks({8, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, TwoPlanesPerLockBlock, 128, Record, Blocks({2, 8 * kKb}, {1, 16 * kKb}, {1, 32 * kKb}, {7, 64 * kKb})},
    // AT49LH004/3.3V (LPC/FWH); record: AT49LH004, UNTESTED
    {0x1FEE, 512, IntelCommandUser, 0x20, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, Per64KbAndPerEraseBlock, 128, Record},
};

}  // namespace

std::span<const EmulatedChip> AtmelEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
