// Macronix parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // MX28F1000/12V
    {0xC211, 128, MacronixSingleCycle, 0x20, Blocks({8, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {20, 400'000, 0, 0}, None, 128, Datasheet},
    // MX29F001T/5V; record: MX29F001T, OK_PREW
    {0xC218, 128, JedecByteProgram, 0x30, Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29F001B/5V; record: MX29F001B, UNTESTED
    {0xC219, 128, JedecByteProgram, 0x30, Blocks({1, 8 * kKb}, {2, 4 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX28F1000P/12V
    {0xC21A, 128, MacronixSingleCycle, 0x20, Blocks({7, 16 * kKb}, {4, 4 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {20, 400'000, 0, 0}, None, 128, Datasheet},
    // MX29F400T/5V
    {0xC223, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX28F2000P/12V
    {0xC22A, 256, MacronixSingleCycle, 0x20, Blocks({4, 4 * kKb}, {14, 16 * kKb}, {4, 4 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {20, 400'000, 0, 0}, None, 128, Datasheet},
    // MX28F002T/12V
    {0xC22D, 256, IntelCommandUser, 0x20, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // MX28F002B/12V
    {0xC22E, 256, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // MX29F002(N)B/5V; record: MX29F002(N)B, UNTESTED
    {0xC234, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29F022T/5V; record: MX29F022(N)T, OK_PREW
    {0xC236, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29F022B/5V; record: MX29F022(N)B, UNTESTED
    {0xC237, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29LV081/3V
    {0xC238, 1024, JedecByteProgram, 0x30, Blocks({16, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX28F2000T/12V
    {0xC23C, 256, MacronixSingleCycle, 0x20, Blocks({14, 16 * kKb}, {8, 4 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {20, 400'000, 0, 0}, None, 128, Datasheet},
    // MX29LV008T/3V
    {0xC23E, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F004T/5V
    {0xC245, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F004B/5V
    {0xC246, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV160B/3V
    {0xC249, 2048, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV040/3V; record: MX29LV040, UNTESTED
    {0xC24F, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29F200T/5V
    {0xC251, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F200B/5V
    {0xC257, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F800B/5V
    {0xC258, 1024, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV800B/3V
    {0xC25B, 1024, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F1615/5V
    {0xC26B, 2048, MacronixPageWrite, 0x30, {}, 0, 0, true, A0_A14, ThreeCycle, {2000, 700'000, 0, 5'000'000}, None, 128, Datasheet},
    // MX29F040/5V; record: MX29F040, UNTESTED
    {0xC2A4, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29F400B/5V
    {0xC2AB, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F016/5V
    {0xC2AD, 2048, JedecByteProgram, 0x30, Blocks({32, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F002(N)T/5V; record: MX29F002(N)T, OK_PREW
    {0xC2B0, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MX29LV004T/3V
    {0xC2B5, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV004B/3V
    {0xC2B6, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV400T/3V
    {0xC2B9, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV400B/3V
    {0xC2BA, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV160T/3V
    {0xC2C4, 2048, JedecByteProgram, 0x30, Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F080/5V
    {0xC2D5, 1024, JedecByteProgram, 0x30, Blocks({16, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F800T/5V
    {0xC2D6, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F100T/5V
    {0xC2D9, 128, JedecByteProgram, 0x30, Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29LV800T/3V
    {0xC2DA, 1024, JedecByteProgram, 0x30, Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29F100B/5V
    {0xC2DF, 128, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MX29L1611G/11V
    {0xC2F6, 2048, MacronixPageWrite, 0x30, Blocks({32, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {2000, 700'000, 0, 5'000'000}, None, 128, Datasheet},
    // MX29L1611/3.3V
    {0xC2F8, 2048, MacronixPageWrite, 0x30, Blocks({32, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {2000, 700'000, 0, 5'000'000}, None, 128, Datasheet},
    // MX29L3211/3.3V
    {0xC2F9, 4096, MacronixPageWrite, 0x30, Blocks({32, 128 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {2000, 700'000, 0, 5'000'000}, None, 128, Datasheet},
    // MX29F1610A/5V
    {0xC2FA, 2048, MacronixPageWrite, 0x30, Blocks({16, 128 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {2000, 700'000, 0, 5'000'000}, None, 128, Datasheet},
};

}  // namespace

// The span views the constexpr table above without copying it, and its length comes from the array
// type, so a new row needs no count changed here. The table has static storage, so the view stays
// valid for the whole run, and its elements are read-only. A row that lists erase units must have
// them add up to its KB figure: MX29F001T gives 64 + 32 + 2 * 8 + 2 * 4 + 8 = 128. MX29F1615 lists
// none. Rows with chip erase set to false carry a zero chip erase time, and the IDs are unique and
// rise down the table.
std::span<const EmulatedChip> MacronixEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
