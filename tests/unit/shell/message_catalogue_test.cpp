#include "shell/message_catalogue.h"

#include <gtest/gtest.h>

namespace romsmith::shell {
namespace {

// Every number the shell asks for; only 97 is empty in English.
constexpr uint16_t kUsedNumbers[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 18, 19, 20, 21,  22,  23,  24,  25,  26,  27,  28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  49,  50,  51,  52,  53,  54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 70, 79,  80,  81,  82,  83,  84,  85,  86,
    87, 88, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 105, 106, 107, 108, 109, 110, 111, 112, 115,
    116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 133, 134, 135, 136,
    137, 138, 139};

MessageCatalogue English() {
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    catalogue.SelectLanguage(1);
    return catalogue;
}

TEST(MessageCatalogue, EveryUsedNumberHasATextInEnglish) {
    MessageCatalogue catalogue = English();
    for (uint16_t n : kUsedNumbers) {
        if (n == 97)
            EXPECT_EQ(catalogue.GetMessage(n), "");
        else
            EXPECT_FALSE(catalogue.GetMessage(n).empty()) << n;
    }
}

TEST(MessageCatalogue, BlanksBellsAndCodePageCharactersAreExact) {
    MessageCatalogue c = English();
    EXPECT_EQ(c.GetMessage(4), "         FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
    EXPECT_EQ(c.GetMessage(9), "FILE SIZE DOES NOT MATCH FLASH ROM CHIP SIZE!\a");
    EXPECT_EQ(c.GetMessage(18), " data file name: ");
    EXPECT_EQ(c.GetMessage(51), "              Flash ROM chip: ");
    EXPECT_EQ(c.GetMessage(51).size(), 30u) << "labels end in column 31 when written from column 2";
    for (uint16_t label : std::initializer_list<uint16_t>{53, 61, 62, 66}) EXPECT_EQ(c.GetMessage(label).size(), 30u) << label;
    EXPECT_EQ(c.GetMessage(79), "\xAE Back to main menu");
    EXPECT_EQ(c.GetMessage(91), "ADVANCED submenu \xAF");
    EXPECT_EQ(c.GetMessage(101), "CMOS submenu \xAF");
    EXPECT_EQ(c.GetMessage(95), " !\a");
    EXPECT_EQ(c.GetMessage(99), " bytes !\a");
    EXPECT_EQ(c.YesKey(), 'Y');
    EXPECT_EQ(c.NoKey(), 'N');
}

void FillOther(MessageCatalogue& c) { c.SetMessage(105, "JN"); }

TEST(MessageCatalogue, Message105DecidesTheAnswerKeys) {
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    ASSERT_TRUE(catalogue.RegisterLanguage("Deutsch", FillOther));
    EXPECT_EQ(catalogue.LanguageCount(), 2);
    catalogue.SelectLanguage(2);
    EXPECT_EQ(catalogue.YesKey(), 'J');
    EXPECT_EQ(catalogue.NoKey(), 'N');
}

TEST(MessageCatalogue, BoundsAreKept) {
    MessageCatalogue catalogue;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(catalogue.RegisterLanguage("L", FillOther));
    EXPECT_FALSE(catalogue.RegisterLanguage("sixth", FillOther));
    catalogue.SetMessage(151, "beyond");
    catalogue.SetMessage(0, "zero");
    EXPECT_EQ(catalogue.GetMessage(151), "");
    EXPECT_EQ(catalogue.GetMessage(0), "");
    EXPECT_EQ(catalogue.LanguageName(9), "");
}

}  // namespace
}  // namespace romsmith::shell
