// Saves onto a full disk: the earlier file of that name stays whole and no
// temporary file is left behind.
#include <gtest/gtest.h>

#include "support/menu_bench.h"
#include "support/mount.h"

namespace romsmith::e2e {
namespace {

// A full disk while saving keeps the earlier file of that name whole.
class FullDiskFolder {
public:
    // A 16 KB file system at path, holding the earlier file and filled up.
    FullDiskFolder(const fs::path& path, const std::string& earlier_name)
        : path_(path), disk_(Mount::Tmpfs(path, "16k")) {
        // With no mount the path is not the small disk, so nothing is written there; the tests
        // check Mounted() before they go on.
        if (!disk_.Ok()) return;
        // The earlier file goes in while there is still room. The 64 KB filler is larger than the
        // whole 16 KB disk, so it uses up what is left.
        WriteFile(path_ / earlier_name, kEarlier);
        WriteFile(path_ / "fill", std::string(64 * 1024, 'F'));
    }
    bool Mounted() const { return disk_.Ok(); }
    // The earlier file and the filler make 2; a temporary file left by a failed save would make it
    // 3.
    size_t Entries() const {
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(path_)) {
            (void)entry;
            ++entries;
        }
        return entries;
    }
    static inline const std::string kEarlier = "an earlier good file";

private:
    fs::path path_;
    Mount disk_;
};

// One save to try: path lists the menu items chosen in turn, first_row is what row 10 must show
// once the save has failed, and saved_line is the start of the log line that must not appear.
struct FullDiskCase {
    const char* name;
    std::vector<int> path;
    const char* file;
    std::string first_row;
    const char* saved_line;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, KeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const FullDiskCase& c = GetParam();
    Bench bench;
    // Read before the run, to show at the end that a failed save left the chip alone.
    const std::string chip = bench.Chip();
    FullDiskFolder disk(bench.Work() / "disk", c.file);
    ASSERT_TRUE(disk.Mounted());

    Keys keys;
    for (int item : c.path) keys.Choose(item);
    // The first character typed replaces the default name.
    keys.Type(std::string("disk/") + c.file).Press("ENTER").Mark("after").Press("ESC ESC");
    MenuRun run = bench.Run(keys, {.count_pauses = true});

    EXPECT_EQ(run.exit_code, 0);
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), c.first_row);
    EXPECT_EQ(run.status_pauses, 2u) << "\"Error #101: Disk full.\", then the operation's message";
    EXPECT_EQ(ReadFile(bench.Work() / "disk" / c.file), FullDiskFolder::kEarlier) << "the earlier file is untouched";
    EXPECT_EQ(disk.Entries(), 2u) << "no temporary file is left behind";
    // For the Image case this looks for "BIOS image saved to file disk/good.bin", which would
    // claim a save that did not happen.
    EXPECT_EQ(Count(run.log, std::string(c.saved_line) + "disk/" + c.file), 0u) << LogText(run.log);
    EXPECT_TRUE(bench.Chip() == chip);
}

// The command-line save of the CMOS data shares the failure path.
TEST(FullDiskOption, CmosSaveShowsTheFailureOnceAndKeepsTheEarlierFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Bench bench;
    FullDiskFolder disk(bench.Work() / "disk", "good.cmo");
    ASSERT_TRUE(disk.Mounted());
    MenuRun run = bench.Run(Keys(), {.words = {"-CMOSS", "disk/good.cmo"}, .count_pauses = true});
    // Here the failure reaches the exit code, while the menu run above still ends with 0.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.status_pauses, 2u) << "\"Error #101: Disk full.\" and \"Unable to write file!\", nothing more";
    EXPECT_EQ(ReadFile(bench.Work() / "disk" / "good.cmo"), FullDiskFolder::kEarlier);
    EXPECT_EQ(disk.Entries(), 2u);
}

// The last argument names each test by its case, as in
// Saves/FullDisk.KeepsTheEarlierFileAndLeavesNoTemporaryFile/Cmos, so the names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Saves, FullDisk,
    ::testing::Values(
        FullDiskCase{"Image", {main_item::kSaveBackup}, "good.bin", kMainFirstRow, "BIOS image saved to file "},
        FullDiskCase{"BootBlock",
                     {main_item::kAdvanced, advanced_item::kSaveBootBlock},
                     "good.boo",
                     kAdvancedFirstRow,
                     "BootBlock backup saved to "},
        FullDiskCase{
            "Cmos", {main_item::kCmos, cmos_item::kSave}, "good.cmo", kCmosFirstRow, "CMOS settings saved to "}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
