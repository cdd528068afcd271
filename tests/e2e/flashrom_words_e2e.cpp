// A flashrom user's words: --read=FILE is -SAVE FILE -QUIT and --write=FILE
// is -E FILE, the same run with the same files and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The run on a fresh default machine: what it printed, its exit code, the
// chip after it and the file named.
struct Outcome {
    Result result;
    std::string chip;
    std::string file;
};

// Each call gets its own Sandbox, so a flash made by one wording never reaches the chip that the
// other one starts from. The -QUIT run must succeed before the words under test are run. An empty
// image writes no input file; otherwise the image is put under the name that the words refer to.
Outcome RunOnFreshMachine(const std::vector<std::string>& words, const std::string& file,
                          const std::string& image = "") {
    Sandbox box;
    EXPECT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    if (!image.empty()) WriteFile(box.Work() / file, image);
    Outcome outcome;
    outcome.result = box.Run(words);
    outcome.chip = ReadFile(box.DefaultMachine() / "flash.bin");
    outcome.file = ReadFile(box.Work() / file);
    return outcome;
}

TEST(FlashromWords, ReadSavesAndQuitsAsSaveQuitDoes) {
    Sandbox box;
    const Result words = box.Run({"--read=old.bin"});
    const std::string saved = ReadFile(box.Work() / "old.bin");
    // Without this the second save could fail unnoticed, as the comparison below would read the
    // first run's file.
    fs::remove(box.Work() / "old.bin");
    const Result options = box.Run({"-SAVE", "old.bin", "-QUIT"});
    EXPECT_EQ(words.exit_code, 0) << words.err;
    EXPECT_EQ(words.exit_code, options.exit_code);
    EXPECT_EQ(saved.size(), 256u * 1024);
    EXPECT_TRUE(saved == ReadFile(box.DefaultMachine() / "flash.bin")) << "the saved file is the chip";
    EXPECT_TRUE(saved == ReadFile(box.Work() / "old.bin"));
    EXPECT_EQ(words.out, options.out);
}

TEST(FlashromWords, WriteFlashesAsEDoes) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string image = ReadFile(box.DefaultMachine() / "flash.bin");
    // Only 4096 bytes differ from the default chip: char(i) keeps the low byte, so 0x8000 to
    // 0x8FFF holds 00 to FF sixteen times over.
    for (size_t i = 0x8000; i < 0x9000; ++i) image[i] = char(i);
    // The two wordings need separate machines: on a shared one the second flash would find the
    // chip already holding the image.
    const Outcome words = RunOnFreshMachine({"--write=new.bin"}, "new.bin", image);
    const Outcome options = RunOnFreshMachine({"-E", "new.bin"}, "new.bin", image);
    EXPECT_EQ(words.result.exit_code, 0) << words.result.err;
    EXPECT_TRUE(Has(words.result.out, "Verification passed")) << words.result.out;
    EXPECT_TRUE(words.chip == image) << "the chip holds the image";
    EXPECT_TRUE(options.chip == image);
    EXPECT_EQ(words.result.exit_code, options.result.exit_code);
}

TEST(FlashromWords, AMissingFileNameIsAUsageError) {
    for (const char* word : {"--read=", "--write="}) {
        SCOPED_TRACE(word);
        Sandbox box;
        const Result run = box.Run({word});
        EXPECT_EQ(run.exit_code, 2);
        // The message names the option without its equals sign: "--read=" is cut from 7 characters
        // to 6, giving "option --read needs a value".
        EXPECT_TRUE(Has(run.err, std::string("option ") + std::string(word).substr(0, std::string(word).size() - 1) +
                                     " needs a value"))
            << run.err;
    }
}

}  // namespace
}  // namespace romsmith::e2e
