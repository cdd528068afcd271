/*
 * Holds the chip tables of the makers, and the lookup built on them, against rules and
 * hand-written samples. Some tests walk AllMakers() directly: CheckRow compares the fields of one
 * row with one another, while other tests look at the order of device codes, the maker codes and
 * the identify step over all 256 device codes. The RegisteredMakers fixture goes through a
 * MakerRegistry instead and looks up chosen maker and device pairs. ScopeOf and FactsOf restate,
 * apart from the tables, what a routine erases and what a lock group wraps, so a new enumerator
 * needs its place there too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

// The buffer holds four hex digits and the terminator. Both arguments are bytes, so neither can
// print more than two digits: 89h and B4h give "89B4".
std::string Hex4(uint8_t maker_code, uint8_t device_code) {
    char text[5];
    std::snprintf(text, sizeof text, "%02X%02X", maker_code, device_code);
    return text;
}

// Names the row in a failure message, since the checks run in loops and would otherwise not tell
// which chip failed, as in "C218 MX29F001T/5V".
std::string RowTrace(const MakerUnit& maker, const ChipRow& row) {
    return Hex4(maker.MakerId, row.Code) + " " + std::string(row.ChipName);
}

// What an erase routine erases: a block of the layout or the whole chip.
enum class EraseScope { Nothing, Block, WholeChip };

// The switch has no default label, so a compiler that warns about unhandled enumerators points
// here when EraseRoutine grows. CheckRow compares the result with the row's organisation, so a
// routine filed under the wrong scope fails for the rows that use it.
EraseScope ScopeOf(EraseRoutine routine) {
    switch (routine) {
        case EraseRoutine::None:
            return EraseScope::Nothing;
        case EraseRoutine::JedecSectorErase:
        case EraseRoutine::IntelBlockErase:
        case EraseRoutine::IntelBlockErase21:
        case EraseRoutine::SharpErase:
        case EraseRoutine::WinbondBlockErase:
        case EraseRoutine::MacronixBlockErase:
        case EraseRoutine::MacronixSectorErase:
            return EraseScope::Block;
        case EraseRoutine::JedecChipErase:
        case EraseRoutine::PulseErase12V:
        case EraseRoutine::EmbeddedChipErase:
        case EraseRoutine::MacronixChipErase:
        case EraseRoutine::AtmelChipErase:
            return EraseScope::WholeChip;
    }
    // Reached only by a value without a case. Nothing then makes CheckRow fail for a sectored or
    // whole-chip row.
    return EraseScope::Nothing;
}

// The routines each lock group wraps, and the chip size its absolute register
// addresses were laid out for (0: registers follow the chip's own size).
struct LockGroupFacts {
    EraseRoutine inner_erase;
    ProgramRoutine inner_program;
    uint16_t fixed_size_kb;
};

// A row names the inner routines and the lock group separately, and this gives the pair that must
// stand beside each group. StM50Fw002 gives IntelBlockErase, IntelByteProgram and 256, so a row
// with that group and 512 KB fails in CheckRow.
LockGroupFacts FactsOf(LockGroup group) {
    constexpr auto kIntel = EraseRoutine::IntelBlockErase;
    constexpr auto kIntelProgram = ProgramRoutine::IntelByteProgram;
    switch (group) {
        case LockGroup::None:
            return {EraseRoutine::None, ProgramRoutine::None, 0};
        case LockGroup::IntelFwhBlocks:
        case LockGroup::StM50Flw080A:
        case LockGroup::StM50Flw080B:
        case LockGroup::AtmelAt49Lw080:
            return {kIntel, kIntelProgram, 0};
        case LockGroup::StM50Fw002:
            return {kIntel, kIntelProgram, 256};
        case LockGroup::JedecFwhBlocks:
            return {EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram, 0};
        case LockGroup::JedecFwh002:
            return {EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram, 256};
        case LockGroup::WinbondW39V040Fa:
            return {EraseRoutine::WinbondBlockErase, ProgramRoutine::JedecByteProgram, 0};
        // The AT49LH groups share the program routine of the other Intel-style groups but not
        // their erase, so kIntel must not be used for them.
        case LockGroup::AtmelAt49Lh002:
            return {EraseRoutine::IntelBlockErase21, kIntelProgram, 256};
        case LockGroup::AtmelAt49Lh004:
        case LockGroup::AtmelAt49Lh00B4:
            return {EraseRoutine::IntelBlockErase21, kIntelProgram, 512};
    }
    return {EraseRoutine::None, ProgramRoutine::None, 0};
}

// Checks that one row agrees with itself. The organisation held in Kind decides which fields must
// be filled: a sectored chip needs a layout and a block erase, a whole-chip one an empty layout
// and a whole-chip erase, a page or sector writer an empty layout and no erase. The EXPECT checks
// do not stop at a failure, so one run shows all the mismatches of a row.
void CheckRow(const ChipRow& row) {
    // Only Kind and SizeKb are filled in, to borrow the decoding in Organisation(),
    // ZeroBeforeErase() and SizeBytes(). Other values must be read from the row, because this
    // record holds just defaults for them.
    FlashChip chip;
    chip.Kind = row.Kind;
    chip.SizeKb = row.SizeKb;

    EXPECT_FALSE(row.ChipName.empty());
    // Arrays come in powers of two; the 1.5- and 3-Mbit parts in three of them.
    const unsigned size_kb = row.SizeKb;
    // 256 has a single bit set and passes at once; 192 is 3 x 64 and passes by the second half;
    // 320 fails, as 320 % 3 is 2. Zero fails too, having no bit set. The operand must be unsigned,
    // because std::has_single_bit takes no signed type and a narrower field divided by 3 would
    // become an int.
    EXPECT_TRUE(std::has_single_bit(size_kb) || (size_kb % 3 == 0 && std::has_single_bit(size_kb / 3)))
        << size_kb << " KB";
    EXPECT_GT(row.ChunkSize, 0);
    // 256 is the largest chunk a row may have; ChunkSizesBeyondTheUsual128 lists chips that reach
    // it.
    EXPECT_LE(row.ChunkSize, 256);
    EXPECT_EQ(row.Kind & ~(kOrganisationMask | kZeroBeforeErase), 0) << "unknown Kind bits";
    EXPECT_NE(row.Routines.ProgramChunk, ProgramRoutine::None);
    // Writing the cells to zero beforehand prepares the entire array, so it belongs only with an
    // erase that takes the entire array.
    if (chip.ZeroBeforeErase()) {
        EXPECT_EQ(chip.Organisation(), ChipOrganisation::WholeChip);
    }

    const EraseScope scope = ScopeOf(row.Routines.EraseBlock);
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            // The groups must add up to the chip exactly. For the M29W022BT they are 3 x 64, 32, 2
            // x 8 and 16 KB, together 256 KB.
            EXPECT_EQ(LayoutBytes(row.Layout), chip.SizeBytes()) << "layout does not cover the chip";
            // A BlockCount of 0 ends the layout. From that entry on each one must equal a default
            // entry, so a group placed after a gap fails, and so does an end entry that still
            // carries a block size.
            bool ended = false;
            for (const LayoutEntry& entry : row.Layout) {
                if (entry.BlockCount == 0) ended = true;
                if (ended) {
                    EXPECT_EQ(entry, LayoutEntry{}) << "entry after the end of the layout";
                } else {
                    EXPECT_GT(entry.BlockUnits, 0);
                }
            }
            EXPECT_EQ(scope, EraseScope::Block);
            break;
        }
        case ChipOrganisation::WholeChip:
            // The layout must be empty and not merely ignored, so groups left behind when a row's
            // Kind changes are caught.
            EXPECT_EQ(row.Layout, ChipLayout{});
            EXPECT_EQ(scope, EraseScope::WholeChip);
            break;
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite:
            EXPECT_EQ(row.Layout, ChipLayout{});
            EXPECT_EQ(scope, EraseScope::Nothing) << "page and sector writes erase themselves";
            // A 256 KB chip with 128-byte chunks has 2048 whole pages and remainder 0.
            EXPECT_EQ(chip.SizeBytes() % row.ChunkSize, 0u) << "chip is not whole pages";
            break;
    }

    // Locks are set per block, so the chip must be sectored. A group with registers laid out for
    // one size also ties down the size of the row: JedecFwh002 demands 256 KB, while
    // JedecFwhBlocks gives 0 and skips that check.
    if (row.Routines.LockRegisters != LockGroup::None) {
        const LockGroupFacts facts = FactsOf(row.Routines.LockRegisters);
        EXPECT_EQ(chip.Organisation(), ChipOrganisation::Sectored);
        EXPECT_EQ(row.Routines.EraseBlock, facts.inner_erase);
        EXPECT_EQ(row.Routines.ProgramChunk, facts.inner_program);
        if (facts.fixed_size_kb != 0) {
            EXPECT_EQ(row.SizeKb, facts.fixed_size_kb);
        }
    }
}

TEST(MakerTables, EveryRowDescribesAWritableChip) {
    for (const MakerUnit& maker : AllMakers()) {
        for (const ChipRow& row : maker.Chips()) {
            SCOPED_TRACE(RowTrace(maker, row));
            CheckRow(row);
        }
    }
}

// Strict ascent between neighbours proves both the order and that no code repeats: 20h, 34h, 34h
// fails at its last pair.
TEST(MakerTables, DeviceCodesAscendWithoutRepeatsWithinAMaker) {
    for (const MakerUnit& maker : AllMakers()) {
        const auto rows = maker.Chips();
        // An empty table would pass the loop below without a single comparison.
        ASSERT_FALSE(rows.empty());
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_LT(rows[i - 1].Code, rows[i].Code) << RowTrace(maker, rows[i]);
        }
    }
}

// Compares each pair of makers once, as j starts after i. The maker code is all that separates
// chips with the same device code, which SharedDeviceCodeIsResolvedByTheMakerCode shows for B0h.
TEST(MakerTables, MakerCodesAreDistinct) {
    const auto makers = AllMakers();
    ASSERT_FALSE(makers.empty());
    for (size_t i = 0; i < makers.size(); ++i) {
        for (size_t j = i + 1; j < makers.size(); ++j) {
            EXPECT_NE(makers[i].MakerId, makers[j].MakerId);
        }
    }
}

// A JEDEC manufacturer code carries odd parity in its top bit, so a code with
// one bit mistyped cannot be a maker's, and neither can 00h or FFh, what a
// bus without a chip reads.
TEST(MakerTables, MakerCodesAreJedecManufacturerCodes) {
    for (const MakerUnit& maker : AllMakers()) {
        // 89h has three bits set and passes, while 88h has two and fails. The cast to int makes
        // the stream print a number, since a uint8_t would come out as a character.
        EXPECT_EQ(std::popcount(maker.MakerId) % 2, 1) << std::hex << int(maker.MakerId);
    }
}

// Every device code: the identify routine accepts exactly the table's codes
// and then fills every field from the row, under one maker name.
TEST(MakerTables, IdentifyAcceptsExactlyTheTableCodes) {
    for (const MakerUnit& maker : AllMakers()) {
        const auto rows = maker.Chips();
        std::string_view maker_name;
        // The counter is wider than a byte on purpose: a uint8_t would wrap from FFh to 0 and the
        // loop would not end.
        for (unsigned code = 0; code <= 0xFF; ++code) {
            SCOPED_TRACE(Hex4(maker.MakerId, uint8_t(code)));
            // FindRow supplies the expected answer, null for a code that the table lacks, and
            // Identify has to agree with it.
            const ChipRow* row = FindRow(rows, uint8_t(code));
            FlashChip chip;
            const bool accepted = maker.Identify(uint8_t(code), chip);
            // Fatal, because an accepted code without a row would make the comparisons below read
            // through a null pointer.
            ASSERT_EQ(accepted, row != nullptr);
            if (!accepted) continue;
            // The first accepted code sets the name that the later codes of this maker must
            // repeat.
            if (maker_name.empty()) maker_name = chip.MakerName;
            EXPECT_FALSE(chip.MakerName.empty());
            EXPECT_EQ(chip.MakerName, maker_name);
            EXPECT_EQ(chip.ChipName, row->ChipName);
            EXPECT_EQ(chip.EraseBlock, row->Routines.EraseBlock);
            EXPECT_EQ(chip.ProgramChunk, row->Routines.ProgramChunk);
            EXPECT_EQ(chip.LockRegisters, row->Routines.LockRegisters);
            EXPECT_EQ(chip.Layout, row->Layout);
            EXPECT_EQ(chip.SizeKb, row->SizeKb);
            EXPECT_EQ(chip.ChunkSize, row->ChunkSize);
            EXPECT_EQ(chip.Kind, row->Kind);
        }
    }
}

// One record is used twice: the first chip fills in a lock group and a layout that the second must
// clear. The comparison with a fresh record catches any field left over, and the last two checks
// spell out the cleared values.
TEST(MakerTables, IdentifyOverwritesEveryFieldOfAUsedRecord) {
    FlashChip chip;
    ASSERT_TRUE(IdentifyAtmel(0xE9, chip));  // lock-wrapped, four layout groups
    ASSERT_TRUE(IdentifyIntel(0xB4, chip));  // 12-volt whole chip
    FlashChip fresh;
    ASSERT_TRUE(IdentifyIntel(0xB4, fresh));
    EXPECT_EQ(chip, fresh);
    EXPECT_EQ(chip.LockRegisters, LockGroup::None);
    EXPECT_EQ(chip.Layout, ChipLayout{});
}

// Needs a made-up table, since the makers' own tables hold no repeated code. The two rows differ
// in size as well as name, so the test shows that the data comes from the first row too.
TEST(MakerTables, ACodeListedTwiceIsDecidedByTheFirstRow) {
    using namespace chip_rows;
    constexpr ChipRow rows[] = {
        {0xC4, "first", 256, Blocks({4, Kb(64)}), 128, kSectored, J},
        {0xC4, "second", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    };
    FlashChip chip;
    ASSERT_TRUE(IdentifyFromTable(rows, "Maker", 0xC4, chip));
    EXPECT_EQ(chip.ChipName, "first");
    EXPECT_EQ(chip.SizeKb, 256);
}

// GoogleTest builds a new fixture object for each test, so the registry, its current entry and
// found_ start afresh every time.
class RegisteredMakers : public ::testing::Test {
protected:
    RegisteredMakers() { RegisterAllMakers(registry_); }

    // Splits a number such as C218h into maker C2h and device 18h, the second cast keeping the low
    // byte. The record is returned even when the lookup fails, so a test must check found_ before
    // it relies on the chip.
    FlashChip Find(uint16_t number) {
        FlashChip chip;
        found_ = registry_.FindChip(uint8_t(number >> 8), uint8_t(number), chip);
        return chip;
    }

    MakerRegistry registry_;
    // The result of the latest Find, null if no chip was accepted. Each further call replaces it.
    const MakerEntry* found_ = nullptr;
};

TEST_F(RegisteredMakers, SharedDeviceCodeIsResolvedByTheMakerCode) {
    const struct {
        uint16_t number;
        std::string_view maker;
        std::string_view chip;
    } cases[] = {
        {0x04B0, "Fujitsu", "MBM29F002TC/5V"},
        {0x20B0, "STMicroelectronics", "M29F002(B)(N)T/5V"},
        {0x01B0, "AMD", "Am29F002(N)(B)T/5V"},
        {0x37B0, "AMIC", "A29400T/5V"},
        {0xDAB0, "Winbond", "W49V002(A)/3.3V (LPC)"},
        {0xADB0, "Hyundai", "HY29F002T/5V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const FlashChip chip = Find(c.number);
        ASSERT_NE(found_, nullptr);
        EXPECT_EQ(found_->MakerId, c.number >> 8);
        // The entry returned by a lookup is also kept as the current one; after a failed lookup
        // Current() is null, as the rejection tests below check.
        EXPECT_EQ(registry_.Current(), found_);
        EXPECT_EQ(chip.MakerName, c.maker);
        EXPECT_EQ(chip.ChipName, c.chip);
    }
}

TEST_F(RegisteredMakers, StMicroC4IsTheFirstBranch) {
    const FlashChip chip = Find(0x20C4);
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(chip.ChipName, "M29W022BT/3V");
    using chip_rows::Kb;
    EXPECT_EQ(chip.Layout, chip_rows::Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}));
}

// The chunk size does not follow from the organisation: sectored, page-write and sector-write
// parts all appear with 256, and two page-write parts have 64. 256 does not fit in eight bits, so
// a field narrowed to a byte would fail here.
TEST_F(RegisteredMakers, ChunkSizesBeyondTheUsual128) {
    const struct {
        uint16_t number;
        uint16_t chunk;
        ChipOrganisation organisation;
    } cases[] = {
        {0x8998, 256, ChipOrganisation::Sectored},   // 28F008-T programs 256 bytes per call
        {0x8999, 256, ChipOrganisation::Sectored},
        {0xDA46, 256, ChipOrganisation::PageWrite},
        {0x1FA4, 256, ChipOrganisation::PageWrite},
        {0x1FBA, 256, ChipOrganisation::PageWrite},
        {0x1FC4, 256, ChipOrganisation::PageWrite},
        {0x1FDA, 256, ChipOrganisation::PageWrite},
        {0x1FBC, 64, ChipOrganisation::PageWrite},
        {0x1FDC, 64, ChipOrganisation::PageWrite},
        {0xBF04, 256, ChipOrganisation::SectorWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const FlashChip chip = Find(c.number);
        ASSERT_NE(found_, nullptr);
        EXPECT_EQ(chip.ChunkSize, c.chunk);
        EXPECT_EQ(chip.Organisation(), c.organisation);
    }
}

TEST_F(RegisteredMakers, FiveLayoutGroupsAreAllUsed) {
    const FlashChip chip = Find(0xC218);
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(chip.ChipName, "MX29F001T/5V");
    // 64K, 32K, 2 x 8K, 2 x 4K, 8K in 128-byte units.
    const ChipLayout expected{{{1, 512}, {1, 256}, {2, 64}, {2, 32}, {1, 64}}};
    EXPECT_EQ(chip.Layout, expected);
    // 512 units of 128 bytes are 64 KB, and the groups add up to 64 + 32 + 16 + 8 + 8 = 128 KB.
    EXPECT_EQ(LayoutBytes(chip.Layout), 128u * 1024);
}

TEST_F(RegisteredMakers, SerialSstPartsReportTheSizeOfTheirBlocks) {
    FlashChip chip = Find(0xBF43);
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(chip.ChipName, "25LF020A/3V (SPI)");
    EXPECT_EQ(chip.SizeKb, 256);
    // The second Find replaces both chip and found_, so found_ has to be asserted again.
    chip = Find(0xBF44);
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(chip.ChipName, "25LF040A/3V (SPI)");
    EXPECT_EQ(chip.SizeKb, 512);
    EXPECT_TRUE(chip.LargeChip());
}

// Both chips erase as a whole, which is the 2 in Kind. The 28F010 adds the bit of value 4 for
// zeroing first, which makes 6.
TEST_F(RegisteredMakers, TwelveVoltPartsAreZeroedBeforeTheirErase) {
    const FlashChip pulse = Find(0x89B4);  // 28F010
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(pulse.Kind, 6);
    EXPECT_TRUE(pulse.ZeroBeforeErase());
    EXPECT_EQ(pulse.EraseBlock, EraseRoutine::PulseErase12V);

    const FlashChip embedded = Find(0x01A2);  // Am28F010A erases itself
    ASSERT_NE(found_, nullptr);
    EXPECT_EQ(embedded.Kind, 2);
    EXPECT_FALSE(embedded.ZeroBeforeErase());
    EXPECT_EQ(embedded.EraseBlock, EraseRoutine::EmbeddedChipErase);
}

TEST_F(RegisteredMakers, FirmwareHubPartsNameTheirLockGroup) {
    const struct {
        uint16_t number;
        LockGroup group;
        EraseRoutine erase;
    } cases[] = {
        {0x202C, LockGroup::IntelFwhBlocks, EraseRoutine::IntelBlockErase},  // M50FW040
        {0x2029, LockGroup::StM50Fw002, EraseRoutine::IntelBlockErase},
        {0x2080, LockGroup::StM50Flw080A, EraseRoutine::IntelBlockErase},
        {0x2081, LockGroup::StM50Flw080B, EraseRoutine::IntelBlockErase},
        {0x89AD, LockGroup::IntelFwhBlocks, EraseRoutine::IntelBlockErase},  // 82802AB
        {0x9D6D, LockGroup::JedecFwh002, EraseRoutine::JedecSectorErase},    // Pm49FL002
        {0xBF57, LockGroup::JedecFwh002, EraseRoutine::JedecSectorErase},    // 49LF002(A)
        {0xBF5A, LockGroup::JedecFwhBlocks, EraseRoutine::JedecSectorErase},
        {0xDA34, LockGroup::WinbondW39V040Fa, EraseRoutine::WinbondBlockErase},
        {0x1FE1, LockGroup::AtmelAt49Lw080, EraseRoutine::IntelBlockErase},
        {0x1FEE, LockGroup::AtmelAt49Lh004, EraseRoutine::IntelBlockErase21},
        {0xBF58, LockGroup::None, EraseRoutine::JedecSectorErase},  // 49LF004 has no locks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const FlashChip chip = Find(c.number);
        ASSERT_NE(found_, nullptr);
        EXPECT_EQ(chip.LockRegisters, c.group);
        // Wrapping must follow from the group alone. The last case has the same erase routine as
        // the JEDEC groups but no group, so it must not count as wrapped.
        EXPECT_EQ(chip.LockWrapped(), c.group != LockGroup::None);
        EXPECT_EQ(chip.EraseBlock, c.erase);
    }
}

// For this maker a failed lookup still writes to the record: Kind, chunk size and program routine
// are set while the name stays empty. A caller must therefore judge success by the returned
// pointer and not by the record.
TEST_F(RegisteredMakers, RejectedSstCodeLeavesItsPageWriteFields) {
    FlashChip chip;
    EXPECT_EQ(registry_.FindChip(0xBF, 0x00, chip), nullptr);
    EXPECT_EQ(registry_.Current(), nullptr);
    EXPECT_EQ(chip.Kind, 1);
    EXPECT_EQ(chip.ChunkSize, 128);
    EXPECT_EQ(chip.ProgramChunk, ProgramRoutine::JedecPageProgram);
    EXPECT_TRUE(chip.ChipName.empty());
}

// The counterpart to the SST case: for maker 89h a rejected device code leaves a record equal to a
// default one.
TEST_F(RegisteredMakers, RejectedCodeOfOtherMakersLeavesTheRecordClear) {
    FlashChip chip;
    EXPECT_EQ(registry_.FindChip(0x89, 0x00, chip), nullptr);
    EXPECT_EQ(registry_.Current(), nullptr);
    EXPECT_EQ(chip, FlashChip{});
}

}  // namespace
}  // namespace romsmith
