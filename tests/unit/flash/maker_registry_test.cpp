#include "flash/maker_registry.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "flash/makers/makers.h"

namespace romsmith {
namespace {

// Fake makers that leave their traces in the record, so the walk can be
// followed without any state outside it.
bool RejectAfterScribbling(uint8_t, FlashChip& chip) {
    chip.Layout[0] = {7, 7};
    // Adds instead of assigning, so the size tells how many times this maker ran on the same
    // record.
    chip.SizeKb += 1;
    chip.ChipName = "scribbler";
    return false;
}

// Accepts only if the layout was wiped and the size was kept: a size of 1 proves that the
// scribbler ran exactly once on this very record.
bool AcceptOnCleanLayout(uint8_t, FlashChip& chip) {
    if (chip.Layout != ChipLayout{} || chip.SizeKb != 1) return false;
    chip.ChipName = "clean";
    return true;
}

// Takes any code, so its name in a record shows that the search came this far.
bool AcceptAnything(uint8_t, FlashChip& chip) {
    chip.ChipName = "anything";
    return true;
}

bool AcceptEvenCodes(uint8_t code, FlashChip& chip) {
    chip.SizeKb = 99;  // written before deciding, as a rejecting maker may
    if (code % 2 != 0) return false;
    chip.ChipName = "even";
    return true;
}

// Needs an untouched size, so a record still holding the 99 of AcceptEvenCodes makes it refuse
// even code 5.
bool AcceptCodeFiveOnCleanRecord(uint8_t code, FlashChip& chip) {
    if (code != 5 || chip.SizeKb != 0) return false;
    chip.ChipName = "five";
    return true;
}

TEST(MakerRegistry, FindChipAsksOnlyEntriesOfTheMakerCodeInOrder) {
    MakerRegistry registry;
    registry.RegisterMaker(0x11, RejectAfterScribbling);
    registry.RegisterMaker(0x22, AcceptAnything);
    registry.RegisterMaker(0x11, AcceptOnCleanLayout);
    // Would accept as well, but the entry before it already has. The name "clean" below shows that
    // the first acceptance ends the search.
    registry.RegisterMaker(0x11, AcceptAnything);

    FlashChip chip;
    const MakerEntry* found = registry.FindChip(0x11, 0x42, chip);
    ASSERT_NE(found, nullptr);
    // The scribbler ran first and its layout was cleared before the next try.
    EXPECT_EQ(found, &registry.Entries()[2]);
    EXPECT_EQ(registry.Current(), found);
    EXPECT_EQ(chip.ChipName, "clean");
    // Between two tries FindChip resets the layout but not the size, so the scribbler's 1 is still
    // there.
    EXPECT_EQ(chip.SizeKb, 1);
}

TEST(MakerRegistry, FailedSearchLeavesNoCurrentEntry) {
    MakerRegistry registry;
    registry.RegisterMaker(0x11, AcceptEvenCodes);
    FlashChip chip;
    // A successful search comes first so that there is a current entry for the failed ones to
    // clear.
    ASSERT_NE(registry.FindChip(0x11, 0x02, chip), nullptr);
    ASSERT_NE(registry.Current(), nullptr);

    FlashChip other;
    EXPECT_EQ(registry.FindChip(0x11, 0x03, other), nullptr);
    EXPECT_EQ(registry.Current(), nullptr);
    // The other way to fail: no entry has this maker code, so no function is asked at all. The
    // current entry must be empty here too.
    EXPECT_EQ(registry.FindChip(0x33, 0x02, other), nullptr);
    EXPECT_EQ(registry.Current(), nullptr);
}

TEST(MakerRegistry, ForEachChipWalksEntriesThenCodesOnAFreshRecord) {
    MakerRegistry registry;
    registry.RegisterMaker(0x11, AcceptEvenCodes);
    registry.RegisterMaker(0x22, AcceptCodeFiveOnCleanRecord);
    registry.RegisterMaker(0x11, AcceptCodeFiveOnCleanRecord);

    std::vector<std::pair<int, int>> seen;
    registry.ForEachChip([&](uint8_t maker_code, uint8_t device_code, const FlashChip& chip) {
        seen.emplace_back(maker_code, device_code);
        EXPECT_FALSE(chip.ChipName.empty());
        return true;
    });

    // Stops the test on a wrong count, because the lines below index up to 129. The even codes
    // give 128 chips and code 5 one for each of the two other entries.
    ASSERT_EQ(seen.size(), 128u + 2u);
    // Entry i of the first 128 has code 2i, from 0 up to FEh, so both ends of the even range are
    // tried.
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(seen[i], std::make_pair(0x11, int(2 * i)));
    // The last maker sees code 5 on a clean record although the first one wrote
    // its size into the record it was given.
    EXPECT_EQ(seen[128], std::make_pair(0x22, 5));
    // Maker code 11h appears again after 22h: the walk follows the order of registration and does
    // not group entries with the same code.
    EXPECT_EQ(seen[129], std::make_pair(0x11, 5));
}

TEST(MakerRegistry, ForEachChipStopsWhenTheActionSaysSo) {
    MakerRegistry registry;
    registry.RegisterMaker(0x11, AcceptEvenCodes);
    registry.RegisterMaker(0x22, AcceptAnything);
    int calls = 0;
    // Returns true for the first two chips and false for the third. The second maker accepts
    // everything, so a stop that left only the loop over device codes would raise the count well
    // past 3.
    registry.ForEachChip([&](uint8_t, uint8_t, const FlashChip&) { return ++calls < 3; });
    EXPECT_EQ(calls, 3);
}

// Each test gets its own registry with the real makers, so a current entry left by one test cannot
// reach another.
class AllMakersRegistry : public ::testing::Test {
protected:
    AllMakersRegistry() { RegisterAllMakers(registry_); }
    MakerRegistry registry_;
};

TEST_F(AllMakersRegistry, RegistersTheMakersInTheirFixedOrder) {
    const uint8_t expected[] = {0x89, 0x1F, 0xBF, 0xDA, 0x01, 0x31, 0xC2, 0x37, 0x52, 0xD5,
                                0x40, 0x1C, 0x9D, 0xAD, 0x7F, 0x20, 0x97, 0x04, 0xB0};
    const auto entries = registry_.Entries();
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].MakerId, expected[i]) << i;
}

TEST_F(AllMakersRegistry, UnknownMakerCodeFindsNoChip) {
    FlashChip chip;
    // Sets the current entry first, so the null checked below must come from the failed search.
    ASSERT_NE(registry_.FindChip(0x89, 0x94, chip), nullptr);  // a chip was known before

    // A second, fresh record is used, so empty names after the search show that nothing was
    // written to them.
    FlashChip unknown;
    EXPECT_EQ(registry_.FindChip(0x0E, 0xB0, unknown), nullptr);
    EXPECT_EQ(registry_.Current(), nullptr);
    EXPECT_TRUE(unknown.ChipName.empty());
    EXPECT_TRUE(unknown.MakerName.empty());
}

TEST_F(AllMakersRegistry, ImtChipsAreListedInAscendingCodes) {
    std::vector<int> codes;
    registry_.ForEachChip([&](uint8_t maker_code, uint8_t device_code, const FlashChip&) {
        if (maker_code == 0x7F) codes.push_back(device_code);
        return true;
    });
    // The codes have gaps, A4h for one, and must be passed over without a chip. Ascending order
    // comes from the walk over device codes, whatever the order of the table rows.
    const std::vector<int> expected = {0xA0, 0xA1, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8, 0xAE, 0xAF};
    EXPECT_EQ(codes, expected);
}

// The list walks the tables: each row once, under its maker's code, with
// its own name; nothing that no row holds.
TEST_F(AllMakersRegistry, EveryTableRowIsOneListedChip) {
    using Listed = std::tuple<uint8_t, uint8_t, std::string>;
    // A multiset keeps repeats, so a chip listed twice shows up in the counts; a plain set would
    // hide it.
    std::multiset<Listed> listed;
    registry_.ForEachChip([&](uint8_t maker_code, uint8_t device_code, const FlashChip& chip) {
        // Copies the name into a string, so the collected entry does not depend on the record
        // passed to the callback.
        listed.insert({maker_code, device_code, std::string(chip.ChipName)});
        return true;
    });

    std::multiset<Listed> rows;
    // Reads the rows straight from the makers' tables, without a lookup, which gives an
    // independent list to compare with.
    for (const MakerUnit& maker : AllMakers()) {
        for (const ChipRow& row : maker.Chips()) rows.insert({maker.MakerId, row.Code, std::string(row.ChipName)});
    }
    // With no rows at all, the checks below would pass on two empty lists.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(listed.size(), rows.size()) << "the list holds chips that no row gives";
    for (const auto& [maker_code, device_code, name] : rows) {
        // Zero means the row can never be found, for example because an earlier row of the same
        // maker answers its code. With distinct rows, equal sizes and one match for each leave no
        // room for an extra listed chip.
        EXPECT_EQ(listed.count({maker_code, device_code, name}), 1u)
            << std::hex << std::uppercase << std::setfill('0') << std::setw(2) << int(maker_code) << std::setw(2)
            << int(device_code) << " " << name;
    }
}

}  // namespace
}  // namespace romsmith
