// A machine profile the program cannot use is refused before anything runs.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// One unusable profile. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct BadProfile {
    const char* name;
    std::string text;  // empty: the file does not exist
    // Text the error must contain: the file's name when the file as a whole cannot be read,
    // otherwise the key at fault, with its section in front as in cmos.size.
    std::string says;
};

class BadProfiles : public ::testing::TestWithParam<BadProfile> {};

TEST_P(BadProfiles, AreRefusedWithOneLineAndExitCode2) {
    Sandbox box;
    fs::path profile = box.Root() / "m.toml";
    if (!GetParam().text.empty()) WriteFile(profile, GetParam().text);
    // The option would write a.cmo in the work folder if the program got as far as running it, so
    // the file's absence shows that the refusal came first.
    Result run = box.Run({"--machine=" + profile.string(), "-CMOSS", "a.cmo"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    // One newline in all means a single finished line, with no second message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(box.Work() / "a.cmo")) << "nothing ran";
    EXPECT_FALSE(fs::exists(box.Root() / "cmos.bin")) << "no state was created";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadProfiles,
                         ::testing::Values(BadProfile{"missing", "", "m.toml"},
                                           BadProfile{"syntax", "name = \"x\n[cmos\n", "m.toml"},
                                           BadProfile{"unknown_key", "colour = 3\n", "colour"},
                                           BadProfile{"wrong_type", "[cmos]\nsize = \"big\"\n", "cmos.size"},
                                           BadProfile{"out_of_range", "[cmos]\nsize = 100\n", "cmos.size"},
                                           BadProfile{"bad_id", "[flash]\nid = \"XYZ\"\n", "flash.id"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The parameterised tests are registered as Cases/BadProfiles, so plain tests can use the bare
// suite name beside them.
TEST(BadProfiles, AProfileThatIsAFolderIsRefused) {
    Sandbox box;
    // Even a request for help is refused when the profile cannot be read.
    Result run = box.Run({"--machine=" + box.Root().string(), "-H"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_FALSE(run.err.empty());
}

TEST(BadProfiles, AStateFileOfTheWrongSizeIsRefusedAndKept) {
    Sandbox box;
    fs::path profile = box.Root() / "m.toml";
    WriteFile(profile, "[cmos]\ncontents = \"c.bin\"\n");
    // The profile gives no size, so the default applies, and 100 bytes do not fit it.
    WriteFile(box.Root() / "c.bin", std::string(100, 'C'));
    Result run = box.Run({"--machine=" + profile.string(), "-CMOSC"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("c.bin"), std::string::npos) << run.err;
    // The file must be left byte for byte as it was, neither padded nor replaced by a new one.
    EXPECT_EQ(ReadFile(box.Root() / "c.bin"), std::string(100, 'C'));
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

TEST(Profile, ACopiedDefaultFolderStartsWithTheSameGeneratedBiosImage) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);  // creates the default machine
    const fs::path copy = box.Root() / "myboard";
    fs::create_directories(copy);
    // Only the profile is copied, not flash.bin, so the second run has to generate the chip's
    // contents itself.
    fs::copy_file(box.DefaultMachine() / "profile.toml", copy / "profile.toml");
    Result run = box.Run({"--machine=" + (copy / "profile.toml").string(), "-SAVE", "first.bin", "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string image = ReadFile(box.DefaultMachine() / "flash.bin");
    // Checked before the comparisons, so that two empty or short files cannot pass as equal
    // images.
    ASSERT_EQ(image.size(), 256u * 1024);
    EXPECT_TRUE(ReadFile(copy / "flash.bin") == image) << "not all FFh: the same image as the default machine's";
    // The saved file shows what the program read from the chip, the line above what the machine
    // keeps on disk; both must be the generated image.
    EXPECT_TRUE(ReadFile(box.Work() / "first.bin") == image);
}

}  // namespace
}  // namespace romsmith::e2e
