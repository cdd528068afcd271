/*
 * Checks three sources that hand out key strokes one at a time through NextKey: a ready script,
 * bytes from a pipe, and a curses terminal. A source can call a given function once for each
 * NextKey, which lets the caller bring the screen up to date while the program waits, and it gives
 * an empty result at its end. ClassifyTerminalInput, the step from curses input to keys, is tested
 * by itself without a terminal. The tests count the calls as well as the keys.
 */
#include "host/key_sources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

// Has to stand before curses.h, which looks at it to decide whether to declare the wide-character
// interface.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/terminal_renderer.h"
#include "pseudo_terminal.h"

namespace romsmith::host {
namespace {

dos_runtime::KeyStroke StrokeOf(Key key) { return ToKeyStroke(key); }

void ExpectStroke(const std::optional<dos_runtime::KeyStroke>& stroke, Key key) {
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->press, StrokeOf(key).press);
    EXPECT_EQ(stroke->release, StrokeOf(key).release);
}

TEST(ScriptKeySource, GivesTheScriptThenEndsAndWaitsAreAnnouncedEachTime) {
    int waits = 0;
    ScriptKeySource source({Key::Char('Y'), Key::Named(KeyName::Up)}, [&] { ++waits; });
    ExpectStroke(source.NextKey(), Key::Char('Y'));
    ExpectStroke(source.NextKey(), Key::Named(KeyName::Up));
    EXPECT_EQ(source.NextKey(), std::nullopt);
    EXPECT_EQ(source.NextKey(), std::nullopt);
    // The last screen before the end is announced too, for the trace.
    EXPECT_EQ(waits, 4);
}

// The pipe plays the part of standard input. EndInput sets the write end to -1 so that TearDown
// does not close that number twice, which could hit a descriptor opened since.
class StdinKeySourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(pipe_), 0); }
    void TearDown() override {
        ::close(pipe_[0]);
        if (pipe_[1] >= 0) ::close(pipe_[1]);
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void EndInput() {
        ::close(pipe_[1]);
        pipe_[1] = -1;
    }
    int pipe_[2] = {-1, -1};
};

// Carriage return then line feed is one Enter, but line feed then carriage return is two. The text
// is split after 01h and C3h because a following c or d would be read as one more digit of the hex
// escape.
TEST_F(StdinKeySourceTest, TypesBytesAsCharactersWithEachLineEndOneEnter) {
    // é and ï are typed by their code page 437 codes; € (no code), a lone
    // continuation byte, a character cut short by a plain one and 01h are
    // passed over.
    Send(
        "y\r\nN\n\rab\xC3\xA9\x01"
        "c\xE2\x82\xAC\x80\xC3"
        "d\xC3\xAF");
    EndInput();
    int waits = 0;
    StdinKeySource source(pipe_[0], [&] { ++waits; });
    const Key enter = Key::Named(KeyName::Enter);
    for (Key expected : {Key::Char('y'), enter, Key::Char('N'), enter, enter, Key::Char('a'), Key::Char('b'),
                         Key::Char('\x82'), Key::Char('c'), Key::Char('d'), Key::Char('\x8B')}) {
        ExpectStroke(source.NextKey(), expected);
    }
    EXPECT_EQ(source.NextKey(), std::nullopt);
    EXPECT_EQ(source.NextKey(), std::nullopt);
    // Eleven keys and two empty results: bytes that are passed over bring no wait of their own.
    EXPECT_EQ(waits, 13);
}

TEST_F(StdinKeySourceTest, CarriageReturnAndLineFeedInSeparateReadsAreOneEnter) {
    StdinKeySource source(pipe_[0]);
    Send("x\r");
    ExpectStroke(source.NextKey(), Key::Char('x'));
    // The pipe is empty here and its write end still open, so Enter has to be given without
    // waiting to see whether a line feed follows; the line feed is dropped when it comes.
    ExpectStroke(source.NextKey(), Key::Named(KeyName::Enter));
    Send("\nz");
    EndInput();
    ExpectStroke(source.NextKey(), Key::Char('z'));
    EXPECT_EQ(source.NextKey(), std::nullopt);
}

// The flag is needed because curses numbers its keys in a range that characters use too: KEY_DOWN
// is 258, also the code point of a letter. An empty TerminalInput stands for input without a key,
// such as F11, while Refuse marks a character that code page 437 cannot give.
TEST(ClassifyTerminalInput, MapsTerminalKeysToPcKeys) {
    using Kind = TerminalInput::Kind;
    struct Case {
        bool function_key;
        unsigned code;
        TerminalInput expected;
    };
    auto key = [](Key k) { return TerminalInput{Kind::Key, k}; };
    const std::vector<Case> cases = {
        {false, 'x', key(Key::Char('x'))},
        {false, '\r', key(Key::Named(KeyName::Enter))},
        {false, '\n', key(Key::Named(KeyName::Enter))},
        {false, 0x1B, key(Key::Named(KeyName::Escape))},
        {false, 0x7F, key(Key::Named(KeyName::Backspace))},
        {false, '\t', key(Key::Named(KeyName::Tab))},
        {false, 0x03, {Kind::Break, {}}},
        {false, 0xE9, key(Key::Char('\x82'))},  // é, typed by its code page 437 code
        {false, 0x20AC, {Kind::Refuse, {}}},    // €: code page 437 has none
        {false, 0x263A, {Kind::Refuse, {}}},
        {false, 0x01, {}},
        {true, KEY_UP, key(Key::Named(KeyName::Up))},
        {true, KEY_DOWN, key(Key::Named(KeyName::Down))},
        {true, KEY_LEFT, key(Key::Named(KeyName::Left))},
        {true, KEY_RIGHT, key(Key::Named(KeyName::Right))},
        {true, KEY_HOME, key(Key::Named(KeyName::Home))},
        {true, KEY_END, key(Key::Named(KeyName::End))},
        {true, KEY_PPAGE, key(Key::Named(KeyName::PageUp))},
        {true, KEY_NPAGE, key(Key::Named(KeyName::PageDown))},
        {true, KEY_DC, key(Key::Named(KeyName::Delete))},
        {true, KEY_BACKSPACE, key(Key::Named(KeyName::Backspace))},
        {true, KEY_ENTER, key(Key::Named(KeyName::Enter))},
        {true, unsigned(KEY_F(1)), key(Key::Named(KeyName::F1))},
        {true, unsigned(KEY_F(10)), key(Key::Named(KeyName::F10))},
        {true, unsigned(KEY_F(11)), {}},
        {true, KEY_RESIZE, {Kind::Resize, {}}},
        {true, KEY_IC, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.function_key << " " << c.code);
        EXPECT_EQ(ClassifyTerminalInput(c.function_key, c.code), c.expected);
    }
}

TEST(TerminalKeySource, ReadsKeysFromTheTerminalUntilCtrlC) {
    testing::TerminalEnvironment environment;
    testing::PseudoTerminal terminal(80, 25);
    TextScreen screen;
    TerminalRenderer renderer(screen);
    ASSERT_TRUE(renderer.Start(terminal.output(), terminal.input(), "xterm").ok());
    // Asked after Start, as tigetstr needs a terminal description that is set up. It gives null
    // for a missing string and -1 for a name that is no string capability, so both are ruled out
    // before use.
    const char* up = tigetstr("kcuu1");
    const char* f1 = tigetstr("kf1");
    ASSERT_TRUE(up != nullptr && up != (char*)-1 && f1 != nullptr && f1 != (char*)-1);

    int waits = 0;
    TerminalKeySource source(renderer, [&] {
        ++waits;
        renderer.Refresh();
    });
    terminal.Type(std::string("a") + up + f1 + "\r");
    ExpectStroke(source.NextKey(), Key::Char('a'));
    ExpectStroke(source.NextKey(), Key::Named(KeyName::Up));
    ExpectStroke(source.NextKey(), Key::Named(KeyName::F1));
    ExpectStroke(source.NextKey(), Key::Named(KeyName::Enter));
    terminal.Type("\x1B");  // a lone Escape, told from a sequence by the delay
    ExpectStroke(source.NextKey(), Key::Named(KeyName::Escape));
    // A sequence xterm's table does not know is dropped whole, not taken
    // for Escape followed by characters.
    terminal.Type("\x1B[99~b");
    ExpectStroke(source.NextKey(), Key::Char('b'));
    // In a UTF-8 locale ï is typed by its code page 437 code; the euro sign,
    // which code page 437 lacks, is not typed.
    terminal.Type(
        "\xC3\xAF\xE2\x82\xAC"
        "c");
    ExpectStroke(source.NextKey(), Key::Char('\x8B'));
    ExpectStroke(source.NextKey(), Key::Char('c'));
    terminal.Type("\x03");
    EXPECT_EQ(source.NextKey(), std::nullopt);
    // Four keys from the first text, then Escape, b, ï, c and Ctrl+C make nine; the dropped
    // sequence and the euro sign cause no further wait.
    EXPECT_EQ(waits, 9);
    renderer.Stop();
    EXPECT_EQ(source.NextKey(), std::nullopt);  // no terminal any more
}

}  // namespace
}  // namespace romsmith::host
