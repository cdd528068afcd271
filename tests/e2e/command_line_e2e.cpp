// The built program's start: host options, chip list, help, option errors and
// the log, as a user or a script sees them.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

TEST(HostOptions, HelpVersionAndUnknownWords) {
    Sandbox box;
    Result help = box.Run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--machine=PATH"), std::string::npos);
    EXPECT_NE(help.out.find("romsmith -H"), std::string::npos);
    EXPECT_NE(help.out.find("NO_COLOR"), std::string::npos) << "the environment that changes the screen";

    Result version = box.Run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("RomSmith ", 0), 0u);

    Result unknown = box.Run({"-H", "--bogus"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos);
    EXPECT_TRUE(unknown.out.empty());
}

TEST(ChipList, RedirectedListIsEveryChipOfTheTablesAndNothingElse) {
    Sandbox box;
    Result list = box.Run({"-CHIPLIST"});
    EXPECT_EQ(list.exit_code, 0);
    // Compared byte for byte, so a change to the chip tables or the list's layout needs the data
    // file changed too.
    EXPECT_EQ(list.out, ReadFile(SourceDir() / "tests/e2e/data/chiplist.txt"));
    EXPECT_EQ(list.out.find("-- More --"), std::string::npos);
}

TEST(ChipList, HelpAndLanguageListEndWithSuccess) {
    Sandbox box;
    EXPECT_EQ(box.Run({"-H"}).exit_code, 0);
    EXPECT_EQ(box.Run({"/?"}).exit_code, 0);
    EXPECT_EQ(box.Run({"/0"}).exit_code, 0);
}

TEST(Log, MissingFileNameIsLoggedAfterTheStartLineAndEndsWithCode1) {
    Sandbox box;
    Result run = box.Run({"-LOG", "-E"});
    EXPECT_EQ(run.exit_code, 1);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    // Only the end of the start line is compared, because the text before it differs from run to
    // run.
    std::string start_suffix = " started: " + std::string(ROMSMITH_BINARY) + " -LOG -E\r\n";
    size_t first_end = log.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    // Keeps the last start_suffix.size() characters of the first line, CR LF included. A line
    // shorter than the suffix would make the unsigned subtraction wrap and substr throw.
    EXPECT_EQ(log.substr(0, first_end + 2).substr(first_end + 2 - start_suffix.size()), start_suffix);
    // The start line names the machine next, then the error follows.
    std::string rest = log.substr(first_end + 2);
    const size_t machine_end = rest.find("\r\n");
    ASSERT_NE(machine_end, std::string::npos);
    EXPECT_NE(rest.substr(0, machine_end).find(": Machine: "), std::string::npos) << rest;
    std::string second = rest.substr(machine_end + 2);
    // HH:MM:SS.CC: text
    ASSERT_GE(second.size(), 13u);
    EXPECT_EQ(second[2], ':');
    EXPECT_EQ(second[5], ':');
    EXPECT_EQ(second[8], '.');
    // The time stamp HH:MM:SS.CC takes 11 characters, so the message starts at index 11.
    EXPECT_EQ(second.substr(11), ": Missing file name with option -E\r\n");
    EXPECT_EQ(log.find("------"), std::string::npos) << "no end line before the exit handler exists";
}

TEST(Log, WithoutLogNoFileIsCreated) {
    Sandbox box;
    box.Run({"-E"});
    EXPECT_FALSE(fs::exists(box.Work() / "ROMSMITH.LOG"));
}

// The codes of the README's exit-code table.
bool IsAnExitCodeOfTheTable(int code) { return (code >= 0 && code <= 6) || code == 255; }

// Odd words end the run by itself, never by a signal, with a code of the
// table: 0 for a list or help, 1 for a fatal error, 2 for words that match
// no option. None asks for a file, so none is written: no log, no saved
// image, no archive, and the machine's chip keeps its contents.
TEST(BadInput, OddArgumentListsEndWithACodeOfTheTableAndWriteNothing) {
    struct Case {
        std::vector<std::string> words;
        int exit_code;
    };
    const Case cases[] = {
        {{""}, 2},
        {{"-"}, 2},
        {{"/"}, 2},
        {{std::string(10000, 'A')}, 2},
        {{"-" + std::string(10000, 'E')}, 2},
        {{"-E", std::string(10000, 'x')}, 1},
        {{"\xC3\xA9\xFF"}, 2},
        {{"-FORCE", "\xFF\xFE\xFD\xFC"}, 1},
        {{"-PCIROM", "1"}, 1},
        {{"-BASE", std::string(500, 'F'), "-CHIPLIST"}, 0},
        {{"-CTFLASH", "\xE2\x82\xAC", "-H"}, 0},
    };
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);  // creates the default machine
    const std::string flash = ReadFile(box.DefaultMachine() / "flash.bin");
    ASSERT_FALSE(flash.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0].substr(0, 20));
        const Result r = box.Run(c.words);
        EXPECT_TRUE(IsAnExitCodeOfTheTable(r.exit_code)) << r.exit_code << " (128 and more: a signal)\n" << r.err;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_TRUE(fs::is_empty(box.Work())) << "a file in the working folder";
        EXPECT_FALSE(fs::exists(box.Data() / "romsmith" / "backups")) << "an archive";
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == flash) << "the chip was written";
    }
}

}  // namespace
}  // namespace romsmith::e2e
