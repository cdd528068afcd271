// The file selector end to end: walking folders, paging and choosing a file.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// The selector's line on a row: columns 1 to 17, without trailing blanks.
std::string ListLine(const Screen& screen, int row) {
    std::string line = screen.Row(row).substr(0, 17);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

TEST(FileSelector, WalksIntoADirectoryAndBackPagesAndChoosesAFile) {
    Bench bench;
    const std::string image = RandomImage(kChipSize, 15);
    fs::path images = bench.Work() / "Images";
    fs::create_directories(images / "Deep");
    for (int i = 1; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "file%02d.txt", i);
        WriteFile(images / name, "x");
    }
    WriteFile(images / "New.Image.bin", image);

    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Press("ENTER").Mark("start folder");
    keys.Press("DOWN ENTER").Mark("inside").Press("HOME ENTER").Mark("back out");
    // The position in the parent was kept: Enter walks into Images again.
    keys.Press("ENTER").Mark("inside again");
    keys.Press("PGDN").Mark("page down").Press("PGDN").Mark("page down twice").Press("PGUP").Mark("page up");
    keys.Press("END").Mark("end").Press("ENTER").Mark("chosen").Press("ENTER").Mark("question").Press("Y ESC");
    MenuRun run = bench.Run(keys, {.log_folder = images});

    EXPECT_EQ(run.exit_code, 0) << run.err;
    const Screen& start = run.At(keys, "start folder");
    EXPECT_EQ(start.Row(9), "  ..") << start.Text();
    EXPECT_EQ(ListLine(start, 10), "  IMAGES") << start.Text();
    EXPECT_EQ(ListLine(run.At(keys, "back out"), 10), "  IMAGES");

    for (const char* place : {"inside", "inside again", "page down"}) {
        const Screen& inside = run.At(keys, place);
        EXPECT_EQ(inside.Row(9), "  ..") << place << "\n" << inside.Text();
        EXPECT_EQ(ListLine(inside, 10), "  DEEP") << place;
        EXPECT_EQ(ListLine(inside, 11), "  file01  .txt") << place;
        EXPECT_EQ(ListLine(inside, 22), "  file12  .txt") << place;
    }
    // Page down to entry 27 scrolls entry 14 to the top; page up to entry
    // 14 stays within the screen.
    for (const char* place : {"page down twice", "page up"}) {
        const Screen& paged = run.At(keys, place);
        EXPECT_EQ(ListLine(paged, 9), "  file12  .txt") << place << "\n" << paged.Text();
        EXPECT_EQ(ListLine(paged, 22), "  file25  .txt") << place;
    }
    const Screen& end = run.At(keys, "end");
    EXPECT_EQ(ListLine(end, 9), "  file18  .txt") << end.Text();
    EXPECT_EQ(ListLine(end, 22), "  New.Image.bin") << "a name that fits is shown whole";

    const Screen& chosen = run.At(keys, "chosen");
    EXPECT_EQ(chosen.Row(20), At(18, "Image file name: New.Image.bin")) << "the name on disk comes back";
    EXPECT_EQ(chosen.Row(9), "") << "the list area is cleared";
    EXPECT_EQ(chosen.Row(10), kMainFirstRow);
    EXPECT_EQ(run.At(keys, "question").Row(22), kProceed);
    EXPECT_TRUE(bench.Chip() == image);
    // The log follows the current folder, which the selector changed.
    EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 1u) << LogText(run.log);
}

// A folder of long names: each is shown so that no two look alike (before,
// the two revisions were both "asus-p2~.bin" and the six temporary folders
// all "BASH_TO~"), and choosing a cut name flashes that very file.
TEST(FileSelector, LongNamesLookApartAndTheChosenOneIsFlashed) {
    Bench bench;
    const std::string image = RandomImage(kChipSize, 16);
    fs::path boards = bench.Work() / "boards";
    for (const char* folder : {"bash_tostring.k2J8aQ", "bash_tostring.Lx01pe", "bash_tostring.m9Qr3T",
                               "bash_tostring.N4ee7u", "bash_tostring.q0Wz5v", "bash_tostring.R7yy2b"})
        fs::create_directories(boards / folder);
    WriteFile(boards / "asus-p2b-rev1006.bin", RandomImage(kChipSize, 17));
    WriteFile(boards / "asus-p2b-rev1008.bin", image);

    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Press("ENTER").Mark("start folder");
    keys.Press("DOWN ENTER").Mark("inside").Press("END").Mark("last");
    keys.Press("ENTER").Mark("chosen").Press("ENTER").Mark("question").Press("Y ESC");
    MenuRun run = bench.Run(keys, {.log_folder = boards});

    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ListLine(run.At(keys, "start folder"), 10), "  BOARDS");
    const Screen& inside = run.At(keys, "inside");
    const std::vector<std::string> expected = {"  ..",
                                               "  bash_t~k2J8aQ",
                                               "  bash_t~Lx01pe",
                                               "  bash_t~m9Qr3T",
                                               "  bash_t~N4ee7u",
                                               "  bash_t~q0Wz5v",
                                               "  bash_t~R7yy2b",
                                               "  asus-p~06.bin",
                                               "  asus-p~08.bin"};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(ListLine(inside, 9 + int(k)), expected[k]) << inside.Text();
    EXPECT_EQ(ListLine(inside, 18), "") << inside.Text();
    EXPECT_EQ(ListLine(run.At(keys, "last"), 17), "  asus-p~08.bin") << "moving redraws the cut form";
    EXPECT_EQ(run.At(keys, "chosen").Row(20), At(18, "Image file name: asus-p2b-rev1008.bin"));
    EXPECT_EQ(run.At(keys, "question").Row(22), kProceed);
    EXPECT_TRUE(bench.Chip() == image) << "the file chosen, not its neighbour, was flashed";
}

}  // namespace
}  // namespace romsmith::e2e
