// The flash journal: a flash that a power cut or a kill broke off is named
// by the next run on the same machine, with the archive that holds the chip
// as it was, and --restore flashes that archive back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "support/log_lines.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

constexpr uint32_t kChipSize = 256 * 1024;
// Well inside the flash of a 256 KB image: detection writes a few dozen
// cycles, the flash over a million.
constexpr const char* kCutMidFlash = "power_fail_after_writes = 300000\n";

fs::path JournalFolder(const Sandbox& box) { return box.Data() / "romsmith" / "flash-journal"; }

// The journal's entries (not a temporary on its way to become one).
std::vector<fs::path> EntriesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".flash-journal") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The value of a "key: value" line of an entry.
std::string ValueOf(const std::string& entry, const std::string& key) {
    const std::string prefix = "\n" + key + ": ";
    const size_t at = entry.find(prefix);
    if (at == std::string::npos) return {};
    const size_t start = at + prefix.size();
    return entry.substr(start, entry.find('\n', start) - start);
}

class FlashJournal : public ::testing::Test {
protected:
    // The 440BX with the SST 39SF020A holding old_, the given fault lines.
    fs::path Machine(const std::string& flash_lines = "") {
        const fs::path profile = MachineWithChip(box_, "BFB6", flash_lines);
        return profile;
    }
    void CutAFlashShort() {
        const fs::path profile = Machine(kCutMidFlash);
        WriteFile(FlashFileOf(profile, "BFB6"), old_);
        WriteFile(box_.Work() / "new.bin", image_);
        Result cut = box_.Run(On(profile, {"-LOG", "-E", "new.bin"}));
        ASSERT_EQ(cut.exit_code, 4) << cut.err;
        const std::string chip = ReadFile(FlashFileOf(profile, "BFB6"));
        ASSERT_TRUE(chip != old_ && chip != image_) << "the cut left the chip half-written";
    }

    Sandbox box_;
    std::string old_ = RandomImage(kChipSize, 61);
    std::string image_ = RandomImage(kChipSize, 62);
};

TEST_F(FlashJournal, APowerCutIsNamedByTheNextRunAndRestoreFlashesTheOldChipBack) {
    CutAFlashShort();
    std::vector<fs::path> entries = EntriesIn(JournalFolder(box_));
    ASSERT_EQ(entries.size(), 1u);
    const std::string entry = ReadFile(entries[0]);
    EXPECT_EQ(ValueOf(entry, "image"), (box_.Work() / "new.bin").string()) << entry;
    EXPECT_EQ(ValueOf(entry, "image size"), "262144") << entry;
    EXPECT_EQ(ValueOf(entry, "chip"), "BFB6") << entry;
    EXPECT_EQ(ValueOf(entry, "target"), "system") << entry;
    EXPECT_EQ(ValueOf(entry, "finished"), "") << "the cut flash is unfinished: " << entry;
    const fs::path archive = ValueOf(entry, "archive");
    ASSERT_TRUE(fs::exists(archive)) << entry;
    EXPECT_TRUE(ReadFile(archive) == old_) << "the archive holds the chip as it was";

    // The next run says so before anything else, wherever it speaks.
    const fs::path profile = Machine();
    // The menus leave the message row to it: the screen at the first key.
    const fs::path screens = box_.Root() / "screens.txt";
    fs::remove(box_.Work() / "ROMSMITH.LOG");
    Result told = box_.Run(On(profile, {"-LOG", "--keys=@ESC", "--screen-trace=" + screens.string()}));
    ASSERT_EQ(told.exit_code, 0) << told.err;
    const std::string started = ValueOf(entry, "started");
    const std::string named = "Unfinished flash found: begun " + started + " on the mainboard, chip BFB6";
    EXPECT_NE(told.out.find(named), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("the chip as it was is in " + archive.string()), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("image " + (box_.Work() / "new.bin").string()), std::string::npos) << told.out;
    std::vector<std::string> log = LogLines(ReadFile(box_.Work() / "ROMSMITH.LOG"));
    const auto first_of_run = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Unfinished flash found", 0) == 0 || line.rfind("Chipset detected", 0) == 0;
    });
    ASSERT_NE(first_of_run, log.end());
    EXPECT_EQ(first_of_run->rfind(named, 0), 0u) << "told before the chipset is looked at: " << *first_of_run;
    EXPECT_NE(ReadFile(screens).find("Unfinished flash of " + started + " found: --restore puts the chip back"),
              std::string::npos)
        << ReadFile(screens);
    EXPECT_TRUE(ReadFile(archive) == old_) << "telling writes nothing";

    // --restore: an ordinary verified flash of that archive.
    Result restored = box_.Run(On(profile, {"--restore"}));
    ASSERT_EQ(restored.exit_code, 0) << restored.out << restored.err;
    EXPECT_NE(restored.out.find("Restoring chip BFB6 of the mainboard as it was before the flash of " + started +
                                " from " + archive.string()),
              std::string::npos)
        << restored.out;
    EXPECT_NE(restored.out.find("Verification passed"), std::string::npos) << restored.out;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == ReadFile(archive)) << "the chip holds the archive again";
    EXPECT_NE(ValueOf(ReadFile(entries[0]), "finished"), "") << ReadFile(entries[0]);

    // Then no run tells of it again, and there is nothing more to restore.
    Result after = box_.Run(On(profile, {"-QUIT"}));
    EXPECT_EQ(after.out.find("Unfinished flash"), std::string::npos) << after.out;
    Result again = box_.Run(On(profile, {"--restore"}));
    EXPECT_EQ(again.exit_code, 1) << again.out << again.err;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_);
}

TEST_F(FlashJournal, AKilledRunIsNamedAndRestoreFindsTheChipWhole) {
    const fs::path profile = Machine();
    WriteFile(FlashFileOf(profile, "BFB6"), old_);
    WriteFile(box_.Work() / "new.bin", image_);
    // --realtime makes the flash take long enough for the kill to land in it.
    const pid_t pid = box_.Start(On(profile, {"-LOG", "-E", "new.bin", "--realtime"}));
    // The entry is written just before the first erase.
    for (int waited = 0; waited < 20000 && EntriesIn(JournalFolder(box_)).empty(); waited += 10) ::usleep(10000);
    ::kill(pid, SIGKILL);
    (void)box_.Wait(pid);
    ASSERT_EQ(EntriesIn(JournalFolder(box_)).size(), 1u);

    Result told = box_.Run(On(profile, {"-QUIT"}));
    EXPECT_NE(told.out.find("Unfinished flash found"), std::string::npos) << told.out;
    // The killed run wrote no state back: the chip file holds the old image,
    // which --restore finds it holds already.
    Result restored = box_.Run(On(profile, {"--restore"}));
    ASSERT_EQ(restored.exit_code, 0) << restored.out << restored.err;
    EXPECT_NE(restored.out.find("The chip already holds this image: nothing was written"), std::string::npos)
        << restored.out;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_);
    Result after = box_.Run(On(profile, {"-QUIT"}));
    EXPECT_EQ(after.out.find("Unfinished flash"), std::string::npos) << after.out;
}

TEST_F(FlashJournal, AnotherMachineIsNotToldAndHasNothingToRestore) {
    CutAFlashShort();
    // The same profile in a folder of its own is another machine.
    const fs::path other = box_.Root() / "other" / "chip-BFB6.toml";
    fs::create_directories(other.parent_path());
    fs::copy_file(Machine(), other);
    Result told = box_.Run(On(other, {"-QUIT"}));
    EXPECT_EQ(told.exit_code, 0) << told.err;
    EXPECT_EQ(told.out.find("Unfinished flash"), std::string::npos) << told.out;
    Result restore = box_.Run(On(other, {"--restore"}));
    EXPECT_EQ(restore.exit_code, 1) << restore.out << restore.err;
    EXPECT_NE(restore.out.find("--restore: no unfinished flash of chip "), std::string::npos) << restore.out;
}

TEST_F(FlashJournal, RestoreWithNothingUnfinishedSaysSoAndWritesNothing) {
    const fs::path profile = Machine();
    WriteFile(FlashFileOf(profile, "BFB6"), old_);
    Result restore = box_.Run(On(profile, {"-LOG", "--restore"}));
    EXPECT_EQ(restore.exit_code, 1) << restore.out << restore.err;
    const std::string refusal =
        "--restore: no unfinished flash of chip BFB6 of the mainboard on this machine: nothing was written";
    EXPECT_NE(restore.out.find(refusal), std::string::npos) << restore.out;
    EXPECT_NE(ReadFile(box_.Work() / "ROMSMITH.LOG").find(refusal), std::string::npos);
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_);
    EXPECT_FALSE(fs::exists(box_.Data() / "romsmith" / "backups")) << "nothing archived";
}

TEST_F(FlashJournal, RestoreGoesWithNoOtherWrite) {
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--restore", "-E", "new.bin"}, {"--restore", "--write=new.bin"}, {"--restore", "--verify=new.bin"}}) {
        Result refused = box_.Run(words);
        EXPECT_EQ(refused.exit_code, 2) << words[1] << ": " << refused.err;
        EXPECT_NE(refused.err.find("cannot go with it"), std::string::npos) << refused.err;
    }
}

// Only a flash that writes the chip leaves an entry: a dry run and an
// image the chip already holds write none, and a verified flash leaves its
// entry finished.
TEST_F(FlashJournal, OnlyAFlashThatWritesLeavesAnEntryAndAVerifiedOneIsFinished) {
    const fs::path profile = Machine();
    WriteFile(FlashFileOf(profile, "BFB6"), old_);
    WriteFile(box_.Work() / "new.bin", image_);
    WriteFile(box_.Work() / "old.bin", old_);
    ASSERT_EQ(box_.Run(On(profile, {"--dry-run", "-E", "new.bin"})).exit_code, 0);
    ASSERT_EQ(box_.Run(On(profile, {"-E", "old.bin"})).exit_code, 0);
    EXPECT_TRUE(EntriesIn(JournalFolder(box_)).empty()) << "a dry run and an equal image write no entry";

    Result flashed = box_.Run(On(profile, {"-E", "new.bin"}));
    ASSERT_EQ(flashed.exit_code, 0) << flashed.err;
    std::vector<fs::path> entries = EntriesIn(JournalFolder(box_));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(ValueOf(ReadFile(entries[0]), "finished"), "") << ReadFile(entries[0]);
    EXPECT_EQ(flashed.out.find("Unfinished flash"), std::string::npos) << flashed.out;
}

// A flash whose entry cannot be written is not begun, as one whose backup
// cannot be archived.
TEST_F(FlashJournal, AFlashWhoseEntryCannotBeWrittenWritesNothing) {
    const fs::path profile = Machine();
    WriteFile(FlashFileOf(profile, "BFB6"), old_);
    WriteFile(box_.Work() / "new.bin", image_);
    fs::create_directories(JournalFolder(box_).parent_path());
    WriteFile(JournalFolder(box_), "a file where the folder belongs");
    Result refused = box_.Run(On(profile, {"-LOG", "-E", "new.bin"}));
    EXPECT_EQ(refused.exit_code, 1) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("Flash journal entry not written, nothing written: "), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("Flash journal entry could not be written: nothing was written"), std::string::npos)
        << refused.out;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_) << "the chip is untouched";
}

// A flash that stops at its first command because no chip answers there
// wrote nothing: its archive (what the empty window read) is never offered
// as the chip as it was.
TEST_F(FlashJournal, AFlashWhereNoChipAnsweredLeavesNothingUnfinished) {
    ASSERT_EQ(box_.Run({"-QUIT"}).exit_code, 0);
    WriteFile(box_.Work() / "new.bin", image_);
    Result cut = box_.Run({"-BASE", "FFF00000", "-FORCE", "897C", "-E", "new.bin"});
    ASSERT_EQ(cut.exit_code, 1) << cut.out << cut.err;
    ASSERT_NE(cut.out.find("No chip answers at FFF00000"), std::string::npos) << cut.out;
    std::vector<fs::path> entries = EntriesIn(JournalFolder(box_));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(ValueOf(ReadFile(entries[0]), "finished"), "") << ReadFile(entries[0]);
    Result next = box_.Run({"-QUIT"});
    EXPECT_EQ(next.out.find("Unfinished flash"), std::string::npos) << next.out;
}

// An entry that something else cut short or changed is named and passed
// over: it is never taken for a flash to restore.
TEST_F(FlashJournal, ADamagedEntryIsIgnoredWithANote) {
    CutAFlashShort();
    const fs::path entry = EntriesIn(JournalFolder(box_)).at(0);
    const std::string whole = ReadFile(entry);
    WriteFile(entry, whole.substr(0, whole.size() / 2));
    const fs::path profile = Machine();
    Result told = box_.Run(On(profile, {"-QUIT"}));
    EXPECT_NE(told.out.find("Flash journal entry " + entry.string() + " ignored: it is cut short"), std::string::npos)
        << told.out;
    EXPECT_EQ(told.out.find("Unfinished flash found"), std::string::npos) << told.out;
    Result restore = box_.Run(On(profile, {"--restore"}));
    EXPECT_EQ(restore.exit_code, 1) << restore.out;
}

}  // namespace
}  // namespace romsmith::e2e
