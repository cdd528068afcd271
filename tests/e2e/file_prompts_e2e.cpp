// The menus' file-name prompts given a bad file or left with Escape: nothing
// changes on the chip, in the CMOS RAM or on disk.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// Picks the prompt under test. Open turns a value into menu choices and FirstRowOf into the row
// the menu must show afterwards, so a new value needs a case in both: without one, Open would
// choose nothing and FirstRowOf would expect an empty row.
enum class Operation { FlashIncluding, FlashWithout, FlashBootBlock, RestoreCmos };

Keys& Open(Keys& keys, Operation operation) {
    switch (operation) {
        case Operation::FlashIncluding: return keys.Choose(main_item::kFlashIncluding);
        case Operation::FlashWithout: return keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashWithout);
        case Operation::FlashBootBlock: return keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashBootBlock);
        case Operation::RestoreCmos: return keys.Choose(main_item::kCmos).Choose(cmos_item::kRestore);
    }
    return keys;
}

// A refusal must lead back to the menu that asked for the file, not to the main menu. The two
// Advanced items therefore share one row.
std::string FirstRowOf(Operation operation) {
    switch (operation) {
        case Operation::FlashIncluding: return kMainFirstRow;
        case Operation::FlashWithout:
        case Operation::FlashBootBlock: return kAdvancedFirstRow;
        case Operation::RestoreCmos: return kCmosFirstRow;
    }
    return "";
}

// The name becomes the last part of the test's name, so googletest needs it unique and made of
// letters, digits or underscores.
struct BadFileCase {
    const char* name;
    Operation operation;
    const char* file;
    // The two-second messages: "Error #..." and "Unable to open file ..."
    // for a file that cannot be opened, the size message for a wrong size.
    size_t messages;
};
// Googletest finds this overload by argument lookup and prints the case's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedWithAMessageAndChangesNothing) {
    const BadFileCase& c = GetParam();
    Bench bench;
    // The images have different seeds, so a file that was flashed by mistake could not pass for
    // the old contents.
    const std::string old_image = RandomImage(kChipSize, 17);
    bench.SetChip(old_image);
    const std::string cmos = CmosPattern(bench.Cmos());
    bench.SetCmos(cmos);
    fs::create_directory(bench.Work() / "folder");
    // The wrong-size cases depend on these lengths: 200000 bytes is not a chip image, and
    // image.bin, a whole chip long, is offered as a boot block.
    WriteFile(bench.Work() / "short.bin", RandomImage(200000, 18));
    WriteFile(bench.Work() / "image.bin", RandomImage(kChipSize, 19));
    WriteFile(bench.Work() / "short.cmo", std::string(100, '\x33'));
    // The locked image and boot block have the right size, which leaves the missing permissions as
    // the reason for their refusal.
    WriteFile(bench.Work() / "locked.bin", RandomImage(kChipSize, 20));
    WriteFile(bench.Work() / "locked.boo", RandomImage(kBootBlock, 21));
    WriteFile(bench.Work() / "locked.cmo", std::string(114, '\x44'));
    for (const char* locked : {"locked.bin", "locked.boo", "locked.cmo"})
        fs::permissions(bench.Work() / locked, fs::perms::none);

    Keys keys;
    // The mark is set before the extra keys, so that screen shows what the refusal alone left
    // behind.
    Open(keys, c.operation).Type(c.file).Press("ENTER").Mark("after");
    // Y and N are for questions that must not come; the menus ignore them.
    keys.Press("Y N Y ESC ESC");
    // Root may read a file whatever its mode, so without unprivileged the locked files would open
    // and their cases would test nothing.
    MenuRun run = bench.Run(keys, {.unprivileged = true, .count_pauses = true});

    EXPECT_EQ(run.exit_code, 0) << "no question was asked";
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), FirstRowOf(c.operation)) << "the menu again\n" << after.Text();
    EXPECT_EQ(after.Row(8), kNotAvailable);
    EXPECT_EQ(run.status_pauses, c.messages);
    EXPECT_TRUE(bench.Chip() == old_image) << "nothing changed on the chip";
    EXPECT_EQ(bench.Cmos(), cmos) << "nothing changed in the CMOS RAM";
    for (const auto& line : run.log) {
        // Searching backwards from position 0 can match only at the start of the line, so a
        // message that mentions flashing further on does not fail the test.
        EXPECT_EQ(line.rfind("Flashing", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("CMOS settings restored", 0), std::string::npos) << line;
    }
}

// The count tells how far the program got. A folder, a missing file or an unreadable one fails to
// open and gives 2 messages; short.bin opens, fails on its size and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    ::testing::Values(BadFileCase{"ImageIsAFolder", Operation::FlashIncluding, "folder", 2},
                      BadFileCase{"ImageMissing", Operation::FlashIncluding, "missing.bin", 2},
                      BadFileCase{"ImageUnreadable", Operation::FlashIncluding, "locked.bin", 2},
                      BadFileCase{"ImageWrongSize", Operation::FlashIncluding, "short.bin", 1},
                      BadFileCase{"ImageWithoutWrongSize", Operation::FlashWithout, "short.bin", 1},
                      BadFileCase{"ImageWithoutMissing", Operation::FlashWithout, "missing.bin", 2},
                      BadFileCase{"BootBlockIsAFolder", Operation::FlashBootBlock, "folder", 2},
                      BadFileCase{"BootBlockUnreadable", Operation::FlashBootBlock, "locked.boo", 2},
                      BadFileCase{"BootBlockWrongSize", Operation::FlashBootBlock, "image.bin", 1},
                      BadFileCase{"CmosIsAFolder", Operation::RestoreCmos, "folder", 2},
                      BadFileCase{"CmosUnreadable", Operation::RestoreCmos, "locked.cmo", 2},
                      BadFileCase{"CmosWrongSize", Operation::RestoreCmos, "short.cmo", 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Escape at any file-name prompt leaves the menu as it was.
struct PromptCase {
    const char* name;
    std::vector<int> path;  // items chosen, the last one prompts
    // Row 10 of the menu holding the prompt: the main menu for a path of one item, the submenu for
    // a path of two.
    std::string first_row;
};
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }

class EscapeAtPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(EscapeAtPrompt, ClearsThePromptAndDoesNothing) {
    const PromptCase& c = GetParam();
    Bench bench;
    // The bench's own chip contents serve as the baseline, read before the run because the
    // comparison at the end needs the earlier state.
    const std::string chip = bench.Chip();
    Keys keys;
    for (int item : c.path) keys.Choose(item);
    // Marks on both sides of the Escape let the test show that a prompt was open and then that it
    // went away.
    keys.Mark("prompt").Press("ESC").Mark("after").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    // Without this check a path that opened no prompt would pass, since an untouched menu also
    // meets the later checks.
    EXPECT_NE(run.At(keys, "prompt").Row(20), "") << run.At(keys, "prompt").Text();
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), c.first_row);
    EXPECT_TRUE(bench.Chip() == chip);
    // The chip comparison cannot reveal a save that went ahead despite Escape, because saving only
    // reads the chip; a file left in the folder would.
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.bin"));
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.boo"));
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.cmo"));
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, EscapeAtPrompt,
    ::testing::Values(
        PromptCase{"SaveImage", {main_item::kSaveBackup}, kMainFirstRow},
        PromptCase{"FlashIncluding", {main_item::kFlashIncluding}, kMainFirstRow},
        PromptCase{"FlashWithout", {main_item::kAdvanced, advanced_item::kFlashWithout}, kAdvancedFirstRow},
        PromptCase{"SaveBootBlock", {main_item::kAdvanced, advanced_item::kSaveBootBlock}, kAdvancedFirstRow},
        PromptCase{"FlashBootBlock", {main_item::kAdvanced, advanced_item::kFlashBootBlock}, kAdvancedFirstRow},
        PromptCase{"SaveCmos", {main_item::kCmos, cmos_item::kSave}, kCmosFirstRow},
        PromptCase{"RestoreCmos", {main_item::kCmos, cmos_item::kRestore}, kCmosFirstRow}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
