/*
 * Checks how a journal entry for a flash is written as text, read back, and kept as a file until
 * the flash is marked finished. The text tests cut or alter one sample entry and expect the parser
 * to refuse it with a telling reason. The folder tests begin entries through one journal object
 * and look at them through another on the same folder, as a later run would. The fixture controls
 * the clock, so names and times compare as exact strings.
 */
#include "host/flash_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

namespace fs = std::filesystem;

// std::tm counts years from 1900 and months from 0, so 127, 0 and 3 stand for 2027-01-03, and
// At(14, 20, 5) is the moment the expected strings write as 2027-01-03 14:20:05.
std::tm At(int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = 127;
    time.tm_mon = 0;
    time.tm_mday = 3;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

FlashRecord AFlash(std::string target = "system", uint16_t chip = 0xBFB6) {
    FlashRecord record;
    record.target = std::move(target);
    record.chip_id = chip;
    record.chip_name = "SST 39SF020(A)/5V";
    record.chip_size = 262144;
    record.image = "/home/me/new.bin";
    record.image_size = 262144;
    record.image_crc32 = 0x1A2B3C4D;
    record.archive = "/home/me/.local/share/romsmith/backups/2027-01-03T14-20-05_system_BFB6.bin";
    record.started = "2027-01-03 14:20:05";
    return record;
}

FlashJournalEntry AnEntry() { return FlashJournalEntry{"/home/me/machines/p2b", AFlash(), std::nullopt}; }

TEST(FlashJournalText, ReadsBackWhatWasWritten) {
    FlashJournalEntry entry = AnEntry();
    // A name may hold a line end or a backslash: it stays on its line.
    entry.record.image = "/home/me/odd\nname\\x.bin";
    entry.finished = "2027-01-03 14:21:00";
    Result<FlashJournalEntry> read = ParseFlashJournal(FlashJournalText(entry));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read->machine, entry.machine);
    EXPECT_EQ(read->record.image, entry.record.image);
    EXPECT_EQ(read->record.chip_id, 0xBFB6);
    EXPECT_EQ(read->record.chip_name, "SST 39SF020(A)/5V");
    EXPECT_EQ(read->record.chip_size, 262144u);
    EXPECT_EQ(read->record.image_crc32, 0x1A2B3C4Du);
    EXPECT_EQ(read->record.archive, entry.record.archive);
    EXPECT_EQ(read->record.started, "2027-01-03 14:20:05");
    EXPECT_EQ(read->finished, entry.finished);
    EXPECT_EQ(FlashJournalText(entry).find("odd\nname"), std::string::npos);
}

// A torn write or a file cut short by something else: every prefix of an
// entry, short of the whole, is refused.
TEST(ParseFlashJournal, RefusesEveryPartOfAnEntry) {
    const std::string whole = FlashJournalText(AnEntry());
    // Starts at size 0, so empty text is refused as well, and ends one byte short of the whole, so
    // a text that lacks just its final byte does not pass either.
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_FALSE(ParseFlashJournal(whole.substr(0, size)).ok()) << "trusted the first " << size << " bytes";
    }
    EXPECT_TRUE(ParseFlashJournal(whole).ok());
}

TEST(ParseFlashJournal, RefusesAnEntryThatWasChanged) {
    const std::string whole = FlashJournalText(AnEntry());
    // Replaces the first match alone. The searched text has to occur in the entry: otherwise find
    // gives npos and replace throws std::out_of_range, which fails the test.
    auto changed = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Damage {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The expected reasons also fix which complaint wins. neW.bin is still a well-formed line, so
    // it takes the check to catch it, while BFB for the chip or 256K for the size is reported as a
    // bad value although the text under the check has changed too. The 40 zero bytes keep the
    // entry's length, so its size cannot give the damage away.
    const Damage damages[] = {
        {"a byte of a value", changed("new.bin", "neW.bin"), "check does not match"},
        {"the finished mark added by hand", changed("check: ", "finished: now\ncheck: "), "check does not match"},
        {"zero bytes in place of the end", whole.substr(0, whole.size() - 40) + std::string(40, '\0'), "cut short"},
        {"more after the check", whole + "archive: /elsewhere.bin\n", "more follows"},
        {"another file", "#!/bin/sh\nrm -rf /\n", "does not start as a flash journal entry"},
        {"a chip number of three digits", changed("chip: BFB6", "chip: BFB"), "chip: 'BFB'"},
        {"a size that is no number", changed("chip size: 262144", "chip size: 256K"), "chip size: '256K'"},
        {"a line out of its order", changed("target: system\nchip: BFB6", "chip: BFB6\ntarget: system"),
         "is not 'target:'"},
        {"a lone backslash", changed("new.bin", "new.bin\\"), "lone backslash"},
    };
    for (const Damage& damage : damages) {
        Result<FlashJournalEntry> read = ParseFlashJournal(damage.text);
        ASSERT_FALSE(read.ok()) << damage.what;
        EXPECT_NE(read.message().find(damage.reason), std::string::npos) << damage.what << ": " << read.message();
    }
}

// Journals made by one test share its folder, so what one object stores is there for the next. The
// clock lambda reads now_ through this at the time of the call, so a test can move time on for a
// journal it already holds; a journal must not outlive the fixture.
class FlashJournalFolderTest : public ::testing::Test {
protected:
    FlashJournalFolder Journal(const std::string& machine) {
        return FlashJournalFolder(folder_.path() / "flash-journal", machine, [this] { return now_; });
    }
    testing::TemporaryFolder folder_;
    std::tm now_ = At(14, 20, 5);
};

TEST_F(FlashJournalFolderTest, BeginsUnfinishedEntriesAndFinishesThem) {
    FlashJournalFolder first = Journal("/machines/p2b");
    EXPECT_TRUE(first.Unfinished().empty());
    Result<FlashRecord> a = first.Begin(AFlash());
    ASSERT_TRUE(a.ok()) << a.message();
    EXPECT_EQ(fs::path(a->entry).filename(), "2027-01-03T14-20-05_system_BFB6.flash-journal");
    EXPECT_EQ(a->started, "2027-01-03 14:20:05");
    // A second flash within the same second gets a name of its own.
    Result<FlashRecord> b = first.Begin(AFlash());
    ASSERT_TRUE(b.ok()) << b.message();
    EXPECT_NE(a->entry, b->entry);

    // Moves on by almost five minutes so that the finish time can be told from the start time in
    // the stored entry.
    now_ = At(14, 25, 0);
    FlashJournalFolder later = Journal("/machines/p2b");
    ASSERT_EQ(later.Unfinished().size(), 2u);
    EXPECT_EQ(later.Unfinished()[0].entry, a->entry) << "oldest first";
    EXPECT_EQ(later.Unfinished()[0].archive, AFlash().archive);
    ASSERT_TRUE(later.Finish(a->entry).ok());
    ASSERT_TRUE(later.Finish(a->entry).ok()) << "a finished entry stays finished";

    FlashJournalFolder after = Journal("/machines/p2b");
    ASSERT_EQ(after.Unfinished().size(), 1u);
    EXPECT_EQ(after.Unfinished()[0].entry, b->entry);
    EXPECT_TRUE(after.Notes().empty());
    Result<FlashJournalEntry> finished = ParseFlashJournal(
        folder_.ReadFile("flash-journal/" + fs::path(a->entry).filename().string()));
    ASSERT_TRUE(finished.ok()) << finished.message();
    EXPECT_EQ(finished->finished, "2027-01-03 14:25:00");
}

// The file name is built from time, target and chip and says nothing of the machine, so both
// journals meet the same file and have to sort it out by the machine stored inside.
TEST_F(FlashJournalFolderTest, AnotherMachinesEntriesAreNotItsOwn) {
    ASSERT_TRUE(Journal("/machines/p2b").Begin(AFlash()).ok());
    EXPECT_TRUE(Journal("/machines/bh6").Unfinished().empty());
    EXPECT_EQ(Journal("/machines/p2b").Unfinished().size(), 1u);
}

TEST_F(FlashJournalFolderTest, ADamagedEntryIsNotedAndNeverTrusted) {
    Result<FlashRecord> begun = Journal("/machines/p2b").Begin(AFlash());
    ASSERT_TRUE(begun.ok());
    const std::string whole = folder_.ReadFile("flash-journal/" + fs::path(begun->entry).filename().string());
    folder_.WriteFile("flash-journal/" + fs::path(begun->entry).filename().string(), whole.substr(0, 100));
    // A temporary a crash left holds nothing of an entry's name.
    folder_.WriteFile("flash-journal/.archive-Ab12Cd", whole.substr(0, 50));

    FlashJournalFolder journal = Journal("/machines/p2b");
    EXPECT_TRUE(journal.Unfinished().empty());
    ASSERT_EQ(journal.Notes().size(), 1u);
    EXPECT_NE(journal.Notes()[0].find(begun->entry + " ignored: it is cut short"), std::string::npos)
        << journal.Notes()[0];
    EXPECT_FALSE(journal.Finish(begun->entry).ok()) << "a damaged entry is not rewritten as finished";
}

TEST_F(FlashJournalFolderTest, AnEntryThatCannotBeStoredIsAnError) {
    // A plain file under the folder's name makes storing fail whatever rights the test runs with;
    // a folder without write permission would not stop root.
    folder_.WriteFile("flash-journal", "a file where the folder belongs");
    Result<FlashRecord> begun = Journal("/machines/p2b").Begin(AFlash());
    ASSERT_FALSE(begun.ok());
    EXPECT_NE(begun.message().find("flash-journal"), std::string::npos) << begun.message();
    EXPECT_EQ(folder_.ReadFile("flash-journal"), "a file where the folder belongs");
}

}  // namespace
}  // namespace romsmith::host
