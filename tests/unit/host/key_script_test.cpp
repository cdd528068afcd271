/*
 * Checks the way from key script text to the scan codes a PC keyboard would send. ParseKeyScript
 * turns text into a list of keys, LoadKeyScript fetches that text from its argument or from a
 * file, and ToKeyStroke turns one key into the bytes for pressing and releasing it.
 * KeyForCharacter and KeyForUnicode reach the same Key values from single input characters. A Key
 * holds a name or one character in code page 437, so text beyond ASCII is converted before a
 * stroke is made.
 */
#include "host/key_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

using Bytes = std::vector<uint8_t>;

// A token of one character stands for itself, a longer one has to be a key name in capitals or
// small letters, and a quoted string gives one key per character.
TEST(KeyScript, ParsesNamesCharactersAndStrings) {
    struct Case {
        std::string script;
        std::vector<Key> expected;
    };
    // Inside quotes a backslash before a quote or another backslash gives that character. Before
    // an n it stays a plain backslash: the say case ends in the two keys backslash and n, not in a
    // line end, and gives 13 keys in all.
    const std::vector<Case> cases = {
        {"", {}},
        {"  \n\t ", {}},
        {"ESC ENTER TAB BKSP",
         {Key::Named(KeyName::Escape), Key::Named(KeyName::Enter), Key::Named(KeyName::Tab),
          Key::Named(KeyName::Backspace)}},
        {"UP DOWN LEFT RIGHT HOME END PGUP PGDN DEL",
         {Key::Named(KeyName::Up), Key::Named(KeyName::Down), Key::Named(KeyName::Left), Key::Named(KeyName::Right),
          Key::Named(KeyName::Home), Key::Named(KeyName::End), Key::Named(KeyName::PageUp),
          Key::Named(KeyName::PageDown), Key::Named(KeyName::Delete)}},
        {"F1 F9 F10", {Key::Named(KeyName::F1), Key::Named(KeyName::F9), Key::Named(KeyName::F10)}},
        {"esc Enter f1", {Key::Named(KeyName::Escape), Key::Named(KeyName::Enter), Key::Named(KeyName::F1)}},
        {"Y\nn\r\n@ \\ ~", {Key::Char('Y'), Key::Char('n'), Key::Char('@'), Key::Char('\\'), Key::Char('~')}},
        {"\"a B\" ENTER", {Key::Char('a'), Key::Char(' '), Key::Char('B'), Key::Named(KeyName::Enter)}},
        {"\"say \\\"hi\\\" \\\\ \\n\"",
         {Key::Char('s'), Key::Char('a'), Key::Char('y'), Key::Char(' '), Key::Char('"'), Key::Char('h'),
          Key::Char('i'), Key::Char('"'), Key::Char(' '), Key::Char('\\'), Key::Char(' '), Key::Char('\\'),
          Key::Char('n')}},
        {"\"\"", {}},
        // Beyond ASCII, a character is typed by its code page 437 code.
        {"é \"bïos ü.bin\"",
         {Key::Char('\x82'), Key::Char('b'), Key::Char('\x8B'), Key::Char('o'), Key::Char('s'), Key::Char(' '),
          Key::Char('\x81'), Key::Char('.'), Key::Char('b'), Key::Char('i'), Key::Char('n')}},
        {"\"Ördner\" ß",
         {Key::Char('\x99'), Key::Char('r'), Key::Char('d'), Key::Char('n'), Key::Char('e'), Key::Char('r'),
          Key::Char('\xE1')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto result = ParseKeyScript(c.script);
        EXPECT_TRUE(result.ok()) << result.message();
        if (result.ok()) {
            EXPECT_EQ(*result, c.expected);
        }
    }
}

TEST(KeyScript, ReportsEachBadTokenWithItsPlace) {
    struct Case {
        std::string script;
        std::string error;
    };
    // The place is that of the first fault, counted from 1. In the first script ENTER takes
    // columns 1 to 5 and the blank column 6, so the bad name starts at 7; a line end starts the
    // columns anew. An unclosed string is reported at its opening quote, a bad character inside a
    // string at its own column. A string has to close on the line it began.
    const std::vector<Case> cases = {
        {"ENTER ESCAPE", "line 1, column 7: unknown key name \"ESCAPE\""},
        {"F11", "line 1, column 1: unknown key name \"F11\""},
        {"Y\n  ab", "line 2, column 3: unknown key name \"ab\""},
        {"\"abc", "line 1, column 1: string without its closing quote"},
        {"x \"ab\ncd\"", "line 1, column 3: string without its closing quote"},
        {"\"ab\"cd", "line 1, column 5: text right after the closing quote (separate tokens with a blank)"},
        {"€", "line 1, column 1: character '€' cannot be typed (code page 437 has no such character)"},
        {"\xC3", "line 1, column 1: character C3h cannot be typed on a US keyboard"},
        {"ÄÖ x \x01", "line 1, column 1: unknown key name \"ÄÖ\""},
        {"ENTER \x01", "line 1, column 7: character 01h cannot be typed on a US keyboard"},
        {"\"n€\"", "line 1, column 3: character '€' in a string cannot be typed (code page 437 has no such character)"},
        {"\"n\xC3\"", "line 1, column 3: character C3h in a string cannot be typed (write key names outside quotes)"},
        {"\"a\tb\"", "line 1, column 3: character 09h in a string cannot be typed (write key names outside quotes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto result = ParseKeyScript(c.script);
        EXPECT_FALSE(result.ok());
        if (!result.ok()) {
            EXPECT_EQ(result.message(), c.error);
        }
    }
    // Columns count characters, not bytes.
    EXPECT_EQ(ParseKeyScript("\"é€\" BAD").message(),
              "line 1, column 3: character '€' in a string cannot be typed (code page 437 has no such character)");
    // The quotes and two letters fill columns 1 to 4 and the blank column 5, which puts BAD at 6.
    // Each é is two bytes in UTF-8, so a count of bytes would give 8.
    EXPECT_EQ(ParseKeyScript("\"éé\" BAD").message(), "line 1, column 6: unknown key name \"BAD\"");
    EXPECT_EQ(ParseKeyScript("\"ab\" ÄÄ BAD").message(), "line 1, column 6: unknown key name \"ÄÄ\"");
}

TEST(KeyScript, LoadsFromTextAfterAnAtSignOrFromAFile) {
    const auto inline_script = LoadKeyScript("@Y ENTER");
    ASSERT_TRUE(inline_script.ok()) << inline_script.message();
    EXPECT_EQ(*inline_script, (std::vector<Key>{Key::Char('Y'), Key::Named(KeyName::Enter)}));
    // The at sign is not counted: Y is column 1, the blank column 2, and BAD starts at 3. Inline
    // text has no file name to show, so the message begins with the bare words.
    EXPECT_EQ(LoadKeyScript("@Y BAD").message(), "key script: line 1, column 3: unknown key name \"BAD\"");

    testing::TemporaryFolder folder;
    folder.WriteFile("keys.txt", "DOWN\nENTER\n\"backup.bin\" ENTER\n");
    const auto from_file = LoadKeyScript(folder / "keys.txt");
    ASSERT_TRUE(from_file.ok()) << from_file.message();
    // DOWN and ENTER, the ten characters of backup.bin and the last ENTER make 13 keys; quotes and
    // line ends add none.
    EXPECT_EQ(from_file->size(), 13u);
    EXPECT_EQ(from_file->front(), Key::Named(KeyName::Down));
    EXPECT_EQ((*from_file)[2], Key::Char('b'));

    folder.WriteFile("bad.txt", "ENTER\nNOPE\n");
    EXPECT_EQ(LoadKeyScript(folder / "bad.txt").message(),
              "key script " + (folder / "bad.txt") + ": line 2, column 1: unknown key name \"NOPE\"");
    EXPECT_EQ(LoadKeyScript(folder / "missing.txt").message(),
              "key script " + (folder / "missing.txt") + ": cannot open: No such file or directory");
    // Opening a directory for reading can succeed on Linux and fail at the first read, so a check
    // of the open alone would let it pass as a script.
    EXPECT_FALSE(LoadKeyScript(folder.path().string()).ok());  // a directory
}

TEST(KeyStroke, SendsSet1CodesWithShiftAndExtendedPrefixes) {
    struct Case {
        Key key;
        Bytes press;
        Bytes release;
    };
    // The release code is the press code with its top bit set: 1Eh becomes 9Eh. Shift (2Ah) goes
    // down first and comes up last, so it covers the whole key. E0h stands before both codes of
    // the arrow and editing keys: E0h 4Fh is End, a bare 4Fh the keypad's 1. For 139, Alt goes
    // down (38h), then 1, 3 and 9 are each pressed and released within the press bytes, and
    // releasing Alt (B8h) completes the character.
    const std::vector<Case> cases = {
        {Key::Char('a'), {0x1E}, {0x9E}},
        {Key::Char('A'), {0x2A, 0x1E}, {0x9E, 0xAA}},
        {Key::Char('@'), {0x2A, 0x03}, {0x83, 0xAA}},
        {Key::Char('2'), {0x03}, {0x83}},
        {Key::Char('m'), {0x32}, {0xB2}},
        {Key::Char('?'), {0x2A, 0x35}, {0xB5, 0xAA}},
        {Key::Char('\''), {0x28}, {0xA8}},
        {Key::Char('"'), {0x2A, 0x28}, {0xA8, 0xAA}},
        {Key::Char('|'), {0x2A, 0x2B}, {0xAB, 0xAA}},
        {Key::Char(' '), {0x39}, {0xB9}},
        {Key::Named(KeyName::Enter), {0x1C}, {0x9C}},
        {Key::Named(KeyName::Escape), {0x01}, {0x81}},
        {Key::Named(KeyName::Tab), {0x0F}, {0x8F}},
        {Key::Named(KeyName::Backspace), {0x0E}, {0x8E}},
        {Key::Named(KeyName::Up), {0xE0, 0x48}, {0xE0, 0xC8}},
        {Key::Named(KeyName::Down), {0xE0, 0x50}, {0xE0, 0xD0}},
        {Key::Named(KeyName::Left), {0xE0, 0x4B}, {0xE0, 0xCB}},
        {Key::Named(KeyName::Right), {0xE0, 0x4D}, {0xE0, 0xCD}},
        {Key::Named(KeyName::Home), {0xE0, 0x47}, {0xE0, 0xC7}},
        {Key::Named(KeyName::End), {0xE0, 0x4F}, {0xE0, 0xCF}},
        {Key::Named(KeyName::PageUp), {0xE0, 0x49}, {0xE0, 0xC9}},
        {Key::Named(KeyName::PageDown), {0xE0, 0x51}, {0xE0, 0xD1}},
        {Key::Named(KeyName::Delete), {0xE0, 0x53}, {0xE0, 0xD3}},
        {Key::Named(KeyName::F1), {0x3B}, {0xBB}},
        {Key::Named(KeyName::F10), {0x44}, {0xC4}},
        // Alt held over the code's digits on the numeric keypad.
        {Key::Char('\x8B'), {0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x49, 0xC9}, {0xB8}},  // 139
        {Key::Char('\x81'), {0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x49, 0xC9}, {0xB8}},  // 129
        {Key::Char('\xFF'), {0x38, 0x50, 0xD0, 0x4C, 0xCC, 0x4C, 0xCC}, {0xB8}},  // 255
        {Key::Char('\xA0'), {0x38, 0x4F, 0xCF, 0x4D, 0xCD, 0x52, 0xD2}, {0xB8}},  // 160
        {Key::Char('\xE0'), {0x38, 0x50, 0xD0, 0x50, 0xD0, 0x4B, 0xCB}, {0xB8}},  // 224
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.key.name) << " '" << c.key.character << "'");
        const dos_runtime::KeyStroke stroke = ToKeyStroke(c.key);
        EXPECT_EQ(stroke.press, c.press);
        EXPECT_EQ(stroke.release, c.release);
    }
}

// The reader of the program turns scan codes back into characters with the
// US tables; every printable character must come back as itself.
TEST(KeyStroke, EveryPrintableCharacterHasADistinctStroke) {
    std::vector<Bytes> seen;
    // Runs from the space to the tilde, 95 characters. 7Fh is also the largest value of a signed
    // char, so a loop that included it with <= would not end.
    for (char c = 0x20; c < 0x7F; ++c) {
        SCOPED_TRACE(c);
        const dos_runtime::KeyStroke stroke = ToKeyStroke(Key::Char(c));
        if (stroke.press.empty()) {
            ADD_FAILURE() << "no keys for a printable character";
            continue;
        }
        const bool shifted = stroke.press.front() == 0x2A;
        EXPECT_EQ(stroke.press.size(), shifted ? 2u : 1u);
        EXPECT_EQ(shifted,
                  (c >= 'A' && c <= 'Z') || std::string("~!@#$%^&*()_+{}|:\"<>?").find(c) != std::string::npos);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), stroke.press), seen.end()) << "same keys as another character";
        seen.push_back(stroke.press);
    }
    EXPECT_TRUE(ToKeyStroke(Key::Char('\x01')).press.empty());
    EXPECT_TRUE(ToKeyStroke(Key::Char('\x7F')).press.empty());
}

// Terminals differ in sending 08h or 7Fh for Backspace, so both give that key. C3h by itself is
// the first byte of a UTF-8 sequence, not a character, and gives no key.
TEST(KeyForCharacter, GivesKeysToLineEndsAndEditingCharactersOnly) {
    EXPECT_EQ(KeyForCharacter('\n'), Key::Named(KeyName::Enter));
    EXPECT_EQ(KeyForCharacter('\r'), Key::Named(KeyName::Enter));
    EXPECT_EQ(KeyForCharacter('\t'), Key::Named(KeyName::Tab));
    EXPECT_EQ(KeyForCharacter('\b'), Key::Named(KeyName::Backspace));
    EXPECT_EQ(KeyForCharacter('\x7F'), Key::Named(KeyName::Backspace));
    EXPECT_EQ(KeyForCharacter('\x1B'), Key::Named(KeyName::Escape));
    EXPECT_EQ(KeyForCharacter('q'), Key::Char('q'));
    EXPECT_EQ(KeyForCharacter('\x01'), std::nullopt);
    EXPECT_EQ(KeyForCharacter('\xC3'), std::nullopt);
}

// Takes a whole code point, so ï (U+00EF) becomes 8Bh, its place in code page 437, and a character
// without a place there gives no key.
TEST(KeyForUnicode, TypesTheCharactersCodePage437Has) {
    const std::vector<std::pair<char32_t, std::optional<Key>>> cases = {
        {U'q', Key::Char('q')},         {U'\r', Key::Named(KeyName::Enter)},
        {U'\u00EF', Key::Char('\x8B')},  // ï
        {U'\u00D6', Key::Char('\x99')},  // Ö
        {U'\u00A0', Key::Char('\xFF')},  // no-break space
        {U'\u03C0', Key::Char('\xE3')},  // π
        {U'\u20AC', std::nullopt},       // €
        {U'\u263A', std::nullopt},       // ☺, the glyph of 01h: no character of a name
        {U'\u00C0', std::nullopt},       // À
        {U'\U0001F600', std::nullopt},  {U'\x01', std::nullopt},
    };
    for (const auto& [character, key] : cases) {
        SCOPED_TRACE(unsigned(character));
        EXPECT_EQ(KeyForUnicode(character), key);
    }
}

}  // namespace
}  // namespace romsmith::host
