// The bash completion as a user meets it: typed into an interactive bash in
// a terminal, where bash breaks words at "=" before the completion sees them.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

TEST(Completion, CompletesValuesFileNamesAndFolders) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::create_directories(box.Work() / "boards");
    WriteFile(box.Work() / "boards" / "p2b.toml", "");
    WriteFile(box.Work() / "new.bin", "");
    TmuxSession session(box, "bash --norc --noprofile", 120, 30);
    const std::string completion = (SourceDir() / "packaging" / "romsmith.bash").string();
    session.Keys("'PS1=\"> \"; source " + completion + "; romsmith() { :; }' Enter");
    ASSERT_TRUE(session.WaitFor("> ")) << session.Screen();

    struct Case {
        const char* typed;
        const char* keys;   // one Tab completes a single match, two list several
        const char* shown;  // after the completion, an X was typed: it shows whether a space came
    };
    const Case cases[] = {
        {"romsmith --screen=", "Tab Tab", "headless  plain     terminal"},
        {"romsmith --screen=pl", "Tab", "> romsmith --screen=plain X"},
        {"romsmith --assume=", "Tab Tab", "no   yes"},
        {"romsmith --hardware=n", "Tab", "> romsmith --hardware=native X"},
        {"romsmith --hardware=e", "Tab", "> romsmith --hardware=emulated X"},
        {"romsmith --write-gate=p", "Tab", "> romsmith --write-gate=per-write X"},
        {"romsmith --machine=bo", "Tab", "> romsmith --machine=boards/X"},
        {"romsmith --machine=boards/p", "Tab", "> romsmith --machine=boards/p2b.toml X"},
        {"romsmith --keys=bo", "Tab", "> romsmith --keys=boards/X"},
        {"romsmith --trace=ne", "Tab", "> romsmith --trace=new.bin X"},
        {"romsmith --screen-dump=bo", "Tab", "> romsmith --screen-dump=boards/X"},
        {"romsmith -E bo", "Tab", "> romsmith -E boards/X"},
        {"romsmith -save ne", "Tab", "> romsmith -save new.bin X"},
        {"romsmith -chip", "Tab", "> romsmith -CHIPLIST X"},
        {"romsmith --write-", "Tab", "> romsmith --write-gate=X"},
        {"romsmith --wr", "Tab", "> romsmith --writeX"},  // --write= and --write-gate=
        {"romsmith --read=ne", "Tab", "> romsmith --read=new.bin X"},
        {"romsmith --write=bo", "Tab", "> romsmith --write=boards/X"},
        {"romsmith --ver", "Tab Tab", "--verify=  --version"},
        {"romsmith --ch", "Tab", "> romsmith --chips X"},
        {"romsmith --verify=ne", "Tab", "> romsmith --verify=new.bin X"},
        {"romsmith --rest", "Tab", "> romsmith --restore X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        session.Keys("C-c");
        session.Keys("clear Enter");
        session.Keys(std::string("'") + c.typed + "' " + c.keys + " X");
        EXPECT_TRUE(session.WaitFor(c.shown, 3000)) << session.Screen();
    }
}

}  // namespace
}  // namespace romsmith::e2e
