/*
 * Tests how a BIOS image is identified and how that identity is compared with the board. The first
 * half lays IDs, texts, maker names and a DMI table into filler and checks the four strings
 * ReadBiosIdentity finds. The second half hands ready-made identities of the image and the chip,
 * with what the running board reports, to CompareIdentity and checks the verdict's kind, its
 * mismatches and their wording.
 */
#include "shell/image_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace romsmith::shell {
namespace {

using Bytes = std::vector<uint8_t>;

// Code-like filler: no text, no 00h runs.
Bytes Filler(size_t size) {
    Bytes image(size);
    // The top bit puts each byte at 80h or above, so ASCII or a zero in the image can only come
    // from a case.
    for (size_t i = 0; i < size; ++i) image[i] = uint8_t(0x80 | (i * 7 + 3));
    return image;
}

void Put(Bytes& image, size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), image.begin() + std::ptrdiff_t(at));
}

// Offsets from the image's end, as a BIOS lays them out in its top 64 KB.
constexpr size_t kIdFromEnd = 0x18;
// Offset EC71h of the top 64 KB, which is 138Fh or 5007 bytes from the end; the case
// id_text_at_the_first_byte uses an image of just that size.
constexpr size_t kTextFromEnd = 0x10000 - 0xEC71;
constexpr size_t kDmiFromEnd = 0x10000 - 0x8000;

void PutAwardId(Bytes& image, std::string_view id) {
    // Cleared first, so that a shorter ID is padded with zeros: A7V266 leaves two. An ID longer
    // than 8 characters would run out of the area.
    std::fill_n(image.end() - kIdFromEnd, 8, 0);
    Put(image, image.size() - kIdFromEnd, id);
}

void PutIdText(Bytes& image, std::string_view text) {
    // The zeros behind the text end it; without them filler would follow directly.
    std::fill_n(image.end() - kTextFromEnd, 80, 0);
    Put(image, image.size() - kTextFromEnd, text);
}

// A DMI entry point at F000:8000 with a base-board structure (type 2) right
// after it; the table's address as the entry point gives it.
void PutDmiBoard(Bytes& image, std::string_view maker, std::string_view product, uint32_t table_address = 0xF8010) {
    // Type 2, length 8, handle 2, then string numbers: 1 is the maker, 2 the product, 0 means
    // none. The strings follow the structure, each ended by a zero, and one more zero closes the
    // list.
    Bytes table = {2, 8, 0x02, 0x00, 1, 2, 0, 0};
    table.insert(table.end(), maker.begin(), maker.end());
    table.push_back(0);
    table.insert(table.end(), product.begin(), product.end());
    table.push_back(0);
    table.push_back(0);
    Bytes entry(16, 0);
    Put(entry, 0, "_DMI_");
    // Only the low byte of the table's length is set, so the table must stay below 256 bytes.
    entry[6] = uint8_t(table.size());
    // Low byte first: F8010 is stored as 10 80 0F 00. That is 16 bytes after F000:8000, where the
    // table is copied below.
    for (size_t k = 0; k < 4; ++k) entry[8 + k] = uint8_t(table_address >> (8 * k));
    entry[0x0C] = 1;
    entry[0x0E] = 0x20;
    // Has to come after the other fields are set. entry[5] is still 0 here, and the negated sum
    // makes the 15 bytes add up to 0 in 8 bits.
    uint8_t sum = 0;
    for (size_t k = 0; k < 15; ++k) sum = uint8_t(sum + entry[k]);
    entry[5] = uint8_t(-sum);
    const size_t at = image.size() - kDmiFromEnd;
    std::copy(entry.begin(), entry.end(), image.begin() + std::ptrdiff_t(at));
    std::copy(table.begin(), table.end(), image.begin() + std::ptrdiff_t(at + 16));
}

struct ReadCase {
    const char* name;
    size_t size;
    std::function<void(Bytes&)> make;
    BiosIdentity expected;
};
// GoogleTest prints a parameter with this; the case's name says more than the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadIdentity : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadIdentity, FindsWhatTheImageHoldsUncompressed) {
    const ReadCase& c = GetParam();
    Bytes image = Filler(c.size);
    c.make(image);
    const BiosIdentity identity = ReadBiosIdentity(image);
    EXPECT_EQ(identity.award_id, c.expected.award_id);
    EXPECT_EQ(identity.id_text_id, c.expected.id_text_id);
    EXPECT_EQ(identity.dmi_board, c.expected.dmi_board);
    EXPECT_EQ(identity.maker, c.expected.maker);
}

// An ID has at most 8 characters, so 2A69KG0JC in the text gives 2A69KG0J. The ID area and the
// text are reported apart: either can be empty while the other holds an ID. A DMI table at E8010
// lies below F0000, where a 64 KB image ending at 1 MB begins, so it gives no board. The last
// cases set images just long enough beside ones a byte too short.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadIdentity,
    ::testing::Values(
        ReadCase{"award_full",
                 256 * 1024,
                 [](Bytes& b) {
                     PutAwardId(b, "2A69KG0J");
                     PutIdText(b, "01/01/2001-i440BX-W977EF-2A69KG0JC-00");
                     Put(b, b.size() - 0x2000, "Copyright (C) 1984-98, Award Software, Inc.");
                 },
                 {"2A69KG0J", "2A69KG0J", "", "Award"}},
        ReadCase{"award_id_area_zero_text_gives_the_id",
                 128 * 1024,
                 [](Bytes& b) {
                     std::fill_n(b.end() - kIdFromEnd, 8, 0);
                     PutIdText(b, "05/25/2000-i440BX-8671-2A69KA1UC-00");
                 },
                 {"", "2A69KA1U", "", ""}},
        ReadCase{"award_short_id_padded", 64 * 1024, [](Bytes& b) { PutAwardId(b, "A7V266"); }, {"A7V266", "", "", ""}},
        ReadCase{"award_id_area_erased",
                 64 * 1024,
                 [](Bytes& b) { std::fill_n(b.end() - kIdFromEnd, 8, 0xFF); },
                 {"", "", "", ""}},
        ReadCase{"award_id_area_text_then_code",
                 64 * 1024,
                 [](Bytes& b) {
                     PutAwardId(b, "2A69");
                     // The area now holds 2A69, two zeros, E9h and a zero. A byte after the
                     // padding has begun makes it no ID, unlike the padded A7V266.
                     b[b.size() - kIdFromEnd + 6] = 0xE9;
                 },
                 {"", "", "", ""}},
        ReadCase{"id_text_without_date_is_no_id_text",
                 64 * 1024,
                 [](Bytes& b) { PutIdText(b, "i440BX-W977EF-2A69KG0JC-00"); },
                 {"", "", "", ""}},
        ReadCase{"ami_with_dmi_board",
                 512 * 1024,
                 [](Bytes& b) {
                     Put(b, b.size() - 0x3000, "AMIBIOS(C)2003 American Megatrends, Inc.");
                     PutDmiBoard(b, "ASUSTeK Computer INC.", "P4P800");
                 },
                 {"", "", "ASUSTeK Computer INC. P4P800", "AMI"}},
        ReadCase{"dmi_table_built_in_memory_is_not_in_the_image",
                 64 * 1024,
                 [](Bytes& b) { PutDmiBoard(b, "ASUSTeK Computer INC.", "P4P800", 0x000E8010); },
                 {"", "", "", ""}},
        ReadCase{"dmi_placeholder_is_no_board",
                 64 * 1024,
                 [](Bytes& b) { PutDmiBoard(b, "To Be Filled By O.E.M.", "To Be Filled By O.E.M."); },
                 {"", "", "", ""}},
        ReadCase{"dmi_placeholder_maker_leaves_the_product",
                 64 * 1024,
                 [](Bytes& b) { PutDmiBoard(b, "To Be Filled By O.E.M.", "K7S5A"); },
                 {"", "", "K7S5A", ""}},
        ReadCase{"phoenix",
                 128 * 1024,
                 [](Bytes& b) {
                     Put(b, 0x100, "PhoenixBIOS 4.0 Release 6.0");
                     Put(b, 0x200, "Copyright 1985-2001 Phoenix Technologies Ltd.");
                 },
                 {"", "", "", "Phoenix"}},
        ReadCase{"phoenix_award_is_award",
                 256 * 1024,
                 [](Bytes& b) {
                     // The Phoenix name comes first in the image, yet Award is the maker to be
                     // found: the order in the image does not decide.
                     Put(b, 0x100, "Copyright (C) 1984-2003, Phoenix Technologies, LTD");
                     Put(b, 0x300, "Phoenix - AwardBIOS v6.00PG");
                 },
                 {"", "", "", "Award"}},
        ReadCase{
            "signature_at_the_very_end", 4096, [](Bytes& b) { Put(b, b.size() - 7, "AMIBIOS"); }, {"", "", "", "AMI"}},
        ReadCase{"id_at_the_first_byte_of_a_24_byte_image",
                 24,
                 [](Bytes& b) { PutAwardId(b, "6A69RM4E"); },
                 {"6A69RM4E", "", "", ""}},
        ReadCase{"image_shorter_than_the_id_place", 23, [](Bytes&) {}, {"", "", "", ""}},
        ReadCase{"id_text_at_the_first_byte",
                 0x10000 - 0xEC71,
                 [](Bytes& b) { PutIdText(b, "12/03/1999-VIA-686A-6A6LMA19C-00"); },
                 {"", "6A6LMA19", "", ""}},
        ReadCase{"one_byte_short_of_the_id_text", 0x10000 - 0xEC71 - 1, [](Bytes&) {}, {"", "", "", ""}},
        ReadCase{"empty_image", 0, [](Bytes&) {}, {"", "", "", ""}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// FFh and 00h bytes at the ID places must not be read as text.
TEST(ReadIdentity, AnErasedImageHoldsNoIdentity) {
    EXPECT_TRUE(ReadBiosIdentity(Bytes(256 * 1024, 0xFF)).Empty());
    EXPECT_TRUE(ReadBiosIdentity(Bytes(256 * 1024, 0x00)).Empty());
}

BiosIdentity Award(std::string id) { return BiosIdentity{id, id, "", "Award"}; }

RunningBoard Runs(std::string_view id, std::string maker = "", std::string product = "") {
    RunningBoard board;
    // The ID must fit into bios_id; the places it does not cover keep their initial value.
    std::copy(id.begin(), id.end(), board.bios_id.begin());
    board.dmi.DmiBoardMaker = std::move(maker);
    board.dmi.DmiBoardProduct = std::move(product);
    return board;
}

using Kind = IdentityVerdict::Kind;

TEST(CompareIdentity, AnImageOfThisBoardMatches) {
    // The image holds the ID in two fields, but the line names it once.
    const IdentityVerdict verdict = CompareIdentity(Award("2A69KG0J"), Award("2A69KG0J"), Runs("2A69KG0J"));
    EXPECT_EQ(verdict.kind, Kind::Matches);
    EXPECT_EQ(verdict.Line(), "Image identity matches this board: Award BIOS ID 2A69KG0J, BIOS maker Award");
}

TEST(CompareIdentity, AnotherBoardsIdIsNamedBesideThisBoardsOnce) {
    const IdentityVerdict verdict = CompareIdentity(Award("2A69KA1B"), Award("2A69KG0J"), Runs("2A69KG0J"));
    EXPECT_EQ(verdict.kind, Kind::Differs);
    // The chip holds the same ID as the board runs, so the difference gives one mismatch and not
    // two.
    ASSERT_EQ(verdict.mismatches.size(), 1u) << verdict.Line();
    EXPECT_EQ(verdict.mismatches[0].sentence, "the image is for 2A69KA1B, this board runs 2A69KG0J");
    EXPECT_EQ(verdict.mismatches[0].image_value, "2A69KA1B");
    EXPECT_EQ(verdict.mismatches[0].board_value, "2A69KG0J");
}

TEST(CompareIdentity, TheChipsIdCountsWhenTheProgramReadNone) {
    // RunningBoard{} reports no ID, so the image is set against the chip's, and the sentence says
    // so.
    const IdentityVerdict verdict = CompareIdentity(Award("2A69KA1B"), Award("2A69KG0J"), RunningBoard{});
    EXPECT_EQ(verdict.kind, Kind::Differs);
    EXPECT_EQ(verdict.mismatches.at(0).sentence, "the image is for 2A69KA1B, its chip holds 2A69KG0J");
}

TEST(CompareIdentity, AChipFlashedSinceTheStartIsNamedBesideWhatTheBoardRuns) {
    // The image agrees with the running BIOS but not with the chip, and that one difference is
    // enough for Differs.
    const IdentityVerdict verdict = CompareIdentity(Award("2A69KG0J"), Award("2A69KA1B"), Runs("2A69KG0J"));
    EXPECT_EQ(verdict.kind, Kind::Differs);
    EXPECT_EQ(verdict.mismatches.at(0).sentence, "the image is for 2A69KG0J, its chip holds 2A69KA1B");
}

TEST(CompareIdentity, DmiBoardAndMakerAreComparedCaseAndBlanksAside) {
    BiosIdentity image{"", "", "ABIT BH6", "Award"};
    EXPECT_EQ(CompareIdentity(image, BiosIdentity{}, Runs("", "abit", "BH6 ")).kind, Kind::Matches);

    // The board comes from DMI and the maker from the chip's identity, so each gives a mismatch of
    // its own, the board first.
    const IdentityVerdict other = CompareIdentity(image, BiosIdentity{"", "", "", "AMI"}, Runs("", "ASUSTeK", "P2B"));
    EXPECT_EQ(other.kind, Kind::Differs);
    ASSERT_EQ(other.mismatches.size(), 2u);
    EXPECT_EQ(other.mismatches[0].sentence, "the image is for the board ABIT BH6, this board is ASUSTeK P2B");
    EXPECT_EQ(other.mismatches[1].sentence, "the image is a BIOS by Award, this board runs one by AMI");
}

TEST(CompareIdentity, TheRunningBiosVendorGivesTheMakerWhenTheChipHasNone) {
    RunningBoard board;
    // The vendor string is turned into the short maker name AMI. The board's side has no ID, so
    // the maker is the first mismatch.
    board.dmi.DmiBiosVendor = "American Megatrends Inc.";
    const IdentityVerdict verdict = CompareIdentity(Award("2A69KG0J"), BiosIdentity{}, board);
    EXPECT_EQ(verdict.kind, Kind::Differs);
    EXPECT_EQ(verdict.mismatches.at(0).sentence, "the image is a BIOS by Award, this board runs one by AMI");
}

TEST(CompareIdentity, MissingIdentityIsSaidAndNothingIsRefused) {
    struct Case {
        const char* name;
        BiosIdentity image, chip;
        RunningBoard board;
        Kind kind;
    };
    // The last case has an identity on both sides, a DMI board and an Award ID, but no field that
    // both fill, which is another verdict than having none.
    const Case cases[] = {
        {"image has none", BiosIdentity{}, Award("2A69KG0J"), Runs("2A69KG0J"), Kind::ImageHasNone},
        {"board has none", Award("2A69KA1B"), BiosIdentity{}, RunningBoard{}, Kind::BoardHasNone},
        {"nothing in common", BiosIdentity{"", "", "ABIT BH6", ""}, BiosIdentity{"2A69KG0J", "", "", ""},
         RunningBoard{}, Kind::NothingShared},
    };
    for (const Case& c : cases) {
        const IdentityVerdict verdict = CompareIdentity(c.image, c.chip, c.board);
        EXPECT_EQ(verdict.kind, c.kind) << c.name;
        EXPECT_TRUE(verdict.mismatches.empty()) << c.name;
        EXPECT_NE(verdict.Line().find("not compared"), std::string::npos) << c.name << ": " << verdict.Line();
    }
}

}  // namespace
}  // namespace romsmith::shell
