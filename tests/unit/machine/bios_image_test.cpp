#include "machine/bios_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace romsmith::machine {
namespace {

using Bytes = std::vector<uint8_t>;

// Multi-byte fields are little-endian: bytes 50h 12h read as 1250h. Neither this nor Long checks
// bounds, so the caller must keep the whole field inside the buffer.
uint16_t Word(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Long(const Bytes& b, size_t at) { return Word(b, at) | uint32_t(Word(b, at + 2)) << 16; }
// Adds modulo 256, because the checksums tested here are byte sums that must wrap to a known
// value, zero for the entry points.
uint8_t Sum(const Bytes& b, size_t at, size_t count) {
    uint8_t sum = 0;
    for (size_t i = at; i < at + count; ++i) sum = uint8_t(sum + b[i]);
    return sum;
}
// The view borrows the bytes of b and has a fixed length, so zeros inside it count in comparisons.
// It must not outlive the vector.
std::string_view Text(const Bytes& b, size_t at, size_t count) {
    return {reinterpret_cast<const char*>(b.data()) + at, count};
}

// What a DMI reader of the BIOS segment finds, read the way the program's
// board identification reads it: the first "_DMI_" at a 16-byte boundary
// whose 15 bytes sum to zero, then the structure walk with its string sets.
struct DmiFound {
    size_t entry = 0;  // segment offset of "_DMI_"
    uint8_t revision = 0;
    uint16_t count = 0;
    uint16_t walked = 0;  // structures the walk passed
    size_t end = 0;       // where the walk stopped
    uint16_t length = 0;
    bool all_complete = true;
    std::vector<uint8_t> types;
    std::string bios_vendor, bios_version, bios_date;
    std::string system_maker, system_product, system_version, system_serial;
    std::string board_maker, board_product, board_version;
};

// String numbers count from 1, and 0 means the field has no string. With the set "ABIT", 0, "BH6",
// 0, 0 and number 2, the loop skips "ABIT" and its zero, then "BH6" is copied. Number 4 reaches
// the closing zero while still skipping and gives an empty string. limit is the exclusive end of
// the table, so a set without its zeros can't lead the read beyond it.
std::string DmiString(const Bytes& segment, size_t strings, size_t limit, uint8_t number) {
    if (number == 0) return {};
    size_t p = strings;
    for (uint8_t k = 1; k < number; ++k) {
        if (p >= limit || segment[p] == 0) return {};  // the set ended early
        while (p < limit && segment[p] != 0) ++p;
        ++p;
    }
    std::string text;
    while (p < limit && segment[p] != 0) text += char(segment[p++]);
    // The cut comes before the blanks are stripped, so a blank that becomes the last character
    // through the cut goes too. Kept uses the same order.
    if (text.size() > 255) text.resize(255);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Expects the full 64 KB segment, since offsets up to FFEEh are read without a size check. Gives
// nullopt when no candidate passes.
std::optional<DmiFound> FindDmi(const Bytes& segment) {
    for (size_t at = 0; at <= 0xFFE0; at += 16) {
        // A signature with a bad checksum doesn't end the search; the scan goes on at the next
        // 16-byte boundary.
        if (Text(segment, at, 5) != "_DMI_" || Sum(segment, at, 15) != 0) continue;
        DmiFound found;
        found.entry = at;
        found.length = Word(segment, at + 6);
        // The entry point stores a physical address. The low 16 bits are the segment offset
        // because the segment starts at F0000h: 000F1250h becomes 1250h.
        const size_t table = Long(segment, at + 8) & 0xFFFF;
        found.count = Word(segment, at + 0x0C);
        found.revision = segment[at + 0x0E];
        const size_t length = found.length;
        size_t p = 0;
        uint16_t n = 0;
        // Two limits end the walk: the structure count, and the table length once fewer than four
        // bytes, the size of a structure header, remain. This also keeps length - 1 below from
        // wrapping, as length is at least 4 inside the loop.
        while (n < found.count && p + 4 <= length) {
            const size_t header = table + p;
            // The formatted part is jumped over by its own length byte before the search for the
            // double zero, because its fields may hold two zeros in a row that don't end the
            // structure.
            p += segment[header + 1];
            while (p < length - 1 && !(segment[table + p] == 0 && segment[table + p + 1] == 0)) ++p;
            // Stopping short of length - 1 means that both closing zeros lie inside the table.
            // Only then are the type and strings taken.
            if (p < length - 1) {
                const uint8_t type = segment[header];
                found.types.push_back(type);
                // The string set starts right behind the formatted part, so its place depends on
                // the structure's own length.
                const size_t strings = header + segment[header + 1];
                // field is the offset of a byte in the formatted part that holds a string number,
                // not the text itself.
                auto s = [&](size_t field) {
                    return DmiString(segment, strings, table + length, segment[header + field]);
                };
                // Types other than 0, 1 and 2 are recorded in types but yield no strings. If a
                // type came twice, the later structure would overwrite the strings of the earlier
                // one.
                if (type == 0) {
                    found.bios_vendor = s(4);
                    found.bios_version = s(5);
                    found.bios_date = s(8);
                } else if (type == 1) {
                    found.system_maker = s(4);
                    found.system_product = s(5);
                    found.system_version = s(6);
                    found.system_serial = s(7);
                } else if (type == 2) {
                    found.board_maker = s(4);
                    found.board_product = s(5);
                    found.board_version = s(6);
                }
            } else {
                // An unterminated structure still counts as walked, so walked can equal count even
                // then; this flag tells the two apart. It is also the last one, since p moves past
                // length below and the loop ends.
                found.all_complete = false;
            }
            // Steps over the two closing zeros to the next header. After the last structure of an
            // exact table, p equals length.
            p += 2;
            ++n;
        }
        found.walked = n;
        found.end = p;
        return found;
    }
    return std::nullopt;
}

// The common starting point: tests copy it and change single fields. Fields not set here, such as
// the DMI revision and the BIOS vendor, keep the defaults of BiosProfile.
BiosProfile Board440Bx() {
    BiosProfile bios;
    bios.id_text = "01/01/2001-i440BX-W977EF-2A69KG0JC-00";
    bios.system_maker = "ABIT";
    bios.system_product = "BH6";
    bios.system_version = "1.0";
    bios.system_serial = "BH6-0001";
    bios.board_maker = "ABIT";
    bios.board_product = "BH6";
    bios.board_version = "1.0";
    return bios;
}

struct DmiCase {
    std::string what;
    BiosProfile bios;
};

std::vector<DmiCase> DmiCases() {
    std::vector<DmiCase> cases;
    cases.push_back({"board_440bx", Board440Bx()});

    BiosProfile sparse = Board440Bx();
    sparse.system_maker = sparse.system_product = sparse.system_version = sparse.system_serial = "";
    sparse.board_version = "";
    sparse.bios_vendor = "";
    cases.push_back({"empty_strings_left_out", sparse});

    BiosProfile dmi20 = Board440Bx();
    dmi20.dmi_revision = 0x20;
    cases.push_back({"dmi_2_0_without_smbios_entry", dmi20});

    BiosProfile revision0 = Board440Bx();
    revision0.dmi_revision = 0x00;
    cases.push_back({"revision_0", revision0});

    BiosProfile longest = Board440Bx();
    for (std::string* s : {&longest.bios_vendor, &longest.bios_version, &longest.bios_date, &longest.system_maker,
                           &longest.system_product, &longest.system_version, &longest.system_serial,
                           &longest.board_maker, &longest.board_product, &longest.board_version}) {
        *s = std::string(kMaxDmiStringLength, 'a' + char(s - &longest.bios_vendor) % 26);
    }
    cases.push_back({"every_string_at_its_longest", longest});

    BiosProfile trailing = Board440Bx();
    trailing.board_product = "MS-6380   ";
    cases.push_back({"trailing_blanks", trailing});
    return cases;
}

// Turns a profile string into what FindDmi should return for it. It must follow the limits in
// DmiString: change one and the other has to change as well.
std::string Kept(const std::string& s) {
    std::string t = s.substr(0, 255);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DmiCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DmiCase& c, std::ostream* out) { *out << c.what; }

class DmiTables : public ::testing::TestWithParam<DmiCase> {};

TEST_P(DmiTables, AReaderWalkingTheSegmentFindsTheProfileStrings) {
    const BiosProfile& bios = GetParam().bios;
    const Bytes image = BuildBiosImage(bios, 256 * 1024);
    // The segment is the top of the chip: in a 256 KB image it starts at 40000h - 10000h = 30000h.
    const Bytes segment(image.end() - 0x10000, image.end());
    const std::optional<DmiFound> found = FindDmi(segment);
    // Must be an ASSERT, because everything below dereferences the optional.
    ASSERT_TRUE(found.has_value());

    EXPECT_EQ(found->revision, bios.dmi_revision);
    EXPECT_TRUE(found->all_complete);
    EXPECT_EQ(found->walked, found->count);
    EXPECT_EQ(found->end, found->length) << "the table length covers the structures exactly";
    // The order matters as well as the set: BIOS, system, board, chassis, then the end-of-table
    // structure 127.
    EXPECT_THAT(found->types, ::testing::ElementsAre(0, 1, 2, 3, 127));

    EXPECT_EQ(found->bios_vendor, Kept(bios.bios_vendor));
    EXPECT_EQ(found->bios_version, Kept(bios.bios_version));
    EXPECT_EQ(found->bios_date, Kept(bios.bios_date));
    EXPECT_EQ(found->system_maker, Kept(bios.system_maker));
    EXPECT_EQ(found->system_product, Kept(bios.system_product));
    EXPECT_EQ(found->system_version, Kept(bios.system_version));
    EXPECT_EQ(found->system_serial, Kept(bios.system_serial));
    EXPECT_EQ(found->board_maker, Kept(bios.board_maker));
    EXPECT_EQ(found->board_product, Kept(bios.board_product));
    EXPECT_EQ(found->board_version, Kept(bios.board_version));

    // The table lies in segment F000h, where the entry point says.
    const size_t table = Long(segment, found->entry + 8);
    EXPECT_EQ(table >> 16, 0xFu);
    // The sum is an exclusive end, so a table that ends on the last byte of the segment, giving
    // exactly 10000h, is allowed.
    EXPECT_LE((table & 0xFFFF) + found->length, 0x10000u);

    // From DMI 2.1 on an SMBIOS entry point holds the DMI one at +10h.
    if (bios.dmi_revision >= 0x21) {
        // Stops the test before the unsigned subtraction below could wrap.
        ASSERT_GE(found->entry, 0x10u);
        const size_t sm = found->entry - 0x10;
        EXPECT_EQ(Text(segment, sm, 4), "_SM_");
        // The SMBIOS entry point covers the DMI one: 10h bytes of its own plus 15 give 1Fh. Since
        // the inner 15 already sum to zero, its first 16 bytes must do so on their own.
        EXPECT_EQ(segment[sm + 5], 0x1F);
        EXPECT_EQ(Sum(segment, sm, 0x1F), 0);
        // The revision is packed as two nibbles, major then minor: 21h must appear as 2 and 1 in
        // separate bytes.
        EXPECT_EQ(segment[sm + 6], bios.dmi_revision >> 4);
        EXPECT_EQ(segment[sm + 7], bios.dmi_revision & 0x0F);
        EXPECT_GE(Word(segment, sm + 8), 0x19u) << "the largest structure is at least type 1's formatted part";
    } else {
        EXPECT_NE(Text(segment, found->entry - 0x10, 4), "_SM_");
    }
}

// The case's what becomes part of the test name, so it has to be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, DmiTables, ::testing::ValuesIn(DmiCases()),
                         [](const ::testing::TestParamInfo<DmiCase>& instance) { return instance.param.what; });

TEST(DmiBlock, IsTheSameBytesTheSegmentCarries) {
    const BiosProfile bios = Board440Bx();
    // The block contains the address of its own table, so it matches the segment only when built
    // for the offset where the segment places it. The ROM size must agree too, as it is encoded in
    // the BIOS structure.
    const Bytes block = BuildDmiBlock(bios, kDmiBlockOffset, 256 * 1024);
    const Bytes segment = BuildBiosSegment(bios, 256 * 1024);
    ASSERT_LE(block.size(), kDmiBlockRoom);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), segment.begin() + kDmiBlockOffset));
}

TEST(DmiBlock, TableAddressFollowsThePlace) {
    const Bytes block = BuildDmiBlock(Board440Bx(), 0x1230, 256 * 1024);
    // The DMI entry point sits at 10h in the block and its address field at +8, hence 18h. The
    // table follows at 20h, so the value is F0000h + 1230h + 20h = F1250h.
    EXPECT_EQ(Long(block, 0x18), 0x000F1250u);
    ASSERT_EQ(block[0x20], 0) << "the table opens with the BIOS structure";
    EXPECT_EQ(block[0x20 + 0x09], 3) << "ROM size field: 256 KB is 64 KB x (3 + 1)";
}

TEST(BiosSegment, WithoutDmiNoEntryPointIsFound) {
    BiosProfile bios = Board440Bx();
    bios.dmi = false;
    const Bytes segment = BuildBiosSegment(bios, 256 * 1024);
    EXPECT_FALSE(FindDmi(segment).has_value());
    EXPECT_EQ(std::search(segment.begin(), segment.end(), std::begin("_SM_"), std::end("_SM_") - 1), segment.end());
}

TEST(BiosSegment, HoldsNoSignatureByChance) {
    // Vendor flash interfaces are found by a byte-by-byte search of the
    // segment; the generated filler must not fake one.
    const Bytes segment = BuildBiosSegment(Board440Bx(), 256 * 1024);
    for (std::string_view signature : {"$@AWDFLASH", "ASUS_FLASH", "_DMI_"}) {
        size_t hits = 0;
        for (size_t i = 0; i + signature.size() <= segment.size(); ++i) {
            hits += Text(segment, i, signature.size()) == signature;
        }
        // The single "_DMI_" allowed is the real entry point. A second one fails the test even off
        // a 16-byte boundary, where FindDmi would not look.
        EXPECT_EQ(hits, signature == "_DMI_" ? 1u : 0u) << signature;
    }
}

TEST(BiosImage, FixedPlacesHoldWhatTheFirmwareKeepsThere) {
    BiosProfile bios = Board440Bx();
    bios.award_id = "6A69KA1";
    const Bytes image = BuildBiosImage(bios, 256 * 1024);
    // The offsets below are absolute for this size: a segment offset X is found at 30000h + X, so
    // F000:EC71 is 3EC71h.
    ASSERT_EQ(image.size(), 256u * 1024);
    // Reset vector: jmp far F000:E05B, 16 bytes below the top of the chip.
    EXPECT_THAT(Bytes(image.begin() + 0x3FFF0, image.begin() + 0x3FFF5),
                ::testing::ElementsAre(0xEA, 0x5B, 0xE0, 0x00, 0xF0));
    EXPECT_EQ(Text(image, 0x3FFF5, 8), "01/01/01");
    EXPECT_EQ(image[0x3FFFE], 0xFC);
    // The Award ID area at FFFFFFE8h, padded with 00h.
    EXPECT_EQ(Text(image, 0x3FFE8, 8), std::string_view("6A69KA1\0", 8));
    // The BIOS ID text at F000:EC71, 80 bytes padded with 00h.
    EXPECT_EQ(Text(image, 0x3EC71, bios.id_text.size()), bios.id_text);
    // The text has 37 characters, so the remaining 43 bytes of the 80 must be zero.
    EXPECT_TRUE(std::all_of(image.begin() + 0x3EC71 + long(bios.id_text.size()), image.begin() + 0x3EC71 + 80,
                            [](uint8_t b) { return b == 0; }));
    // The POST entry the reset vector jumps to starts with cli.
    EXPECT_EQ(image[0x3E05B], 0xFA);
}

TEST(BiosImage, EmptyIdsLeaveZeros) {
    // With both IDs empty their areas must hold zeros, not the FFh of erased flash.
    const Bytes image = BuildBiosImage(BiosProfile{}, 256 * 1024);
    EXPECT_TRUE(std::all_of(image.begin() + 0x3FFE8, image.begin() + 0x3FFF0, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(image.begin() + 0x3EC71, image.begin() + 0x3EC71 + 80, [](uint8_t b) { return b == 0; }));
}

TEST(BiosImage, LowerPartHoldsPackedModulesThenErasedBytes) {
    const Bytes image = BuildBiosImage(Board440Bx(), 256 * 1024);
    // An LHA level-1 header: size, checksum over the rest, "-lh5-", sizes.
    size_t at = 0;
    int modules = 0;
    // Each pass starts at a module header and ends at the next one; the first place without the
    // method text ends the chain. The bound keeps the header fields read here below the segment.
    while (at + 27 < 0x30000 && Text(image, at + 2, 5) == "-lh5-") {
        // The size byte doesn't count itself or the checksum byte, hence the 2. The checksum
        // covers exactly the bytes that it does count.
        const size_t header = image[at] + 2u;
        EXPECT_EQ(image[at + 1], Sum(image, at + 2, header - 2));
        EXPECT_EQ(image[at + 20], 1) << "header level";
        EXPECT_GT(Long(image, at + 11), Long(image, at + 7)) << "packed smaller than unpacked";
        // The packed size at +7 leads to the next module: a size byte of 25 and 1000 packed bytes
        // move at by 27 + 1000 = 1027.
        at += header + Long(image, at + 7);
        ++modules;
    }
    EXPECT_GE(modules, 5);
    EXPECT_EQ(Text(image, 22, 12), "original.tmp");
    // What follows the modules up to the segment is erased flash.
    EXPECT_TRUE(std::all_of(image.begin() + long(at), image.begin() + 0x30000, [](uint8_t b) { return b == 0xFF; }));
    // With no gap at all the range above would be empty and pass, so at least one erased byte is
    // required.
    EXPECT_LT(at, 0x30000u);
    // The packed data looks packed: every byte value turns up.
    std::vector<int> seen(256, 0);
    for (size_t i = 0; i < at; ++i) seen[image[i]] = 1;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
}

TEST(BiosImage, IsTheSameBytesEveryTime) {
    const BiosProfile bios = Board440Bx();
    const Bytes first = BuildBiosImage(bios, 256 * 1024);
    EXPECT_EQ(BuildBiosImage(bios, 256 * 1024), first);
    BiosProfile other = bios;
    // Guards against an image that repeats only because it ignores the profile.
    other.board_product = "BH6 II";
    EXPECT_NE(BuildBiosImage(other, 256 * 1024), first) << "the profile's strings are in the image";
}

TEST(BiosImage, EverySizeEndsWithTheSameSegment) {
    const BiosProfile bios = Board440Bx();
    // Built with the size of the image it is compared with, because the DMI block encodes the ROM
    // size.
    const Bytes segment = BuildBiosSegment(bios, 128 * 1024);
    const Bytes image128 = BuildBiosImage(bios, 128 * 1024);
    EXPECT_TRUE(std::equal(segment.begin(), segment.end(), image128.end() - 0x10000));
    const Bytes image32 = BuildBiosImage(BiosProfile{}, 32 * 1024);
    const Bytes segment32 = BuildBiosSegment(BiosProfile{}, 32 * 1024);
    ASSERT_EQ(image32.size(), 32u * 1024);
    // A 32 KB chip is smaller than the segment and holds just its upper half, from 8000h on.
    EXPECT_TRUE(std::equal(image32.begin(), image32.end(), segment32.begin() + 0x8000));
    EXPECT_TRUE(FindDmi(segment32).has_value());
}

}  // namespace
}  // namespace romsmith::machine

namespace romsmith::machine {
namespace {

// The place is counted from the end, so it moves with the ROM size: 3FFE8h in 256 KB, 1FFE8h in
// 128 KB. An empty ID means no write here, unlike a built image, where the area is zeroed.
TEST(PlaceAwardId, WritesThePaddedIdEighteenHexBytesBelowTheTopOnly) {
    struct Case {
        const char* what;
        size_t rom_size;
        std::string award_id;
        std::string expected_area;  // the 8 bytes 18h below the top afterwards
    };
    const Case cases[] = {
        {"full ID", 0x40000, "2A69KA1U", "2A69KA1U"},
        {"short ID padded with 00h", 0x20000, "A7V266", std::string("A7V266\0\0", 8)},
        {"empty ID leaves the bytes", 0x40000, "", std::string(8, '\xFF')},
        {"longer text cut to 8", 0x10000, "6A69KA1UC", "6A69KA1U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fill of FFh makes a stray write or a wrongly written padding zero visible in the
        // checks on both sides of the area.
        std::vector<uint8_t> rom(c.rom_size, 0xFF);
        PlaceAwardId(rom, c.award_id);
        const size_t at = c.rom_size - 0x18;
        EXPECT_EQ(std::string(rom.begin() + long(at), rom.begin() + long(at) + 8), c.expected_area);
        EXPECT_TRUE(std::all_of(rom.begin(), rom.begin() + long(at), [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(rom.begin() + long(at) + 8, rom.end(), [](uint8_t b) { return b == 0xFF; }));
    }
    // 10h bytes are fewer than the 18h needed, so the place would lie before the start of the ROM.
    std::vector<uint8_t> tiny(0x10, 0xFF);
    PlaceAwardId(tiny, "2A69KA1U");
    EXPECT_EQ(tiny, std::vector<uint8_t>(0x10, 0xFF)) << "a ROM without the place keeps its bytes";
}

}  // namespace
}  // namespace romsmith::machine
