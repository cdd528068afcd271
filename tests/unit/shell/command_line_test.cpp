/*
 * Feeds word lists to CommandLine::Read and checks the settings, screen text, log state and CMOS
 * calls they leave. StartRun does the whole run in its constructor: it builds the fixture,
 * installs actions that only record their calls, reads the words and catches the ProgramEnded that
 * ends the program early. The tests then look at the finished object. Words are read from left to
 * right, so an error or a listing leaves the words after it unread.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace romsmith::shell {
namespace {

using testing::ProgramEnded;
using testing::ShellFixture;

// exit_code stays empty when Read returns by itself, which the tests take as the run going on;
// otherwise it holds the code the program ended with.
struct StartRun {
    ShellFixture f;
    std::vector<std::string> cmos_calls;
    int chip_lists = 0;
    std::optional<int> exit_code;

    explicit StartRun(std::vector<std::string> words, bool redirected = false) : f(redirected) {
        CommandLineActions actions;
        actions.list_chips = [this] {
            ++chip_lists;
            return true;
        };
        // The prefix letter and the name record what was called and in which order, with no CMOS
        // touched.
        actions.save_cmos = [this](const std::string& n) { cmos_calls.push_back("S:" + n); };
        actions.restore_cmos = [this](const std::string& n) { cmos_calls.push_back("R:" + n); };
        actions.clear_cmos = [this] { cmos_calls.push_back("C"); };
        CommandLine line(f.output, f.settings, f.catalogue, actions, "0.1.0");
        try {
            line.Read(words);
        } catch (const ProgramEnded& end) {
            exit_code = end.exit_code;
        }
    }
    bool ScreenHas(const std::string& text) const { return f.ScreenText().find(text) != std::string::npos; }
};

// A word without a dash or slash, or with nothing after it, gives an empty string, so file names
// and stray words cannot pass for options.
TEST(NormalizeOption, DashOrSlashAndUpperCase) {
    EXPECT_EQ(NormalizeOption("-e"), "E");
    EXPECT_EQ(NormalizeOption("/save"), "SAVE");
    EXPECT_EQ(NormalizeOption("-"), "");
    EXPECT_EQ(NormalizeOption("save"), "");
    EXPECT_EQ(NormalizeOption(""), "");
}

struct FatalCase {
    std::vector<std::string> words;
    std::string message;
};

class OptionErrors : public ::testing::TestWithParam<FatalCase> {};

TEST_P(OptionErrors, EndWithTheirMessageAndExitCode1) {
    StartRun run(GetParam().words);
    ASSERT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.ScreenHas("        \a" + GetParam().message) || run.ScreenHas(GetParam().message))
        << run.f.ScreenText();
    // -CMOSS and -CMOSR without a name must not reach their actions either.
    EXPECT_TRUE(run.cmos_calls.empty()) << "nothing after the erroneous word is read";
}

// -FORCE takes exactly 4 hex digits and -BASE at least 5, so BF070 is too long for the one and
// FFFE too short for the other. An option among the three parameters of -PCIROM is an error.
// Options are read in order, so -REPAIR before -FORCE finds no ID yet, and 01A4 is well formed but
// belongs to a chip that cannot be repaired.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionErrors,
    ::testing::Values(
        FatalCase{{"-E"}, "Missing file name with option -E"},
        FatalCase{{"-save"}, "Missing file name with option -SAVE"},
        FatalCase{{"-CMOSS"}, "Missing file name with option -CMOSS"},
        FatalCase{{"-CMOSR"}, "Missing file name with option -CMOSR"},
        // A forgotten name: the next option is never taken for it.
        FatalCase{{"-E", "-LOG"}, "Missing file name with option -E"},
        FatalCase{{"-SAVE", "-QUIT"}, "Missing file name with option -SAVE"},
        FatalCase{{"-CMOSS", "/quit"}, "Missing file name with option -CMOSS"},
        FatalCase{{"-PCIROM", "1", "2"}, "-PCIROM must have either zero or three parameters (BUS, DEV, FUN)"},
        FatalCase{{"-PCIROM", "1", "-LOG", "3"}, "-PCIROM must have either zero or three parameters (BUS, DEV, FUN)"},
        FatalCase{{"-FORCE"}, "-FORCE option must be followed by 4 hex digits"},
        FatalCase{{"-FORCE", "BF0"}, "-FORCE option must be followed by 4 hex digits"},
        FatalCase{{"-FORCE", "BF0G"}, "-FORCE option must be followed by 4 hex digits"},
        FatalCase{{"-FORCE", "BF070"}, "-FORCE option must be followed by 4 hex digits"},
        FatalCase{{"-REPAIR", "-FORCE", "DA8C"}, "-REPAIR must be preceded by -FORCE parameter with correct ID"},
        FatalCase{{"-FORCE", "01A4", "-REPAIR"}, "Only Winbond and SST chips can be repaired"},
        FatalCase{{"-BASE", "FFFE"}, "-BASE option must be followed by at least 5 hex digits"},
        FatalCase{{"-BASE", "FFFEZ"}, "-BASE option must be followed by at least 5 hex digits"},
        FatalCase{{"-BASE"}, "-BASE option must be followed by at least 5 hex digits"}));

TEST(CommandLine, OptionsInAnyCaseWithDashOrSlash) {
    for (const char* word : {"-e", "/E", "-E"}) {
        StartRun run({word, "file.bin"});
        EXPECT_EQ(run.f.settings.EmergencyFile, "file.bin") << "parameters keep their case";
    }
}

TEST(CommandLine, PciRomParameters) {
    StartRun direct({"-PCIROM", "0", "0", "1"});
    EXPECT_TRUE(direct.f.settings.OptPciRom);
    EXPECT_EQ(direct.f.settings.PciFunction, 1);
    // The device number 300 is read as decimal and wraps to 44 without an error.
    StartRun wrapped({"-PCIROM", "1", "300", "2"});
    EXPECT_EQ(wrapped.f.settings.PciDevice, 300 % 256) << "kept in 8 bits";
    // An option right after -PCIROM means that no parameters were given, and it is still read as
    // an option itself.
    StartRun none({"-PCIROM", "-LOG"});
    EXPECT_TRUE(none.f.settings.OptPciRom);
    EXPECT_TRUE(none.f.log.Enabled()) << "-LOG after -PCIROM is still honoured";
    EXPECT_EQ(none.f.settings.PciBus + none.f.settings.PciDevice + none.f.settings.PciFunction, 0);
}

TEST(CommandLine, CtFlashPorts) {
    struct Case {
        std::vector<std::string> words;
        uint16_t port;
    };
    // The port is read as hex and its low two bits are cleared: 2FF becomes 2FC and 3FF becomes
    // 3FC, while 300 stays. 100 and 400 are not accepted as ports and give 0, the same as no port
    // at all, yet the option itself stays set.
    for (const Case& c : {Case{{"-CTFLASH", "2FF"}, 0x2FC}, Case{{"-CTFLASH", "100"}, 0}, Case{{"-CTFLASH", "400"}, 0},
                          Case{{"-CTFLASH", "300"}, 0x300}, Case{{"-CTFLASH", "3FF"}, 0x3FC}, Case{{"-CTFLASH"}, 0}}) {
        StartRun run(c.words);
        EXPECT_TRUE(run.f.settings.OptCtFlash);
        EXPECT_EQ(run.f.settings.CtPort, c.port) << (c.words.size() > 1 ? c.words[1] : "");
    }
    // -LOG must not be taken for the port.
    StartRun no_port({"-CTFLASH", "-LOG"});
    EXPECT_EQ(no_port.f.settings.CtPort, 0);
    EXPECT_TRUE(no_port.f.log.Enabled());
}

TEST(CommandLine, ForceAndRepair) {
    StartRun run({"-FORCE", "bf07"});
    EXPECT_EQ(run.f.settings.OptForce, 0xBF07);
    // DA8C and BFB6 are IDs that -REPAIR accepts, unlike 01A4 in the error table.
    StartRun repair({"-FORCE", "DA8C", "-REPAIR"});
    EXPECT_TRUE(repair.f.settings.OptRepair);
    StartRun sst({"-FORCE", "BFB6", "-repair"});
    EXPECT_TRUE(sst.f.settings.OptRepair);
}

TEST(CommandLine, BaseKeepsTheLastEightDigits) {
    StartRun run({"-BASE", "FFFE0"});
    EXPECT_EQ(run.f.settings.BaseOverride, 0xFFFE0u);
    // Ten digits lose the first two: 12FFFC0000 becomes FFFC0000, which fits into 32 bits.
    StartRun longer({"-BASE", "12FFFC0000"});
    EXPECT_EQ(longer.f.settings.BaseOverride, 0xFFFC0000u);
    StartRun zero({"-BASE", "00000"});
    EXPECT_FALSE(zero.f.settings.BaseOverride) << "address 0 leaves the chip's own";
    StartRun none({"-LOG"});
    EXPECT_FALSE(none.f.settings.BaseOverride || none.f.settings.OptForce);
}

TEST(CommandLine, SimpleSwitches) {
    // -SAVE takes Old.Bin as its name, so ignored is a stray word and -nothing an unknown option;
    // neither ends the run nor disturbs what was read.
    StartRun run({"-AMI", "-ASUS", "-MONO", "-UNLOCK", "-QUIT", "-REBOOT", "-SAVE", "Old.Bin", "ignored", "-nothing"});
    const Settings& s = run.f.settings;
    EXPECT_TRUE(s.OptAmi && s.OptAsus && s.OptMono && s.OptUnlock && s.OptQuit && s.OptReboot);
    EXPECT_EQ(s.SaveFileName, "Old.Bin");
    EXPECT_TRUE(run.f.console.Mono());
    EXPECT_FALSE(run.exit_code);
}

TEST(CommandLine, CmosOptionsActAsTheyAreRead) {
    // The calls must come in the order of the words: save, clear, restore. Another order could
    // leave other CMOS contents.
    StartRun run({"-CMOSS", "a.cmo", "-cmosc", "-CMOSR", "b.cmo"});
    EXPECT_TRUE(run.f.settings.OptCmos);
    EXPECT_EQ(run.cmos_calls, (std::vector<std::string>{"S:a.cmo", "C", "R:b.cmo"}));
}

TEST(CommandLine, HelpShowsUsageAndDescriptionsInOrder) {
    StartRun run({"-?"});
    ASSERT_EQ(run.exit_code, 0);
    std::string screen = run.f.ScreenText();
    // Comparing the positions of two texts checks their order on the screen.
    auto at = [&](const std::string& s) { return screen.find(s); };
    EXPECT_NE(at("        ROMSMITH [-H|-?|[-PCIROM [B D F]|-AMI|-ASUS|-BASE xxxxx|CTFLASH [xxx]]"), std::string::npos);
    EXPECT_LT(at("-H or -?        Shows this help screen"), at("-E fname        Flashes fname"));
    EXPECT_LT(at("-LOG            Enables"), at("-CTFLASH [xxx]  Flash ROM"));
    EXPECT_LT(at("-QUIT           Quits"), at("-REBOOT         Reboot after flashing"));
    EXPECT_NE(at("RomSmith 0.1.0"), std::string::npos) << "banner";
}

// As the first word, 0 lists the languages and ends with code 0, and 1 selects English. An unknown
// number leaves language 1 in place with its Y and N keys, and the words after it are still read.
TEST(CommandLine, LanguageSwitch) {
    StartRun list({"/0"});
    ASSERT_EQ(list.exit_code, 0);
    EXPECT_TRUE(list.ScreenHas("        Languages supported in this version:"));
    EXPECT_TRUE(list.ScreenHas("        1. English"));
    EXPECT_TRUE(list.ScreenHas("        Use ROMSMITH /x [other options] where x is the language number."));

    StartRun dash_zero({"-0"});
    EXPECT_EQ(dash_zero.exit_code, 0);

    StartRun later_zero({"-LOG", "-0"});
    EXPECT_FALSE(later_zero.exit_code) << "-0 as a later word is ignored";

    StartRun english({"/1", "-E", "x.bin"});
    EXPECT_EQ(english.f.settings.CurrentLanguage, 1);
    EXPECT_TRUE(english.f.settings.EmergencyFile.has_value());

    StartRun unknown({"/2", "-QUIT"});
    EXPECT_EQ(unknown.f.settings.CurrentLanguage, 1);
    EXPECT_TRUE(unknown.f.settings.OptQuit);
    EXPECT_EQ(unknown.f.settings.YesKey, 'Y');
    EXPECT_EQ(unknown.f.settings.NoKey, 'N');
}

TEST(CommandLine, ChipListEndsTheRun) {
    // -E without a name would end with code 1, so code 0 shows that nothing is read after
    // -CHIPLIST.
    StartRun run({"-CHIPLIST", "-E"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.chip_lists, 1);
    EXPECT_FALSE(run.f.settings.EmergencyFile);
}

TEST(CommandLine, RedirectionDisablesPaging) {
    StartRun screen({});
    EXPECT_FALSE(screen.f.output.PagingDisabled());
    StartRun redirected({}, /*redirected=*/true);
    EXPECT_TRUE(redirected.f.output.PagingDisabled());
}

// Odd words end the reading with a code of the program's own (0 for a list
// or help, 1 for a fatal error, with its message on the screen) or leave the
// run to go on; either way nothing is saved, logged or listed unasked.
TEST(CommandLine, OddWordsEndAsTheProgramSaysAndWriteNothingUnasked) {
    struct Case {
        std::vector<std::string> words;
        std::optional<int> exit_code;  // none: the run goes on
    };
    // An option must match as a whole: a dash and 5000 E's is not -E. Bytes beyond ASCII are no
    // hex digits, so -FORCE refuses them. 300 F's are cut to the last eight, and -PCIROM takes its
    // three words even where they are no numbers.
    const Case cases[] = {
        {{""}, std::nullopt},
        {{"", ""}, std::nullopt},
        {{"-"}, std::nullopt},
        {{"/"}, std::nullopt},
        {{std::string(5000, 'A')}, std::nullopt},
        {{"-" + std::string(5000, 'E')}, std::nullopt},
        {{"-E", std::string(5000, 'x')}, 1},
        {{"\xC3\xA9\xFF\x01"}, std::nullopt},
        {{"-\xC3\xA9"}, std::nullopt},
        {{"-FORCE", "\xFF\xFF\xFF\xFF"}, 1},
        // Numbers are read as the program always read them; the run refuses
        // the base and finds no card there later.
        {{"-BASE", std::string(300, 'F')}, std::nullopt},
        {{"-PCIROM", "999999999999", "x", "y"}, std::nullopt},
        {{"/\x7F"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0].substr(0, 20) + (c.words.size() > 1 ? " " + c.words[1].substr(0, 20) : ""));
        StartRun run(c.words);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // An empty exit_code does not compare equal to 1, so runs that go on skip this check.
        if (run.exit_code == 1) {
            EXPECT_NE(run.f.ScreenText().find_first_not_of('\n'), std::string::npos) << "no message";
        }
        EXPECT_FALSE(run.f.log.Enabled()) << "a log nobody asked for";
        EXPECT_FALSE(run.f.settings.SaveFileName);
        EXPECT_TRUE(run.cmos_calls.empty());
        EXPECT_EQ(run.chip_lists, 0);
    }
    // A name too long for the program is refused whole; a cut name could
    // name another file.
    StartRun long_e({"-E", std::string(128, 'x')});
    EXPECT_EQ(long_e.exit_code, std::optional<int>(1));
    // The size is streamed only when the check fails, and then the name is there to read.
    EXPECT_FALSE(long_e.f.settings.EmergencyFile) << long_e.f.settings.EmergencyFile->size();
    // Together with the run above this holds the limit from both sides: 127 characters pass, 128
    // do not.
    StartRun longest_e({"-E", std::string(127, 'x')});
    EXPECT_EQ(longest_e.f.settings.EmergencyFile.value_or("").size(), 127u) << "127 characters are a name";
}

}  // namespace
}  // namespace romsmith::shell
