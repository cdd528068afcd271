#include "ui/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace romsmith {
namespace {

struct Collected {
    std::vector<std::string> lines;
    Transcript transcript{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST(Transcript, LinesLoseTheirBellAndTrailingBlanksButKeepTheirIndent) {
    Collected c;
    c.transcript.Line("Unable to read file!\a");
    c.transcript.Line("  [BUS DEV FUN] Manually   ");
    c.transcript.Line("");
    EXPECT_EQ(c.lines, (std::vector<std::string>{"Unable to read file!", "  [BUS DEV FUN] Manually", ""}));
}

TEST(Transcript, LinesReachTheSinkInUtf8WithoutControlCodes) {
    struct Case {
        const char* name;
        bool utf8;  // given as UTF-8 (else code page 437)
        const char* given;
        const char* sink;
    };
    const Case cases[] = {
        {"screen text is converted", false, "\xAE Back b\x8Bos", "\u00AB Back b\u00EFos"},
        {"a control code shows its glyph", false, "a\x1B[2Jb", "a\u2190[2Jb"},
        {"a name as on disk stays as it is", true, "saved to b\u00EFos \u20AC.bin", "saved to b\u00EFos \u20AC.bin"},
        {"an escape code in a name cannot act", true, "saved to a\x1B[2J.bin", "saved to a\u2190[2J.bin"},
        {"nor a Latin-1 control code", true,
         "a\xC2\x9B"
         "2J",
         "a?2J"},
        {"nor a byte of no character", true,
         "a\x9B"
         "2J\xFF",
         "a?2J?"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Collected c;
        if (k.utf8) {
            c.transcript.Utf8Line(k.given);
        } else {
            c.transcript.Line(k.given);
        }
        EXPECT_EQ(c.lines, (std::vector<std::string>{k.sink}));
    }
}

TEST(Transcript, ARowIsItsTextWithoutPlacingBlanksAndWithTheAnswerAfterIt) {
    struct Case {
        const char* written;
        const char* after;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"  PROCEED [Y,N]?", "N", {"PROCEED [Y,N]? N"}},
        {"Image file name: a.bin", "", {"Image file name: a.bin"}},
        {"", "", {}},  // a blank row says nothing
        {"", "Y", {"Y"}},
    };
    for (const Case& k : cases) {
        Collected c;
        TextScreen screen;
        screen.MoveTo({.row = 22, .column = 11});
        screen.Write(k.written);
        c.transcript.Row(screen, 22, k.after);
        EXPECT_EQ(c.lines, k.expected) << k.written;
    }
}

TEST(Transcript, AScreenIsGivenThroughItsLastRowInUseAndNotRepeatedUnchanged) {
    Collected c;
    TextScreen screen;
    screen.MoveTo({.row = 2, .column = 3});
    screen.Write("RomSmith");
    screen.MoveTo({.row = 4, .column = 20});
    screen.Write("Quit");
    c.transcript.Screen(screen);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"", "  RomSmith", "", "                   Quit"}));
    c.transcript.Screen(screen);
    EXPECT_EQ(c.lines.size(), 4u) << "the same screen again adds nothing";
    screen.MoveTo({.row = 5, .column = 1});
    screen.Write("hint");
    c.transcript.Screen(screen);
    ASSERT_EQ(c.lines.size(), 9u);
    EXPECT_EQ(c.lines.back(), "hint");
}

TEST(Transcript, HeldLinesComeOnReleaseInOrderOrNotAtAllWhenDropped) {
    Collected released;
    released.transcript.Hold();
    released.transcript.Line("banner");
    released.transcript.Line("saved");
    EXPECT_TRUE(released.lines.empty());
    released.transcript.Release();
    released.transcript.Line("after");
    EXPECT_EQ(released.lines, (std::vector<std::string>{"banner", "saved", "after"}));

    Collected dropped;
    dropped.transcript.Hold();
    dropped.transcript.Line("banner");
    dropped.transcript.DropHeld();
    dropped.transcript.Release();
    dropped.transcript.Line("after");
    EXPECT_EQ(dropped.lines, (std::vector<std::string>{"after"}));
}

}  // namespace
}  // namespace romsmith
