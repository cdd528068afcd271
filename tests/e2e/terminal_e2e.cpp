// The program in a real terminal: listings pause at "-- More --" and the
// drawing stays visible after the program ends.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

TEST(Terminal, ChipListPausesAtMoreAndStopsOnQ) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    TmuxSession session(box, std::string(ROMSMITH_BINARY) + " -CHIPLIST");
    ASSERT_TRUE(session.WaitFor("-- More --")) << session.Screen();
    std::string first_page = session.Screen();
    EXPECT_NE(first_page.find("List of supported flash chips"), std::string::npos) << first_page;
    EXPECT_NE(first_page.find("  8914 - Intel 28F320J5/5V"), std::string::npos) << first_page;

    session.Keys("Space");
    ASSERT_TRUE(session.WaitFor("-- More --")) << session.Screen();

    session.Keys("q");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    std::string last = session.Screen();
    EXPECT_NE(last.find("EXIT=0"), std::string::npos) << last;
    // The list stopped: the last maker is never reached.
    EXPECT_EQ(last.find("SHARP"), std::string::npos) << last;
}

}  // namespace
}  // namespace romsmith::e2e
