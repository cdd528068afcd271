/*
 * Checks the table of emulated flash chips for consistency, against the models built from it and
 * against the makers the program registers. Some tests walk the whole table and apply one rule to
 * its rows, others pick single IDs and compare sizes, lock registers and boot blocks with values
 * written out here. A 16-bit ID, maker in the high byte and device in the low, finds a row, and
 * the erase units and boot block are derived from that row. The last test puts a model behind an
 * address window and drives it by window offset, to show which chip byte an address reaches.
 */
#include "machine/flash/chip_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "flash_harness.h"
#include "machine/flash/flash_window.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;

TEST(ChipCatalogue, EveryRowHasAModelOfItsSizeThatShowsItsId) {
    std::set<uint8_t> makers;
    for (const CatalogueRow& row : ChipCatalogue()) {
        SCOPED_TRACE(row.jedec_id);
        const uint32_t size = uint32_t(row.size_kb) * 1024;
        // The fill of 0x5A marks the array, so the reads below can tell stored data from ID bytes
        // both before the ID command and after leaving ID mode.
        ChipHarness chip(row.jedec_id, {}, std::vector<uint8_t>(size, 0x5A));
        if (!chip.Exists()) {
            ADD_FAILURE() << "no model";
            continue;
        }
        EXPECT_EQ(chip.Model().Size(), size);
        EXPECT_EQ(chip.Model().Contents().size(), size);
        EXPECT_EQ(chip.R(0), 0x5A);
        // In byte mode the lowest address line picks half of a word, so the word addresses 0x555
        // and 0x2AA become the byte addresses 0xAAA and 0x555. Such a part needs its own unlock
        // sequence here in place of the harness command.
        if (row.unlock == UnlockDecode::ByteModeX16) {
            chip.W(0xAAA, 0xAA);
            chip.W(0x555, 0x55);
            chip.W(0xAAA, 0x90);
        } else {
            chip.Cmd(0x90);
        }
        EXPECT_EQ(chip.R(0), row.jedec_id >> 8);
        EXPECT_EQ(chip.R(1), row.jedec_id & 0xFF);
        chip.ExitIdMode();
        EXPECT_EQ(chip.R(0), 0x5A);
        EXPECT_EQ(chip.R(size - 1), 0x5A);
        // Reached only when the row has a model, so a maker whose rows all lack one is also absent
        // from the comparison below.
        makers.insert(uint8_t(row.jedec_id >> 8));
    }
    // The emulated PC carries parts of every maker the program knows, and of
    // no other.
    MakerRegistry registry;
    RegisterAllMakers(registry);
    std::set<uint8_t> program_makers;
    registry.ForEachChip([&](uint8_t maker, uint8_t, const FlashChip&) {
        program_makers.insert(maker);
        return true;
    });
    // Equality of the sets fails in both directions: a maker the program registers without an
    // emulated part, and an emulated part of a maker the program does not register.
    EXPECT_EQ(makers, program_makers);
}

TEST(ChipCatalogue, IdsAreUniqueAndEraseUnitsCoverEachChip) {
    std::set<uint16_t> ids;
    for (const CatalogueRow& row : ChipCatalogue()) {
        SCOPED_TRACE(row.jedec_id);
        // The insert reports false for an ID seen before, and a lookup by ID alone could not tell
        // two such rows apart.
        EXPECT_TRUE(ids.insert(row.jedec_id).second);
        const UnitMap units = EraseUnitsOf(row);
        EXPECT_EQ(units.End(), uint32_t(row.size_kb) * 1024);
        // Holds the end of the previous unit. A gap or an overlap makes the next start differ: 64
        // KB units must start at 0, 0x10000, 0x20000 and so on.
        uint32_t next = 0;
        for (size_t i = 0; i < units.Count(); ++i) {
            EXPECT_EQ(units.At(i).start, next);
            next = units.At(i).End();
        }
        EXPECT_EQ(next, units.End());
    }
}

TEST(ChipCatalogue, LayoutsAddUpToTheChipSize) {
    // The two SST serial parts included: 64 and 128 sectors of 4 KB are
    // 256 KB and 512 KB.
    for (const CatalogueRow& row : ChipCatalogue()) {
        for (const BlockList* blocks : {&row.units, &row.lock_blocks}) {
            // A zero count in the first group means the row gives no such layout, so there is
            // nothing to add up. Zero counts in later groups add nothing to the total.
            if ((*blocks)[0].count == 0) continue;
            uint32_t total = 0;
            for (const BlockGroup& g : *blocks) total += g.count * g.size;
            EXPECT_EQ(total, uint32_t(row.size_kb) * 1024) << row.jedec_id;
        }
    }
}

TEST(ChipCatalogue, UnknownIdsHaveNoModel) {
    dos_runtime::VirtualClock clock;
    // Maker byte 0x89 does occur in the table, as in 0x89AD, so this ID shows that a known maker
    // with an unknown device is refused too.
    EXPECT_EQ(MakeFlashModel(0x8900, {}, {}, clock), nullptr);
    EXPECT_EQ(MakeFlashModel(0xFFFF, {}, {}, clock), nullptr);
    EXPECT_EQ(FindCatalogueRow(0x8900), nullptr);
}

TEST(ChipCatalogue, ContentsArePaddedOrCutToTheChip) {
    dos_runtime::VirtualClock clock;
    auto small = MakeFlashModel(0xBFB6, std::vector<uint8_t>(10, 0x00), {}, clock);
    // The chip holds 256 KB. Of ten bytes given, index 9 is the last one supplied and index 10 the
    // first one padded with 0xFF, the erased state of flash.
    EXPECT_EQ(small->Contents().size(), 0x40000u);
    EXPECT_EQ(small->Contents()[9], 0x00);
    EXPECT_EQ(small->Contents()[10], 0xFF);
    auto big = MakeFlashModel(0xBFB6, std::vector<uint8_t>(0x80000, 0x00), {}, clock);
    EXPECT_EQ(big->Contents().size(), 0x40000u);
}

TEST(ChipCatalogue, HubsComeWithTheirLockPlanes) {
    struct Case {
        uint16_t id;
        size_t planes;
    };
    for (const Case c : {Case{0x89AD, 1}, Case{0xBF5A, 1}, Case{0xDA34, 1}, Case{0x1FEE, 2}, Case{0xBFB6, 0},
                         Case{0xB0C9, 0}, Case{0xBF58, 0}}) {
        ChipHarness chip(c.id);
        EXPECT_EQ(chip.Model().LockPlaneCount(), c.planes) << c.id;
    }
    ChipHarness lh004(0x1FEE);
    // The lower plane has a register per erase block: 7 x 64 KB, 32 KB, 2 x 8 KB, 16 KB.
    EXPECT_EQ(lh004.Model().LockPlane(1).Read(0x78002), 0x01);
    EXPECT_EQ(lh004.Model().LockPlane(0).Read(0x78002), 0xFF);
    ChipHarness sst(0xBF57);  // 49LF002A: top-boot register layout
    EXPECT_EQ(sst.Model().LockPlane(0).Read(0x3A002), 0x01);
    EXPECT_EQ(sst.Model().LockPlane(0).Read(0x08002), 0xFF);
}

TEST(ChipCatalogue, LockedDownHubsKeepEveryRegisterLockedUntilReset) {
    FlashFaults locked_down;
    locked_down.lock_down = true;
    for (uint16_t id :
         std::initializer_list<uint16_t>{uint16_t(0x89AD), uint16_t(0xBF5A), uint16_t(0xDA34), uint16_t(0x1FE9)}) {
        SCOPED_TRACE(id);
        ChipHarness chip(id, locked_down);
        for (size_t p = 0; p < chip.Model().LockPlaneCount(); ++p) {
            FwhLockRegisters& plane = chip.Model().LockPlane(p);
            const UnitMap& units = plane.Units();
            for (size_t u = 0; u < units.Count(); ++u) {
                // The register address is derived from the plane's own units, so the loop reaches
                // the registers of both planes where a hub has two.
                const uint32_t reg = units.At(u).start + 2;
                EXPECT_EQ(plane.Read(reg), FwhLockRegisters::kWriteLock | FwhLockRegisters::kLockDown) << reg;
                plane.Write(reg, 0x00);
                EXPECT_TRUE(plane.WriteLocked(units.At(u).start)) << "the write was ignored";
            }
        }
    }
    // The counterpart without the fault: the same kind of write now clears the lock, which shows
    // that the loop above failed to open the registers because of lock-down and not because of a
    // wrong address.
    ChipHarness open_hub(0x89AD);
    open_hub.Model().LockPlane(0).Write(0x10002, 0x00);
    EXPECT_FALSE(open_hub.Model().LockPlane(0).WriteLocked(0x10000)) << "without lock-down the register opens";
}

TEST(ChipCatalogue, ALockedBootBlockIsTheWholeBlockAtTheBootEndAndNothingElse) {
    struct Case {
        const char* what;
        uint16_t id;
        BootBlock boot;
    };
    // Each expected block is a start and a length. At the top the two add up to the chip size:
    // 0x3C000 + 0x4000 is 0x40000, or 256 KB.
    const Case cases[] = {
        {"bottom-boot Am29F002B", 0x0134, {0x0, 0x4000}},
        {"top-boot Am29F002T", 0x01B0, {0x3C000, 0x4000}},
        {"bottom-boot 28F001BX-B, 8 KB", 0x8995, {0x0, 0x2000}},
        {"top-boot Pm29F004T", 0x9D1E, {0x7C000, 0x4000}},
        {"64 KB sectors: the top sector", 0x01A4, {0x70000, 0x10000}},
        {"4 KB sectors: the top sector", 0xBFB6, {0x3F000, 0x1000}},
        {"page-write part: 16 KB at the top", 0xDA45, {0x3C000, 0x4000}},
        {"bulk-erase part: 16 KB at the top", 0xDA8C, {0x3C000, 0x4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CatalogueRow* row = FindCatalogueRow(c.id);
        if (row == nullptr) {
            ADD_FAILURE() << "no catalogue row";
            continue;
        }
        EXPECT_EQ(BootBlockOf(*row, EraseUnitsOf(*row)), c.boot);
    }
    // A chip erase of a locked bottom-boot part erases all but that block.
    FlashFaults locked;
    locked.boot_block_locked = true;
    // The cells start at 0x00 so that erased bytes, 0xFF, stand out from those the lock protected.
    ChipHarness chip(0x0134, locked, std::vector<uint8_t>(0x40000, 0x00));
    chip.Setup(0x5555, 0x10);
    chip.Wait(5'000'000);
    // Offset 0x4000 is the first byte past the locked block. It must read as erased array data
    // before the contents are judged, since a part still erasing answers reads with status.
    EXPECT_EQ(chip.R(0x4000), 0xFF) << "the erase has ended";
    const std::span<const uint8_t> cells = chip.Model().Contents();
    EXPECT_TRUE(std::all_of(cells.begin(), cells.begin() + 0x4000, [](uint8_t b) { return b == 0x00; }));
    EXPECT_TRUE(std::all_of(cells.begin() + 0x4000, cells.end(), [](uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace romsmith::machine

namespace romsmith::machine {
namespace {

TEST(FlashWindow, WindowsPassPhysicalAddressBitsToTheChip) {
    struct Case {
        uint16_t id;
        uint32_t window;
    };
    // 384 KB and 192 KB parts do not fill their address span.
    for (const Case c : {Case{0xBF1B, 0x60000}, Case{0xBF1B, 0x100000}, Case{0x3184, 0x30000}, Case{0xBFB6, 0x40000},
                         Case{0xBFB6, 0x8000}}) {
        SCOPED_TRACE(c.id);
        dos_runtime::VirtualClock clock;
        auto chip = MakeFlashModel(c.id, testing::Pattern(0x100000), {}, clock);
        const uint32_t size = chip->Size();
        // The window ends at 4 GB, so its base is 4 GB less its length.
        FlashWindow top(*chip, PhysAddr(uint32_t(0x100000000ull - c.window)));
        // The chip lies at the top of the window. 384 KB in a 1 MB window start at 0xA0000, with
        // first at 0; 256 KB behind a 32 KB window give chip_base 0 and first 0x38000.
        const uint32_t chip_base = c.window - std::min(c.window, size);
        const uint32_t first = size > c.window ? size - c.window : 0;  // chip offset at the window base
        EXPECT_EQ(top.Read(chip_base), testing::Pattern(0x100000)[first]);
        EXPECT_EQ(top.Read(c.window - 1), testing::Pattern(0x100000)[size - 1]);
        std::vector<uint8_t> block(c.window);
        top.ReadBlock(0, block);
        EXPECT_EQ(block[c.window - 1], testing::Pattern(0x100000)[size - 1]);
        // The unlock addresses must still match in their low 15 bits after the base is added: with
        // the 32 KB window, 0xFFFF8000 + 0x5555 is 0xFFFFD555, whose low 15 bits are 0x5555.
        top.Write(chip_base + 0x5555, 0xAA);
        top.Write(chip_base + 0x2AAA, 0x55);
        top.Write(chip_base + 0x5555, 0x90);
        EXPECT_EQ(top.Read(chip_base), c.id >> 8);
        EXPECT_EQ(top.Read(chip_base + 1), c.id & 0xFF);
    }
    dos_runtime::VirtualClock clock;
    auto chip = MakeFlashModel(0xBFB6, testing::Pattern(0x40000), {}, clock);
    // Below 1 MB the low 18 address bits select the byte of this 256 KB chip: 0xE0000 gives
    // 0x20000, and the last byte, 0xFFFFF, gives 0x3FFFF.
    FlashWindow bios_segment(*chip, PhysAddr(0xE0000));
    EXPECT_EQ(bios_segment.Read(0x1FFFF), testing::Pattern(0x40000)[0x3FFFF]);
    EXPECT_EQ(bios_segment.Read(0), testing::Pattern(0x40000)[0x20000]);
}

}  // namespace
}  // namespace romsmith::machine
