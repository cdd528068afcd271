#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "flash_pc.h"

namespace romsmith {
namespace {

using testing_support::FlashPc;
using testing_support::kImage;
using testing_support::RandomBytes;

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

EraseScope ScopeOf(EraseRoutine routine) {
    switch (routine) {
        case EraseRoutine::None: return EraseScope::Nothing;
        case EraseRoutine::JedecSectorErase:
        case EraseRoutine::IntelBlockErase:
        case EraseRoutine::IntelBlockErase21:
        case EraseRoutine::SharpErase:
        case EraseRoutine::WinbondBlockErase:
        case EraseRoutine::MacronixBlockErase:
        case EraseRoutine::MacronixSectorErase: return EraseScope::Block;
        case EraseRoutine::JedecChipErase:
        case EraseRoutine::PulseErase12V:
        case EraseRoutine::EmbeddedChipErase:
        case EraseRoutine::MacronixChipErase:
        case EraseRoutine::AtmelChipErase: return EraseScope::WholeChip;
    }
    return EraseScope::Nothing;
}

// The routines each lock group wraps, and the chip size its absolute register
// addresses were laid out for (0: registers follow the chip's own size).
struct LockGroupFacts {
    EraseRoutine inner_erase;
    ProgramRoutine inner_program;
    uint16_t fixed_size_kb;
};

LockGroupFacts FactsOf(LockGroup group) {
    constexpr auto kIntel = EraseRoutine::IntelBlockErase;
    constexpr auto kIntelProgram = ProgramRoutine::IntelByteProgram;
    switch (group) {
        case LockGroup::None: return {EraseRoutine::None, ProgramRoutine::None, 0};
        case LockGroup::IntelFwhBlocks:
        case LockGroup::StM50Flw080A:
        case LockGroup::StM50Flw080B:
        case LockGroup::AtmelAt49Lw080: return {kIntel, kIntelProgram, 0};
        case LockGroup::StM50Fw002: return {kIntel, kIntelProgram, 256};
        case LockGroup::JedecFwhBlocks: return {EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram, 0};
        case LockGroup::JedecFwh002: return {EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram, 256};
        case LockGroup::WinbondW39V040Fa: return {EraseRoutine::WinbondBlockErase, ProgramRoutine::JedecByteProgram, 0};
        case LockGroup::AtmelAt49Lh002: return {EraseRoutine::IntelBlockErase21, kIntelProgram, 256};
        case LockGroup::AtmelAt49Lh004:
        case LockGroup::AtmelAt49Lh00B4: return {EraseRoutine::IntelBlockErase21, kIntelProgram, 512};
    }
    return {EraseRoutine::None, ProgramRoutine::None, 0};
}

void CheckRow(const ChipRow& row) {
    FlashChip chip;
    chip.Kind = row.Kind;
    chip.SizeKb = row.SizeKb;

    EXPECT_FALSE(row.ChipName.empty());
    // Arrays come in powers of two; the 1.5- and 3-Mbit parts in three of them.
    const unsigned size_kb = row.SizeKb;
    EXPECT_TRUE(std::has_single_bit(size_kb) || (size_kb % 3 == 0 && std::has_single_bit(size_kb / 3)))
        << size_kb << " KB";
    EXPECT_GT(row.ChunkSize, 0);
    EXPECT_LE(row.ChunkSize, kMaxChunkSize);
    EXPECT_EQ(row.Kind & ~(kOrganisationMask | kZeroBeforeErase), 0) << "unknown Kind bits";
    EXPECT_NE(row.Routines.ProgramChunk, ProgramRoutine::None);
    if (chip.ZeroBeforeErase()) {
        EXPECT_EQ(chip.Organisation(), ChipOrganisation::WholeChip);
    }

    const EraseScope scope = ScopeOf(row.Routines.EraseBlock);
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            EXPECT_EQ(LayoutBytes(row.Layout), chip.SizeBytes()) << "layout does not cover the chip";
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
            EXPECT_EQ(row.Layout, ChipLayout{});
            EXPECT_EQ(scope, EraseScope::WholeChip);
            break;
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite:
            EXPECT_EQ(row.Layout, ChipLayout{});
            EXPECT_EQ(scope, EraseScope::Nothing) << "page and sector writes erase themselves";
            EXPECT_EQ(chip.SizeBytes() % row.ChunkSize, 0u) << "chip is not whole pages";
            break;
    }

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

TEST(MakerTables, DeviceCodesAscendWithoutRepeatsWithinAMaker) {
    for (const MakerUnit& maker : AllMakers()) {
        const auto rows = maker.Chips();
        EXPECT_FALSE(rows.empty()) << std::hex << int(maker.MakerId);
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
        for (unsigned code = 0; code <= 0xFF; ++code) {
            SCOPED_TRACE(Hex4(maker.MakerId, uint8_t(code)));
            const ChipRow* row = FindRow(rows, uint8_t(code));
            FlashChip chip;
            const bool accepted = maker.Identify(uint8_t(code), chip);
            EXPECT_EQ(accepted, row != nullptr);
            if (!accepted || row == nullptr) continue;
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
        {0x04B0, "Fujitsu", "MBM29F002TC/5V"},        {0x20B0, "STMicroelectronics", "M29F002(B)(N)T/5V"},
        {0x01B0, "AMD", "Am29F002(N)(B)T/5V"},        {0x37B0, "AMIC", "A29400T/5V"},
        {0xDAB0, "Winbond", "W49V002(A)/3.3V (LPC)"}, {0xADB0, "Hyundai", "HY29F002T/5V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const FlashChip chip = Find(c.number);
        if (found_ == nullptr) {
            ADD_FAILURE() << "not found";
            continue;
        }
        EXPECT_EQ(found_->MakerId, c.number >> 8);
        EXPECT_EQ(registry_.Current(), found_);
        EXPECT_EQ(chip.MakerName, c.maker);
        EXPECT_EQ(chip.ChipName, c.chip);
    }
}

// One program call writes one chunk of its chip, on the part itself: the
// chunk's bytes from the image and nothing past them. Most chips take 128
// bytes a call; these take another amount.
TEST(ProgramCall, WritesOneChunkOfItsChipAndNothingPastIt) {
    const struct {
        uint16_t number;
        uint32_t chunk;
    } cases[] = {
        {0xBFB6, 128},                 // the usual amount
        {0x8998, 256},                 // 28F008-T programs 256 bytes per call
        {0x8999, 256}, {0xDA46, 256},  // page-write parts: one page per call
        {0x1FA4, 256}, {0x1FBA, 256}, {0x1FC4, 256}, {0x1FDA, 256}, {0x1FBC, 64}, {0x1FDC, 64},
    };
    std::vector<uint8_t> image = RandomBytes(512, 41);
    for (uint8_t& b : image) {
        if (b == 0xFF) b = 0x5A;  // every byte has to be programmed
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex4(uint8_t(c.number >> 8), uint8_t(c.number)));
        FlashPc pc({.id = c.number});
        pc.Force();
        pc.Put(kImage, image);
        RunProgramChunk(pc.Engine(), ChipOffset(0), kImage);
        EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure);
        const std::vector<uint8_t> cells = pc.ChipContents();
        const auto written = std::mismatch(cells.begin(), cells.begin() + 512, image.begin()).first;
        EXPECT_EQ(written - cells.begin(), ptrdiff_t(c.chunk)) << "bytes programmed by one call";
        EXPECT_TRUE(std::all_of(cells.begin() + ptrdiff_t(c.chunk), cells.begin() + 512, [](uint8_t b) {
            return b == 0xFF;
        })) << "a byte past the chunk was written";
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
