// A file the command line names and the program refuses ends the run with
// the program's own message and, on the line below it, the reason: on the
// screen, in the transcript and in the log, each once.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "support/log_lines.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// The lines of a transcript or a screen, without the blanks that indent them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line.erase(0, line.find_first_not_of(' ')));
    return lines;
}

// Where the line that starts with text stands; every such line is counted.
struct Found {
    size_t count = 0;
    size_t at = 0;
};
Found Find(const std::vector<std::string>& lines, const std::string& text) {
    Found found;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(text, 0) != 0) continue;
        if (found.count++ == 0) found.at = i;
    }
    return found;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> words;
    const char* message;  // the program's own
    const char* reason;   // the start of the line below it
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FileRefusal, ShowsTheReasonBelowTheMessageOnceEach) {
    const RefusalCase& c = GetParam();
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    const std::string chip = ReadFile(box.DefaultMachine() / "flash.bin");
    WriteFile(box.Work() / "odd.bin", RandomImage(200000, 31));
    WriteFile(box.Work() / "erased.bin", std::string(256 * 1024, '\xFF'));
    fs::create_directory(box.Work() / "folder");
    const fs::path dump = box.Root() / "screen.txt";
    std::vector<std::string> words = {"-LOG", "--screen-dump=" + dump.string()};
    words.insert(words.end(), c.words.begin(), c.words.end());

    Result run = box.Run(words);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    for (const auto& [where, text, lines] : {std::tuple{"transcript", run.out, Lines(run.out)},
                                             std::tuple{"screen", ReadFile(dump), Lines(ReadFile(dump))},
                                             std::tuple{"log", log, testing_support::LogLines(log)}}) {
        SCOPED_TRACE(where);
        const Found message = Find(lines, c.message), reason = Find(lines, c.reason);
        EXPECT_EQ(message.count, 1u) << text;
        EXPECT_EQ(reason.count, 1u) << text;
        EXPECT_EQ(reason.at, message.at + 1) << "the reason stands below the message\n" << text;
    }
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == chip) << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FileRefusal,
    ::testing::Values(
        RefusalCase{"ImageNotWholePieces",
                    {"-E", "odd.bin"},
                    "Unable to read file!",
                    "Image file of 200000b refused: its size is not a multiple of 32768 bytes"},
        RefusalCase{"ImageMissing",
                    {"-E", "missing.bin"},
                    "Unable to open file missing.bin !",
                    "missing.bin: Error #2: File not found."},
        RefusalCase{"ImageIsAFolder", {"-E", "folder"}, "Unable to open file folder !", "folder: Error #5"},
        RefusalCase{"ImageErased",
                    {"-E", "erased.bin"},
                    "Image refused (all FFh); --accept-image flashes it",
                    "Image refused: every byte of the image is FFh"},
        RefusalCase{
            "VerifyNotWholePieces", {"--verify=odd.bin"}, "Unable to read file!", "Image file of 200000b refused"},
        RefusalCase{"SaveIntoNoFolder",
                    {"-SAVE", "none/old.bin", "-QUIT"},
                    "Unable to write file!",
                    "none/old.bin: Error #3: Path not found."},
        RefusalCase{"CmosRestoreMissing",
                    {"-CMOSR", "missing.cmo"},
                    "Unable to open file missing.cmo !",
                    "missing.cmo: Error #2: File not found."},
        RefusalCase{"CmosSaveIntoNoFolder",
                    {"-CMOSS", "none/settings.cmo"},
                    "Unable to create file none/settings.cmo !",
                    "none/settings.cmo: Error #3: Path not found."}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
