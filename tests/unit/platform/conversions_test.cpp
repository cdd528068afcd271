/*
 * Checks the hex and decimal text conversions: fixed-width hex output, a hex reader that takes odd
 * input without failing, and shortest decimal output.
 */
#include "platform/conversions.h"

#include <gtest/gtest.h>

namespace romsmith {
namespace {

TEST(Conversions, HexTextsHaveFixedWidth) {
    EXPECT_EQ(HexByte(10), "0A");
    EXPECT_EQ(HexByte(0xFF), "FF");
    EXPECT_EQ(HexWord(0), "0000");
    EXPECT_EQ(HexWord(0xBF07), "BF07");
    EXPECT_EQ(HexLong(4096), "00001000");
    EXPECT_EQ(HexLong(0xFFFC5555u), "FFFC5555");
}

struct ParseHexCase {
    const char* text;
    uint32_t value;
};

class ParseHexTest : public ::testing::TestWithParam<ParseHexCase> {};

TEST_P(ParseHexTest, ReadsDigitsFromTheRight) {
    EXPECT_EQ(ParseHex(GetParam().text), GetParam().value) << GetParam().text;
}

// A character that is no hex digit counts as a zero but keeps its place, so "1G" gives 16. Of nine
// digits the leftmost falls out of the 32 bits: "123456789" gives 23456789h. An empty text gives
// 0.
INSTANTIATE_TEST_SUITE_P(Cases, ParseHexTest,
                         ::testing::Values(ParseHexCase{"1f", 31}, ParseHexCase{"1F", 31}, ParseHexCase{"1G", 16},
                                           ParseHexCase{"", 0}, ParseHexCase{"123456789", 0x23456789u},
                                           ParseHexCase{"2FF", 0x2FF}, ParseHexCase{"FFFFFFFF", 0xFFFFFFFFu},
                                           ParseHexCase{"xyz", 0}));

TEST(Conversions, IntToTextIsShortestDecimal) {
    EXPECT_EQ(IntToText(-5), "-5");
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(114), "114");
}

}  // namespace
}  // namespace romsmith
