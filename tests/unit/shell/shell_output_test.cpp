#include "shell/shell_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/transcript.h"

#include "support/shell_fixture.h"

namespace romsmith::shell {
namespace {

using testing::ProgramEnded;
using testing::ShellFixture;

TEST(PagedLine, PausesBeforeThe24thLineAndEvery24After) {
    ShellFixture f;
    // One key more than needed: a third pause within the 60 lines would read it and show up in
    // keys_read.
    f.keys = {' ', ' ', ' '};
    for (int i = 1; i <= 60; ++i) ASSERT_TRUE(f.output.PagedLine("line " + std::to_string(i)));
    // Pauses come before lines 24 and 48.
    EXPECT_EQ(f.keys_read, 2);
}

TEST(PagedLine, QOrEscapeStopsWithoutWritingTheLine) {
    for (uint8_t key : std::initializer_list<uint8_t>{uint8_t('q'), uint8_t('Q'), uint8_t(0x1B)}) {
        ShellFixture f;
        f.keys = {key};
        int written = 0;
        while (f.output.PagedLine("x")) ++written;
        EXPECT_EQ(written, 23) << int(key);
        EXPECT_NE(f.ScreenText().find("-- More --"), std::string::npos);
    }
}

TEST(PagedLine, ARedirectedListingIsNeverPaused) {
    ShellFixture f(/*stdout_redirected=*/true);
    f.output.SetPagingDisabled(true);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(f.output.PagedLine("row"));
    EXPECT_EQ(f.keys_read, 0);
    // Each row is three characters and a one-character line end, so 100 rows make 400.
    EXPECT_EQ(f.Redirected().size(), 400u);
    EXPECT_EQ(f.ScreenText().find("-- More --"), std::string::npos);
}

TEST(ShowFatal, LogsShowsInLightRedAndEndsWithExitCode1) {
    ShellFixture f;
    // A known colour beforehand lets the test see that ShowFatal restores it after writing in
    // light red.
    f.console.SetTextColor(colour::kLightGrey);
    try {
        f.output.ShowFatal("Unknown flash chip !");
        FAIL() << "ShowFatal returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exit_code, 1);
    }
    // Two line ends, then the indented text after the bell.
    EXPECT_EQ(f.screen.RowText(3).substr(0, 28), "        Unknown flash chip !");
    // Eight blanks put the text's first character in column 9. The low four bits of the attribute
    // are the foreground colour.
    EXPECT_EQ(f.screen.Cell({.row = 3, .column = 9}).attribute & 0x0F, colour::kLightRed);
    EXPECT_EQ(f.screen.Attribute() & 0x0F, colour::kLightGrey);
    EXPECT_EQ(f.tone, 0) << "no tone outside emergency mode";
}

// A file's name is UTF-8 as on disk: the screen shows a glyph per character
// ("?" where code page 437 has none), the transcript the name.
TEST(ShowFatal, ANameShowsAGlyphPerCharacterAndIsTranscribedAsOnDisk) {
    ShellFixture f;
    std::vector<std::string> transcript;
    f.console.SetTranscript(Transcript([&](std::string_view line) { transcript.emplace_back(line); }));
    EXPECT_THROW(f.output.ShowFatal("Unable to open file b\xC3\xAFos \xE2\x82\xAC.cmo !"), ProgramEnded);
    // The two bytes C3h AFh become the single glyph 8Bh, and the three bytes of the euro sign
    // become one "?".
    EXPECT_EQ(f.screen.RowText(3).substr(0, 40), "        Unable to open file b\x8Bos ?.cmo !");
    EXPECT_EQ(transcript.back(), "Unable to open file b\xC3\xAFos \xE2\x82\xAC.cmo !");
}

TEST(ShowFatal, EmergencyModeLeavesTheToneOn) {
    ShellFixture f;
    f.settings.EmergencyFile = "image.bin";
    EXPECT_THROW(f.output.ShowFatal("x"), ProgramEnded);
    EXPECT_EQ(f.tone, 1000);
}

TEST(ShowFatal, RunsTheExitProceduresLastAddedFirst) {
    ShellFixture f;
    std::string order;
    // Added first, so it must run last, and both must have run before ProgramEnded leaves
    // ShowFatal.
    f.exits.Add([&] { order += "memory "; });
    f.exits.Add([&] { order += "shell "; });
    EXPECT_THROW(f.output.ShowFatal("x"), ProgramEnded);
    EXPECT_EQ(order, "shell memory ");
}

}  // namespace
}  // namespace romsmith::shell
