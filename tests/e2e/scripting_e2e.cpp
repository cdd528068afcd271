// What a shell script needs from a run: mistyped options named (or refused
// with --strict), questions answered without keys (--assume), the machine
// named at the start, and sequences that say what they sent.
#include <gtest/gtest.h>

#include "support/colour_escapes.h"
#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Scripting, IgnoredWordsAreNamedAndStrictRefusesThemBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {{"-SAV", "x.bin", "-QUIT"},
         {"romsmith: warning: '-SAV' matches no option and is ignored",
          "romsmith: warning: 'x.bin' is no option's parameter and is ignored"}},
        {{"/2", "-QUIT"}, {"romsmith: warning: '/2' matches no option and is ignored"}},
        {{"-FORCE", "BFB6", "-SAVE", "x.bin", "-PCIROM", "-QUIT", "extra"},
         {"romsmith: warning: 'extra' is no option's parameter and is ignored"}},
        {{"-SAVE", "x.bin", "-CTFLASH", "300", "-QUIT"}, {}},
        {{"-E", "-LOG", "-H", "after"}, {}},  // -E takes -LOG; the help ends the reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        Sandbox box;
        Result run = box.Run(c.words);
        for (const std::string& warning : c.warnings) EXPECT_TRUE(Has(run.err, warning + "\n")) << run.err;
        if (c.warnings.empty()) { EXPECT_FALSE(Has(run.err, "warning")) << run.err; }

        std::vector<std::string> strict = c.words;
        strict.insert(strict.begin(), "--strict");
        Sandbox strict_box;
        Result refused = strict_box.Run(strict);
        if (c.warnings.empty()) continue;
        EXPECT_EQ(refused.exit_code, 2);
        EXPECT_FALSE(fs::exists(strict_box.Work() / "x.bin")) << "nothing ran";
        EXPECT_TRUE(Has(refused.err, c.warnings[0])) << refused.err;
    }
}

TEST(Scripting, AssumedAnswersTakeNoKeys) {
    struct Case {
        const char* assume;
        int exit_code;
        const char* answer_line;
        int writes;  // how many times the chip was written
    };
    const Case cases[] = {
        {"--assume=no", 3, "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]? N", 1},
        // A lasting fault: an assumed yes retries a few times, then gives up.
        {"--assume=yes", 3, "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]? Y", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assume);
        Sandbox box;
        fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x30000]\n");
        WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 17));
        Result run = box.Run(On(profile, {c.assume, "-LOG", "-E", "new.bin"}));  // standard input: /dev/null
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_TRUE(Has(run.out, std::string(c.answer_line) + "\n")) << run.out;
        EXPECT_TRUE(Has(run.out, "Flashing failed\n")) << run.out;
        std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        int writes = 0;
        for (size_t at = 0; (at = log.find("b long BIOS image to", at)) != std::string::npos; ++at) ++writes;
        EXPECT_EQ(writes, c.writes) << log;
    }
}

TEST(Scripting, TheStartNamesTheMachineInTheTranscriptAndTheLog) {
    Sandbox box;
    Result run = box.Run({"-LOG", "-SAVE", "old.bin", "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string line = "Machine: Intel 440BX + PIIX4E, SST 39SF020A (" +
                             (box.DefaultMachine() / "profile.toml").string() + ")";
    EXPECT_TRUE(Has(run.out, "\n" + line + "\n")) << run.out;
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), ": " + line + "\r\n"));

    fs::path profile = MachineWithChip(box, "DA8C");
    Result other = box.Run(On(profile, {"-QUIT"}));
    EXPECT_TRUE(Has(other.out, "Machine: 440BX with DA8C (" + profile.string() + ")\n")) << other.out;
}

TEST(Scripting, RepairAndUnlockSayWhatTheySent) {
    struct Case {
        std::vector<std::string> words;
        const char* said;
    };
    const Case cases[] = {
        {{"-LOG", "-FORCE", "BFB6", "-REPAIR"}, "Chip ID repair sequence sent for ID BFB6; a restart shows the result"},
        {{"-LOG", "-UNLOCK"}, "Boot block unlock sequence sent; a restart shows the result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Sandbox box;
        Result run = box.Run(c.words);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(Has(run.out, std::string(c.said) + "\n")) << run.out;
        EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), std::string(": ") + c.said + "\r\n"));
    }
}

// NO_COLOR and -MONO: not one colour reaches the terminal, the selected
// item stays marked by reverse video.
TEST(Scripting, NoColorAndMonoSendNoColour) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    struct Case {
        const char* environment;
        const char* words;
        bool coloured;
    };
    const Case cases[] = {
        {"", "", true}, {"NO_COLOR=1", "", false}, {"NO_COLOR=", "", true}, {"", " -MONO", false}, {"", " /mono", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + c.words);
        Sandbox box;
        fs::path profile = MachineWithChip(box, "BFB6");
        TmuxSession session(box, std::string("env ") + c.environment + " TERM=tmux-256color " + ROMSMITH_BINARY +
                                     " --machine=" + profile.string() + c.words);
        if (!session.WaitFor("Write backup BIOS image from memory to file")) {
            ADD_FAILURE() << "the main menu did not come\n" << session.Screen();
            continue;
        }
        const std::string screen = session.ScreenWithAttributes();
        EXPECT_EQ(testing_support::SetsAColour(screen), c.coloured) << screen;
        if (!c.coloured) {
            EXPECT_TRUE(testing_support::SetsReverseVideo(screen)) << screen;
        }
        EXPECT_TRUE(Has(screen, "Flash ROM chip:"));
        session.Keys("Escape");
        EXPECT_TRUE(session.WaitFor("EXIT=0")) << session.Screen();
    }
}

TEST(Scripting, CmosFailuresStayReadable) {
    Sandbox box;
    // Register 20h keeps its 55h: every write-and-verify of the CMOS fails.
    fs::path profile = MachineWithChip(box, "BFB6", "", "[cmos]\nread_only = [0x20]\ncontents = \"ro.cmo\"\n");
    WriteFile(profile.parent_path() / "ro.cmo", std::string(128, '\x55'));
    WriteFile(box.Work() / "zero.cmo", std::string(114, '\0'));

    Result cleared = box.Run(On(profile, {"--screen-dump=clear.txt", "-CMOSC"}));
    EXPECT_EQ(cleared.exit_code, 1);
    std::string dump = ReadFile(box.Work() / "clear.txt");
    const size_t banner = dump.find("  RomSmith ");
    ASSERT_NE(banner, std::string::npos) << dump;
    EXPECT_FALSE(Has(dump.substr(banner, dump.find('\n', banner) - banner), "ERROR")) << "the banner stands alone\n"
                                                                                     << dump;
    EXPECT_TRUE(Has(dump, "ERROR CLEARING CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED.")) << dump;

    // A failed restore, then the menus with their memory line on rows 23
    // and 24: the result line stays whole.
    Result restored = box.Run(On(profile, {"--screen-dump=restore.txt", "--keys=@ESC", "-CMOSR", "zero.cmo", "-SAVE", "old.bin"}));
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    dump = ReadFile(box.Work() / "restore.txt");
    EXPECT_TRUE(Has(dump, "        Error restoring CMOS settings - may be write protected\n")) << dump;
    EXPECT_TRUE(Has(restored.out, "ERROR WRITING TO CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED.\n"))
        << restored.out;
}

}  // namespace
}  // namespace romsmith::e2e
