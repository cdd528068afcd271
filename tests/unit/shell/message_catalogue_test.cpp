/*
 * Checks the table of numbered message slots and the languages that fill it. A language is
 * registered with a name and a fill function, then selected by its number, counted from 1 in order
 * of registration; after that GetMessage, YesKey and NoKey answer from the filled slots. The tests
 * cover the English texts, the numbering of the ids and the limits on slots and languages.
 */
#include "shell/message_catalogue.h"

#include <gtest/gtest.h>

namespace romsmith::shell {
namespace {

// A slot by its number, as another language unit fills it.
constexpr MessageId Slot(uint16_t number) { return MessageId{number}; }

MessageCatalogue English() {
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    catalogue.SelectLanguage(1);
    return catalogue;
}

TEST(MessageCatalogue, EveryIdHasATextInEnglish) {
    MessageCatalogue catalogue = English();
    for (MessageId id : kEveryMessageId) {
        if (id == MessageId::BeforeCmos)
            EXPECT_EQ(catalogue.GetMessage(id), "") << "lets another language put words before \"CMOS\"";
        else
            EXPECT_FALSE(catalogue.GetMessage(id).empty()) << MessageNumber(id);
    }
}

TEST(MessageCatalogue, EveryIdHasASlotOfItsOwn) {
    // Starting from 0 and demanding a strict increase rules out duplicates without remembering the
    // earlier numbers.
    uint16_t previous = 0;
    for (MessageId id : kEveryMessageId) {
        const uint16_t number = MessageNumber(id);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, MessageCatalogue::kSlots);
        EXPECT_GT(number, previous) << "ids in number order, none shares a slot";
        previous = number;
    }
}

TEST(MessageCatalogue, BlanksBellsAndCodePageCharactersAreExact) {
    MessageCatalogue c = English();
    EXPECT_EQ(c.GetMessage(Slot(4)), "         FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
    EXPECT_EQ(c.GetMessage(Slot(9)), "FILE SIZE DOES NOT MATCH FLASH ROM CHIP SIZE!\a");
    EXPECT_EQ(c.GetMessage(Slot(18)), " data file name: ");
    EXPECT_EQ(c.GetMessage(Slot(51)), "              Flash ROM chip: ");
    EXPECT_EQ(c.GetMessage(Slot(51)).size(), 30u) << "labels end in column 31 when written from column 2";
    for (uint16_t label : std::initializer_list<uint16_t>{53, 61, 62, 66})
        EXPECT_EQ(c.GetMessage(Slot(label)).size(), 30u) << label;
    // AEh and AFh are the double angle quotes of code page 437. The blank after \xAE also ends the
    // escape; without it the B of "Back" would be read as another hex digit.
    EXPECT_EQ(c.GetMessage(Slot(79)), "\xAE Back to main menu");
    EXPECT_EQ(c.GetMessage(Slot(91)), "ADVANCED submenu \xAF");
    EXPECT_EQ(c.GetMessage(Slot(101)), "CMOS submenu \xAF");
    EXPECT_EQ(c.GetMessage(Slot(95)), " !\a");
    EXPECT_EQ(c.GetMessage(Slot(99)), " bytes !\a");
    EXPECT_EQ(c.YesKey(), 'Y');
    EXPECT_EQ(c.NoKey(), 'N');
}

// Fills slot 105 alone: its first character becomes the yes key and its second the no key.
void FillOther(MessageCatalogue& c) { c.SetMessage(Slot(105), "JN"); }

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
    // RegisterLanguages is not called here, so five places are free. The repeated name "L" is
    // accepted; the sixth registration fails on the count.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(catalogue.RegisterLanguage("L", FillOther));
    EXPECT_FALSE(catalogue.RegisterLanguage("sixth", FillOther));
    // Slots 0 and 151 lie just outside the valid range: setting them must do no harm, and reading
    // them gives an empty text.
    catalogue.SetMessage(Slot(151), "beyond");
    catalogue.SetMessage(Slot(0), "zero");
    EXPECT_EQ(catalogue.GetMessage(Slot(151)), "");
    EXPECT_EQ(catalogue.GetMessage(Slot(0)), "");
    EXPECT_EQ(catalogue.LanguageName(9), "");
}

}  // namespace
}  // namespace romsmith::shell
