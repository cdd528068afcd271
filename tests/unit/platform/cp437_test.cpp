#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace romsmith {
namespace {

TEST(Cp437, Utf8NamesShowOneCellPerCharacter) {
    struct Case {
        const char* utf8;
        const char* cells;
    };
    const Case cases[] = {
        {"backup.bin", "backup.bin"},
        {"b\xC3\xAFos \xC3\xBCn\xC3\xAF"
         "code.bin",
         "b\x8Bos \x81n\x8B"
         "code.bin"},                    // ï ü
        {"\xC3\x96rdner", "\x99rdner"},  // Ö
        {"caf\xC3\xA9", "caf\x82"},      // é
        {"\xE2\x82\xAC.bin", "?.bin"},   // € has no cell: one "?" for its three bytes
        {"\xF0\x9F\x98\x80x", "?x"},     // a four-byte character
        {"\xE2\x96\x91", "\xB0"},        // ░, a box-drawing shade
        {"a\xFF"
         "b",
         "a?b"},              // a byte that starts no character
        {"\xC3", "?"},        // a character cut short
        {"\xC0\xAF", "??"},   // an overlong "/" is no character
        {"tab\tx", "tab?x"},  // control codes show as "?"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp437(c.utf8), c.cells);
    }
}

TEST(Cp437, EveryCellOfTheUpperHalfComesBackFromItsUtf8) {
    for (unsigned code = 0x80; code <= 0xFF; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(uint8_t(code))), std::string(1, char(code)));
    }
}

}  // namespace
}  // namespace romsmith
