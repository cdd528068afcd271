// What a shell script needs from a run: mistyped options refused (or passed
// over with --lenient), questions answered without keys (--assume), the machine
// named at the start, and sequences that say what they sent.
#include <gtest/gtest.h>

#include "support/colour_escapes.h"
#include "support/log_lines.h"
#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A word that matches no option is refused before anything runs, naming the
// option it likely meant; --lenient passes over it with a warning, as on
// DOS; --strict is the default, still accepted.
TEST(Scripting, MistypedWordsAreRefusedUnlessLenient) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> named;  // what stderr says of each word
    };
    const Case cases[] = {
        {{"-SAV", "x.bin", "-QUIT"},
         {"'-SAV' matches no option (did you mean -SAVE?)", "'x.bin' is no option's parameter"}},
        {{"/2", "-QUIT"}, {"'/2' matches no option"}},
        {{"-chiplst"}, {"'-chiplst' matches no option (did you mean -CHIPLIST?)"}},
        // A flashrom user's letters, in either case and with either switch.
        {{"-r", "x.bin", "-QUIT"},
         {"'-r' matches no option (did you mean --read=FILE?)", "'x.bin' is no option's parameter"}},
        {{"-W", "-QUIT"}, {"'-W' matches no option (did you mean --write=FILE?)"}},
        {{"/w", "-QUIT"}, {"'/w' matches no option (did you mean --write=FILE?)"}},
        {{"-v", "x.bin", "-QUIT"},
         {"'-v' matches no option (did you mean --verify=FILE?)", "'x.bin' is no option's parameter"}},
        {{"-V", "-QUIT"}, {"'-V' matches no option (did you mean --verify=FILE?)"}},
        {{"-L", "-QUIT"}, {"'-L' matches no option (did you mean --chips?)"}},
        {{"-FORCE", "BFB6", "-SAVE", "x.bin", "-PCIROM", "-QUIT", "extra"}, {"'extra' is no option's parameter"}},
        {{"-SAVE", "x.bin", "-CTFLASH", "300", "-QUIT"}, {}},
        {{"-E", "new.bin", "-H", "after"}, {}},  // the help ends the reading
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.words) line += word + " ";
        SCOPED_TRACE(line);
        for (const char* host : {"", "--strict"}) {
            Sandbox box;
            std::vector<std::string> words = c.words;
            if (*host) words.insert(words.begin(), host);
            Result run = box.Run(words);
            for (const std::string& named : c.named)
                EXPECT_TRUE(Has(run.err, "romsmith: warning: " + named + "\n")) << run.err;
            if (c.named.empty()) {
                EXPECT_FALSE(Has(run.err, "warning")) << run.err;
                continue;
            }
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_TRUE(fs::is_empty(box.Work())) << "nothing ran";
        }
        std::vector<std::string> lenient = c.words;
        lenient.insert(lenient.begin(), "--lenient");
        Sandbox box;
        Result passed = box.Run(lenient);
        for (const std::string& named : c.named)
            EXPECT_TRUE(Has(passed.err, "romsmith: warning: " + named + " and is ignored\n")) << passed.err;
        if (c.words[0] == "-SAV") {
            EXPECT_EQ(passed.exit_code, 0) << passed.err;
        }
    }
}

// A file name forgotten before another option: the option is not taken for
// the name, so no file of that name is written.
TEST(Scripting, AnOptionIsNeverTakenForAFileName) {
    Sandbox box;
    Result run = box.Run({"-SAVE", "-QUIT"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_TRUE(Has(run.out, "Missing file name with option -SAVE")) << run.out;
    EXPECT_TRUE(fs::is_empty(box.Work())) << "no file was written";
}

// The answer must come from the option alone, as no keys are given. The fault at 30000h persists,
// so verification fails after every write and the question returns until the answer is no or the
// program stops retrying. Both ways end in exit code 3; only the number of writes tells them
// apart.
TEST(Scripting, AssumedAnswersTakeNoKeys) {
    struct Case {
        const char* assume;
        int exit_code;
        const char* answer_line;
        // Four for an assumed yes: the first write and three retries.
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
        // Counts the log lines that announce a write by a fragment they share. Moving one
        // character past each match keeps the search from finding the same one again.
        for (size_t at = 0; (at = log.find("b long BIOS image to", at)) != std::string::npos; ++at) ++writes;
        EXPECT_EQ(writes, c.writes) << log;
    }
}

// A question the keys never reached: the transcript says why no key came
// instead of an N nobody typed, and the run ends with the break's exit code,
// inside a write (the retry question) and outside one (the menu's question,
// which before left no trace in the transcript at all).
TEST(Scripting, AQuestionNoKeyReachedSaysWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string stdin_text;
        const char* answer_line;
    };
    const Case cases[] = {
        {"input ended at the retry question",
         {"-E", "new.bin"},
         "",
         "RETRY WRITE OPERATION [Y/N]? no key: input ended\n"},
        {"a key that answers nothing, then the end of input",
         {"-E", "new.bin"},
         "x",
         "RETRY WRITE OPERATION [Y/N]? no key: input ended\n"},
        {"the key script ended at the retry question",
         {"--keys=@X", "-E", "new.bin"},
         "",
         "RETRY WRITE OPERATION [Y/N]? no key: the key script ended\n"},
        {"the key script ended at the menu's question",
         {"--keys=@DOWN ENTER \"new.bin\" ENTER"},
         "",
         "FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]? no key: the key script ended\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x30000]\n");
        WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 18));
        Result run = box.Run(On(profile, c.words), c.stdin_text);
        EXPECT_EQ(run.exit_code, 255) << run.err;
        EXPECT_TRUE(Has(run.out, c.answer_line)) << run.out;
        EXPECT_FALSE(Has(run.out, "]? N\n")) << run.out;
        EXPECT_FALSE(Has(run.out, "arrived")) << "a break at a question is no break held by a write\n" << run.out;
    }
}

// A key wait that is no question (the menus, a file name) and that no key
// reached ends the run as a Ctrl-Break does: the transcript and the log say
// why, once. A question says it on its own row and nothing more.
TEST(Scripting, AKeyWaitNoKeyReachedEndsTheRunSayingWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* line;  // empty: no such line
    };
    const Case cases[] = {
        {"input ended in the menus", {"-LOG"}, "No key: input ended; the run ends as at Ctrl-Break"},
        {"the key script ended in the menus",
         {"-LOG", "--keys=@DOWN"},
         "No key: the key script ended; the run ends as at Ctrl-Break"},
        {"the key script ended in a file name",
         {"-LOG", "--keys=@DOWN ENTER \"new\""},
         "No key: the key script ended; the run ends as at Ctrl-Break"},
        {"input ended at the retry question", {"-LOG", "-E", "new.bin"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x30000]\n");
        WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 19));
        Result run = box.Run(On(profile, c.words));  // standard input: /dev/null
        EXPECT_EQ(run.exit_code, 255) << run.err;
        const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        if (*c.line == '\0') {
            EXPECT_FALSE(Has(run.out, "No key:")) << run.out;
            EXPECT_FALSE(Has(log, "No key:")) << log;
            continue;
        }
        EXPECT_EQ(CountOf(run.out, c.line), 1u) << run.out;
        EXPECT_EQ(CountOf(log, std::string(c.line) + "\r\n"), 1u) << log;
        EXPECT_LT(log.find(c.line), log.find("Exiting RomSmith...")) << "said before the exit procedures";
    }
}

TEST(Scripting, TheStartNamesTheMachineInTheTranscriptAndTheLog) {
    Sandbox box;
    Result run = box.Run({"-LOG", "-SAVE", "old.bin", "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string line = "Machine: Intel 440BX + PIIX4E, SST 39SF020A (" +
                             (box.DefaultMachine() / "profile.toml").string() + ")";
    // The newlines on both sides demand a line of its own in the transcript. In the log the same
    // text follows a prefix that ends in a colon and a space, and the line ends in CR LF.
    EXPECT_TRUE(Has(run.out, "\n" + line + "\n")) << run.out;
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), ": " + line + "\r\n"));

    fs::path profile = MachineWithChip(box, "DA8C");
    Result other = box.Run(On(profile, {"-QUIT"}));
    // A second machine shows that the line comes from the profile in use and is not a fixed text.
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
        // The same sentence as in the transcript, but behind the log's prefix and with its CR LF
        // line end.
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
        {"", "", true},        {"NO_COLOR=1", "", false}, {"NO_COLOR=", "", true},
        {"", " -MONO", false}, {"", " /mono", false},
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
    Result restored = box.Run(
        On(profile, {"--screen-dump=restore.txt", "--keys=@ESC", "-CMOSR", "zero.cmo", "-SAVE", "old.bin"}));
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    dump = ReadFile(box.Work() / "restore.txt");
    EXPECT_TRUE(Has(dump, "        Error restoring CMOS settings - may be write protected\n")) << dump;
    EXPECT_TRUE(Has(restored.out, "ERROR WRITING TO CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED.\n")) << restored.out;
}

}  // namespace
}  // namespace romsmith::e2e
