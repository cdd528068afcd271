// The Advanced submenu end to end: the writes that cover part of the chip,
// read back from the screens, the log and the chip's contents.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// ---------------------------------------------------------------------------
// Flash BIOS image WITHOUT bootblock

enum class Written { Nothing, AllButBootBlock, Whole };

// One path through the boot block questions. The key at an index of answers replies to the
// question at the same index, so "YN" goes with two entries in questions; empty answers stand for
// a flash that runs without asking.
struct WithoutCase {
    const char* name;
    bool boot_block_matches;
    const char* answers;                 // one key per question
    std::vector<std::string> questions;  // row 22 at each answer
    Written written;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const WithoutCase& c, std::ostream* out) { *out << c.name; }

class FlashWithout : public ::testing::TestWithParam<WithoutCase> {};

// Runs the menu item once per case and checks it from three sides: the screens at the marks set in
// the key script, the log lines, and the chip's bytes after the run.
TEST_P(FlashWithout, ComparesTheBootBlockAndAsksOnAMismatch) {
    const WithoutCase& c = GetParam();
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 3);
    std::string image = RandomImage(kChipSize, 4);
    // Gives the new image the old boot block, so that the comparison finds no difference. The
    // replaced and inserted ranges have the same length, which keeps the image at the chip's size.
    if (c.boot_block_matches)
        image.replace(kChipSize - kBootBlock, kBootBlock, old_image.substr(kChipSize - kBootBlock));
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);

    Keys keys;
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashWithout).Type("new.bin").Press("ENTER");
    std::string answers = c.answers;
    // The mark comes before its key, so the screen found under "answer 1" still shows the second
    // question, waiting for its reply.
    for (size_t i = 0; i < answers.size(); ++i) keys.Mark("answer " + std::to_string(i)).Press(answers.substr(i, 1));
    // The flash returns to the submenu, so the run needs these two ESC keys to end; the mark
    // before them catches the submenu screen.
    keys.Mark("after").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    // Goes by the expected questions; the matching case has none and is judged by the final
    // screen, the log and the chip alone.
    for (size_t i = 0; i < c.questions.size(); ++i) {
        const Screen& asked = run.At(keys, "answer " + std::to_string(i));
        EXPECT_EQ(asked.Row(22), c.questions[i]) << asked.Text();
        EXPECT_EQ(asked.Row(20), At(18, "Image file name: new.bin"));
    }
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), kAdvancedFirstRow) << "back in the Advanced submenu";
    EXPECT_EQ(after.Row(8), c.written == Written::Nothing ? kNotAvailable : kSuccess);

    std::string chip = bench.Chip();
    switch (c.written) {
        case Written::Nothing:
            // Comparing inside EXPECT_TRUE keeps the binary images out of the failure message,
            // where EXPECT_EQ would print both.
            EXPECT_TRUE(chip == old_image) << "nothing was written";
            EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 0u) << LogText(run.log);
            break;
        case Written::AllButBootBlock:
            EXPECT_TRUE(chip.substr(0, kChipSize - kBootBlock) == image.substr(0, kChipSize - kBootBlock));
            EXPECT_TRUE(chip.substr(kChipSize - kBootBlock) == old_image.substr(kChipSize - kBootBlock))
                << "the boot block keeps its contents";
            // The length 253952 is the 262144-byte chip less the 8192-byte boot block.
            EXPECT_TRUE(
                LoggedInOrder(run.log, {"Flashing BIOS without BootBlock", "Flashing 253952b long BIOS image to 0",
                                        "Flashing completed successfully"}))
                << LogText(run.log);
            break;
        case Written::Whole:
            EXPECT_TRUE(chip == image);
            // The first line names the menu item even when the second answer includes the boot
            // block; the length 262144 shows that the whole chip was covered.
            EXPECT_TRUE(
                LoggedInOrder(run.log, {"Flashing BIOS without BootBlock", "Flashing 262144b long BIOS image to 0",
                                        "Flashing completed successfully"}))
                << LogText(run.log);
            break;
    }
}

// N to the first question ends the item without a write, so no second question follows. After Y
// the second key picks the range: Y for the whole chip, N for everything below the boot block.
INSTANTIATE_TEST_SUITE_P(
    BootBlocks, FlashWithout,
    ::testing::Values(
        WithoutCase{"Matching", true, "", {}, Written::AllButBootBlock},
        WithoutCase{"MismatchDeclined", false, "N", {kMismatch}, Written::Nothing},
        WithoutCase{"MismatchFlashedWhole", false, "YY", {kMismatch, kMismatchIncluding}, Written::Whole},
        WithoutCase{"MismatchBootBlockKept", false, "YN", {kMismatch, kMismatchIncluding}, Written::AllButBootBlock}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// Flash bootblock to Flash ROM

struct BootBlockCase {
    const char* name;
    // In bytes. Only 8192 leads to the question; the other sizes are turned away with a message.
    size_t file_size;
    const char* answer;  // empty: no question is asked
    bool written;
};
void PrintTo(const BootBlockCase& c, std::ostream* out) { *out << c.name; }

class FlashBootBlockFile : public ::testing::TestWithParam<BootBlockCase> {};

// Covers both gates before the write, the file's size and the user's answer. Each case that stops
// at one of them must leave the chip and the log without a trace of the flash.
TEST_P(FlashBootBlockFile, WritesTheTop8KOnlyFromAnExactly8KFile) {
    const BootBlockCase& c = GetParam();
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 5), block = RandomImage(c.file_size, 6);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "boot.boo", block);

    Keys keys;
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashBootBlock).Mark("prompt");
    keys.Type("boot.boo").Press("ENTER").Mark("question");
    // A refused file asks nothing, so the script presses no key for it and sets no "after" mark.
    if (*c.answer) keys.Press(c.answer).Mark("after");
    keys.Press("ESC ESC");
    // The pause count is needed for the refused sizes, where the message is gone again by the time
    // of the next mark.
    MenuRun run = bench.Run(keys, {.count_pauses = true});

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "Bootblock file name:"));
    const Screen& question = run.At(keys, "question");
    // Without a question the screen at the "question" mark is already the submenu again, so it
    // serves as the final screen too.
    const Screen& after = *c.answer ? run.At(keys, "after") : question;
    if (*c.answer) {
        EXPECT_EQ(question.Row(20), At(18, "Bootblock file name: boot.boo"));
        EXPECT_EQ(question.Row(22), kProceed) << question.Text();
    } else {
        EXPECT_EQ(run.status_pauses, 1u) << "the size message, shown for two seconds";
    }
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), kAdvancedFirstRow);
    EXPECT_EQ(after.Row(8), c.written ? kSuccess : kNotAvailable);

    std::string chip = bench.Chip();
    if (c.written) {
        EXPECT_TRUE(chip.substr(kChipSize - kBootBlock) == block);
        EXPECT_TRUE(chip.substr(0, kChipSize - kBootBlock) == old_image.substr(0, kChipSize - kBootBlock));
        // The write starts at 253952, which is 262144 - 8192, the first byte of the boot block.
        EXPECT_TRUE(
            LoggedInOrder(run.log, {"Flashing BootBlock from boot.boo", "Flashing 8192b long BIOS image to 253952",
                                    "Flashing completed successfully"}))
            << LogText(run.log);
    } else {
        EXPECT_TRUE(chip == old_image);
        // This holds for the declined case as well: the line may be logged only once the answer is
        // Y.
        EXPECT_EQ(Count(run.log, "Flashing BootBlock from boot.boo"), 0u) << LogText(run.log);
    }
}

// The two 8192-byte cases differ only in the answer. The refused sizes lie on both sides of the
// limit, 8000 below it and a whole image above it.
INSTANTIATE_TEST_SUITE_P(Files, FlashBootBlockFile,
                         ::testing::Values(BootBlockCase{"Exactly8K", 8192, "Y", true},
                                           BootBlockCase{"Declined", 8192, "N", false},
                                           BootBlockCase{"WrongSize", 8000, "", false},
                                           BootBlockCase{"WholeImage", kChipSize, "", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The Advanced submenu's writes cover part of the chip: every organisation
// keeps the bytes outside the range, also where a block, page or sector is
// only partly covered.
struct PartialCase {
    const char* name;
    const char* chip_id;
    // In units of 1024 bytes; the images and the expected log offsets are derived from it.
    size_t size_kb;
};

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

class PartialRange : public ::testing::TestWithParam<PartialCase> {};

// Flashes the same chip twice, first everything below the boot block and then the boot block
// alone. Each run is checked for the bytes it wrote and for those it had to leave.
TEST_P(PartialRange, KeepsTheBootBlockOrTheRestOfTheChip) {
    const PartialCase& c = GetParam();
    // rest is the length of the first write and the start offset of the second: 131072 - 8192 =
    // 122880 on a 128 KB chip.
    const size_t size = c.size_kb * 1024, rest = size - kBootBlock;
    Bench bench(c.chip_id);
    const std::string old_image = RandomImage(size, 23), image = RandomImage(size, 24);
    // A third seed sets this block apart from the boot blocks of both images, so a leftover from
    // either cannot pass for it.
    const std::string block = RandomImage(kBootBlock, 25);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    WriteFile(bench.Work() / "boot.boo", block);

    Keys without;
    // The random boot blocks differ, so both questions come up: Y continues, N leaves the boot
    // block out.
    without.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashWithout).Type("new.bin").Press("ENTER Y N");
    without.Press("ESC ESC");
    MenuRun first = bench.Run(without);
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_EQ(Count(first.log, "Flashing " + std::to_string(rest) + "b long BIOS image to 0"), 1u)
        << LogText(first.log);
    EXPECT_EQ(Count(first.log, "Flashing completed successfully"), 1u) << LogText(first.log);
    std::string chip = bench.Chip();
    EXPECT_TRUE(chip.substr(0, rest) == image.substr(0, rest));
    EXPECT_TRUE(chip.substr(rest) == old_image.substr(rest)) << "the boot block keeps its contents";

    Keys boot;
    boot.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashBootBlock).Type("boot.boo").Press("ENTER Y");
    boot.Press("ESC ESC");
    MenuRun second = bench.Run(boot);
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(Count(second.log, "Flashing 8192b long BIOS image to " + std::to_string(rest)), 1u)
        << LogText(second.log);
    // The first run logged this line too; a count of one means that second.log covers the second
    // run alone.
    EXPECT_EQ(Count(second.log, "Flashing completed successfully"), 1u) << LogText(second.log);
    chip = bench.Chip();
    // Compared with the new image, not the old one, because the first run has already replaced
    // these bytes.
    EXPECT_TRUE(chip.substr(0, rest) == image.substr(0, rest)) << "the rest of the chip keeps its contents";
    EXPECT_TRUE(chip.substr(rest) == block);
}

// The sizes put the boundary at 122880, 253952 and 516096. The first of these is 7.5 times 16 KB,
// so a 16 KB unit there is only half covered by either write.
INSTANTIATE_TEST_SUITE_P(Organisations, PartialRange,
                         ::testing::Values(PartialCase{"Sectors4K", "BFB6", 256},
                                           PartialCase{"Sectors16KMerged", "0120", 128},
                                           PartialCase{"Pages", "BF01", 128}, PartialCase{"SectorWrite", "BF13", 512},
                                           PartialCase{"IntelBlocks", "8994", 128},
                                           PartialCase{"HubLocks", "89AD", 512}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
