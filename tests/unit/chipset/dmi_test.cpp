#include "chipset/dmi.h"

#include <gtest/gtest.h>

#include <random>

#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// A segment with one entry point at entry, naming a table at table_offset.
struct Segment {
    // Zero-filled, so the only anchor is the one a test writes. Entry and Put do not check bounds;
    // callers must stay within the 64 KiB.
    Bytes bytes = Bytes(0x10000, 0);

    void Entry(size_t at, uint16_t table_offset, uint16_t length, uint16_t count, uint8_t revision = 0x21,
               bool good_checksum = true, uint16_t table_high = 0x000F) {
        const char anchor[] = "_DMI_";
        for (size_t i = 0; i < 5; ++i) bytes[at + i] = uint8_t(anchor[i]);
        bytes[at + 6] = uint8_t(length);
        bytes[at + 7] = uint8_t(length >> 8);
        bytes[at + 8] = uint8_t(table_offset);
        bytes[at + 9] = uint8_t(table_offset >> 8);
        bytes[at + 10] = uint8_t(table_high);
        bytes[at + 11] = uint8_t(table_high >> 8);
        bytes[at + 12] = uint8_t(count);
        bytes[at + 13] = uint8_t(count >> 8);
        bytes[at + 14] = revision;
        uint8_t sum = 0;
        bytes[at + 5] = 0;
        for (size_t i = 0; i < 15; ++i) sum = uint8_t(sum + bytes[at + i]);
        bytes[at + 5] = uint8_t(-sum + (good_checksum ? 0 : 1));
    }
    void Put(size_t at, const Bytes& data) { std::copy(data.begin(), data.end(), bytes.begin() + std::ptrdiff_t(at)); }
};

// A structure: type, formatted length, fields after the handle, strings.
Bytes Structure(uint8_t type, Bytes fields, std::vector<std::string> strings) {
    // The length byte counts the four header bytes and the fields but not the strings: two fields
    // give 6. The handle stays 0.
    Bytes s = {type, uint8_t(4 + fields.size()), 0x00, 0x00};
    for (uint8_t field : fields) s.push_back(field);
    for (const std::string& text : strings) {
        s.insert(s.end(), text.begin(), text.end());
        s.push_back(0);
    }
    // A string set ends with two zeros. The last string brings the first of them; without strings
    // both have to be written, so an empty type 127 is 7Fh 04h and four zeros.
    if (strings.empty()) s.push_back(0);
    s.push_back(0);
    return s;
}

// The fields are string numbers counted from 1, and 0 means no string. An empty version ends the
// set early and leaves a spare zero behind it, so the tests use such a board only as the last
// structure.
Bytes Board(std::string maker, std::string product, std::string version) {
    return Structure(2, {1, 2, 3, 0}, {maker, product, version});
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ParseDmi, CollectsTheBiosSystemAndBoardStrings) {
    // The number of the date string is the fifth field, behind the bytes 00h E0h, so the fields
    // cannot simply be read in a row. The type 4 structure yields nothing, but has to be stepped
    // over with its strings to reach the board.
    const Bytes table = Join({Structure(0, {1, 2, 0x00, 0xE0, 3, 0x03}, {"Award Software", "6.00 PG   ", "01/01/2001"}),
                              Structure(1, {1, 2, 3, 4}, {"ABIT", "BH6", "1.0", "0001"}),
                              Structure(4, {1}, {"Celeron"}), Board("MSI", "MS-6380", "2.0"), Structure(127, {}, {})});
    Segment s;
    s.Entry(0x8000, 0x8010, uint16_t(table.size()), 5);
    s.Put(0x8010, table);
    const DmiParse parse = ParseDmi(s.bytes);
    ASSERT_TRUE(parse.found);
    EXPECT_EQ(parse.info.DmiBiosVendor, "Award Software");
    EXPECT_EQ(parse.info.DmiBiosVersion, "6.00 PG");
    EXPECT_EQ(parse.info.DmiBiosDate, "01/01/2001");
    EXPECT_EQ(parse.info.DmiSystemMaker, "ABIT");
    EXPECT_EQ(parse.info.DmiSystemProduct, "BH6");
    EXPECT_EQ(parse.info.DmiSystemVersion, "1.0");
    EXPECT_EQ(parse.info.DmiSystemSerial, "0001");
    EXPECT_EQ(parse.info.DmiBoardText(), "MSI MS-6380 2.0");
    EXPECT_EQ(parse.info.revision, 0x21);
}

TEST(ParseDmi, BoardTextLeavesOutMissingParts) {
    struct Case {
        Bytes board;
        const char* text;
    };
    const Case cases[] = {
        {Board("MSI", "MS-6380", ""), "MSI MS-6380"},
        {Structure(2, {1, 2, 0, 0}, {"MSI", "MS-6380"}), "MSI MS-6380"},
        {Structure(2, {0, 1, 2, 0}, {"MS-6380", "2.0"}), "MS-6380 2.0"},
        {Structure(2, {1, 2, 7, 0}, {"MSI", "MS-6380"}), "MSI MS-6380"},   // string 7 is not there
        {Structure(2, {1, 2, 3, 0}, {"MSI", "", "2.0"}), "MSI "},          // an empty string ends the set
        {Structure(2, {1, 2}, {"MSI", "MS-6380", "2.0"}), "MSI MS-6380"},  // no version field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Segment s;
        s.Entry(0x0100, 0x0200, uint16_t(c.board.size()), 1);
        s.Put(0x0200, c.board);
        const DmiParse parse = ParseDmi(s.bytes);
        EXPECT_TRUE(parse.found);
        EXPECT_EQ(parse.info.DmiBoardText(), c.text);
    }
}

TEST(ParseDmi, StringsAreCutAt255CharactersAndLoseTrailingBlanks) {
    // The long maker comes first on purpose of the order: if the walk went on right after the cut,
    // the remaining 45 letters would be taken for the product.
    const Bytes board = Board(std::string(300, 'M'), "P   ", "  V  ");
    Segment s;
    s.Entry(0x0000, 0x0010, uint16_t(board.size()), 1);
    s.Put(0x0010, board);
    const DmiParse parse = ParseDmi(s.bytes);
    EXPECT_EQ(parse.info.DmiBoardMaker, std::string(255, 'M'));
    EXPECT_EQ(parse.info.DmiBoardProduct, "P");
    EXPECT_EQ(parse.info.DmiBoardVersion, "  V");
}

TEST(ParseDmi, AWrongChecksumIsSkippedAndTheSearchGoesOn) {
    const Bytes board = Board("Good", "Board", "");
    Segment s;
    // Each entry point names a table of its own, so the text shows which one was used. The good
    // one stands at the very next 16-byte boundary.
    s.Entry(0x4000, 0x5000, uint16_t(board.size()), 1, 0x21, false);
    s.Entry(0x4010, 0x5100, uint16_t(board.size()), 1, 0x00);
    s.Put(0x5000, Board("Bad", "Board", ""));
    s.Put(0x5100, board);
    const DmiParse parse = ParseDmi(s.bytes);
    ASSERT_TRUE(parse.found);
    EXPECT_EQ(parse.info.DmiBoardText(), "Good Board");
    EXPECT_EQ(parse.info.revision, 0x00);
}

TEST(ParseDmi, EntryPointsCountOnlyAtSixteenByteBoundariesUpToFfe0) {
    Segment s;
    s.Entry(0x4008, 0x5000, 16, 1);
    EXPECT_FALSE(ParseDmi(s.bytes).found);
    // FFF0h is a 16-byte boundary and the 15 bytes would still fit, but it lies past the last
    // place searched.
    Segment top;
    top.Entry(0xFFF0, 0x5000, 16, 1);
    EXPECT_FALSE(ParseDmi(top.bytes).found);
    Segment last;
    last.Entry(0xFFE0, 0x5000, 16, 1);
    // The table at 5000h is all zeros, so found tells that an entry point is valid, not that a
    // string was collected.
    EXPECT_TRUE(ParseDmi(last.bytes).found);
}

TEST(ParseDmi, AStructureRunningPastTheTableIsNotCollected) {
    const Bytes board = Board("MSI", "MS-6380", "2.0");
    Segment s;
    // The table ends inside the board's string set.
    s.Entry(0x0000, 0x0100, uint16_t(board.size() - 3), 1);
    s.Put(0x0100, board);
    const DmiParse parse = ParseDmi(s.bytes);
    ASSERT_TRUE(parse.found);
    // Only the version is cut; maker and product lie wholly inside the table. The structure is
    // still dropped as a whole.
    EXPECT_EQ(parse.info.DmiBoardText(), "");
}

TEST(ParseDmi, TheStructureCountStopsTheWalk) {
    const Bytes table = Join({Structure(0, {1, 0, 0, 0, 0}, {"Vendor"}), Board("MSI", "MS-6380", "2.0")});
    Segment s;
    // The length covers both structures, so only the count of 1 can keep the board out.
    s.Entry(0x0000, 0x0100, uint16_t(table.size()), 1);
    s.Put(0x0100, table);
    const DmiParse parse = ParseDmi(s.bytes);
    EXPECT_EQ(parse.info.DmiBiosVendor, "Vendor");
    EXPECT_EQ(parse.info.DmiBoardText(), "");
}

// Newer firmware builds the table above 1 MB (SeaBIOS at the top of RAM):
// the bytes of the segment at the address's low word are not the table,
// whatever they hold.
TEST(ParseDmi, ATableOutsideTheSegmentIsNotReadFromIt) {
    const Bytes board = Board("MSI", "MS-6380", "2.0");
    for (uint16_t high : {uint16_t(0x7FFE), uint16_t(0x000E), uint16_t(0x0010)}) {
        SCOPED_TRACE(high);
        Segment s;
        s.Entry(0x0000, 0x0100, uint16_t(board.size()), 1, 0x28, true, high);
        s.Put(0x0100, board);
        const DmiParse parse = ParseDmi(s.bytes);
        ASSERT_TRUE(parse.found);
        EXPECT_EQ(parse.table_address, uint32_t(high) << 16 | 0x0100);
        EXPECT_EQ(parse.info.revision, 0x28);
        EXPECT_EQ(parse.info.DmiBoardText(), "");
    }
}

TEST(ParseDmi, ATableAtTheTopOfTheSegmentEndsWithIt) {
    const Bytes board = Board("MSI", "MS-6380", "2.0");
    Segment s;
    // The board ends on the last byte of the segment, while length and count promise more. The
    // walk must stop there and still keep a structure that ends exactly at the limit.
    const uint16_t at = uint16_t(0x10000 - board.size());
    s.Entry(0x0000, at, 0xFFFF, 10);
    s.Put(at, board);
    const DmiParse parse = ParseDmi(s.bytes);
    EXPECT_EQ(parse.info.DmiBoardText(), "MSI MS-6380 2.0");
}

TEST(ParseDmi, RandomSegmentsWithPlantedEntryPointsStayInside) {
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        Segment s;
        // At least about a quarter of the bytes become zero, so strings and string sets end often.
        for (uint8_t& byte : s.bytes) byte = uint8_t(random() % 4 == 0 ? 0 : random());
        // The remainder is at most FFDh, which puts the entry point at FFD0h or below, inside the
        // searched range. That is why every round must report found.
        s.Entry((random() % 0xFFE) * 16, uint16_t(random()), uint16_t(random()), uint16_t(random() % 64),
                uint8_t(random()));
        // Any outcome will do, as long as nothing outside the segment is read
        // (which the sanitizer builds check) and the texts stay in bounds.
        const DmiParse parse = ParseDmi(s.bytes);
        EXPECT_TRUE(parse.found);
        EXPECT_LE(parse.info.DmiBoardText().size(), kMaxTextLength);
    }
}

TEST(FindDmiBoardInfo, ShowsTheBoardAtTheRightEndOfRow24AndLogsIt) {
    Profile p = BareProfile();
    p.bios.dmi = true;
    // The log shows this as 2.1, one digit for each half of the byte.
    p.bios.dmi_revision = 0x21;
    p.bios.board_maker = "MSI";
    p.bios.board_product = "MS-6380";
    p.bios.board_version = "2.0";
    BoardFixture b(p);
    const size_t start = b.LogSize();
    EXPECT_TRUE(b.support->FindDmiBoardInfo());
    EXPECT_EQ(b.LogFrom(start), std::vector<std::string>{"Found DMI 2.1 board info: MSI MS-6380 2.0"});
    // The text has 15 characters, so 65 blanks fill the row up to column 80.
    EXPECT_EQ(b.screen.RowText(24), std::string(65, ' ') + "MSI MS-6380 2.0");
    EXPECT_EQ(b.support->Identity().DmiBoardText, "MSI MS-6380 2.0");
}

TEST(FindDmiBoardInfo, StringsOfTheLongestLengthTheProfileTakesArriveWhole) {
    Profile p = BareProfile();
    p.bios.dmi = true;
    // 255 is the length at which ParseDmi cuts, so these strings are the longest that can arrive
    // unshortened.
    p.bios.bios_vendor = std::string(255, 'V');
    p.bios.system_product = std::string(255, 'S');
    p.bios.board_maker = std::string(200, 'M');
    p.bios.board_product = std::string(255, 'P');
    BoardFixture b(p);
    ASSERT_TRUE(b.support->FindDmiBoardInfo());
    EXPECT_EQ(b.support->Dmi().DmiBiosVendor, p.bios.bios_vendor);
    EXPECT_EQ(b.support->Dmi().DmiSystemProduct, p.bios.system_product);
    EXPECT_EQ(b.support->Dmi().DmiBoardMaker, p.bios.board_maker);
    EXPECT_EQ(b.support->Dmi().DmiBoardProduct, p.bios.board_product);
}

TEST(FindDmiBoardInfo, RevisionZeroAndMissingTables) {
    Profile p = BareProfile();
    p.bios.dmi = true;
    p.bios.dmi_revision = 0x00;
    p.bios.board_product = "BH6";
    {
        // The inner block ends this fixture before the profile is changed and the second board is
        // built from it.
        BoardFixture b(p);
        const size_t start = b.LogSize();
        EXPECT_TRUE(b.support->FindDmiBoardInfo());
        // Revision 0 leaves the version number out of the line.
        EXPECT_EQ(b.LogFrom(start), std::vector<std::string>{"Found DMI board info: BH6"});
    }
    p.bios.dmi = false;
    BoardFixture b(p);
    const size_t start = b.LogSize();
    EXPECT_FALSE(b.support->FindDmiBoardInfo());
    EXPECT_EQ(b.LogFrom(start), std::vector<std::string>{"DMI not found"});
    EXPECT_EQ(b.screen.RowText(24), std::string(80, ' '));
}

}  // namespace
}  // namespace romsmith::testing
