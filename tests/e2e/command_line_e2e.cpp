// The built program's start: host options, chip list, help, option errors and
// the log, as a user or a script sees them.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Starts the built program with different argument lists and checks its exit code, its output
// streams and its log file. Each test has its own Sandbox, so a log found in the work directory
// comes from that test's runs. Exit codes tell the outcomes apart: 0 for success, 1 for an error
// in the program's options, 2 for an unknown host option, and 255 when the menus run out of keys.
TEST(HostOptions, HelpVersionAndUnknownWords) {
    Sandbox box;
    Result help = box.Run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--machine=PATH"), std::string::npos);
    EXPECT_NE(help.out.find("romsmith -H"), std::string::npos);

    Result version = box.Run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("RomSmith ", 0), 0u);

    // The valid -H must not print its help first: the unknown word ends the run with nothing on
    // standard output.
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

TEST(BadInput, OddArgumentListsNeverCrash) {
    Sandbox box;
    // Covers empty words, bare switch characters, very long words and bytes that are not valid
    // UTF-8, both as options and as their values.
    std::vector<std::vector<std::string>> lists = {
        {""}, {"-"}, {"/"}, {std::string(10000, 'A')}, {"-" + std::string(10000, 'E')},
        {"-E", std::string(10000, 'x')}, {"\xC3\xA9\xFF"}, {"-FORCE", "\xFF\xFE\xFD\xFC"},
        {"-PCIROM", "1"}, {"-BASE", std::string(500, 'F'), "-CHIPLIST"}, {"-CTFLASH", "\xE2\x82\xAC", "-H"}};
    for (const auto& words : lists) {
        Result r = box.Run(words);
        // Ends by itself (0, 1) or, in the menus, as the keys run out (255);
        // never by a signal.
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1 || r.exit_code == 255)
            << words[0].substr(0, 20) << " -> " << r.exit_code;
    }
}

}  // namespace
}  // namespace romsmith::e2e
