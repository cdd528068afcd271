// The guards around every write to a chip: image checks, the archive of the
// backup, the refusal of a chip base that is not flash, the verification
// report and the dry run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Runs the built program in throwaway sandboxes and judges it from outside, by its exit code, its
// log, its screen dump, its bus trace and the bytes left in the emulated chip's file. A test first
// puts known contents in the chip or reads what it holds, writes an image into the work folder,
// runs the program and then compares. That order matters: the old contents must be in hand before
// the run that might change them. Cases that differ only in data are rows of parameterised suites,
// and the small helpers find the default machine, the archive folder and the dry-run results.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A fresh default machine with its flash contents.
std::string StartDefaultMachine(const Sandbox& box) {
    // The run makes the machine's files, so flash.bin can be read only after it. EXPECT is used
    // because a gtest ASSERT returns without a value and does not compile in a function that
    // returns a string.
    EXPECT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    return ReadFile(box.DefaultMachine() / "flash.bin");
}

// One row of the refusal table: the image, and the texts that its refusal must leave on the screen
// and in the log.
struct RefusedImage {
    // Becomes the last part of the gtest name, so it may hold only letters, digits and underscores
    // and must be unique among the rows.
    const char* name;
    std::string image;
    const char* shown;   // on the screen
    const char* logged;  // in the log
    // False where the file cannot be read as an image at all: --accept-image lifts the checks of
    // the contents, not the one of the size.
    bool acceptable;     // --accept-image flashes it
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const RefusedImage& c, std::ostream* out) { *out << c.name; }

// Blanks offsets 3FFF0h to 3FFFFh of a 256 KB image. The size stays 262144 bytes, a multiple of
// 32768, and the rest keeps its random bytes, so neither the size check nor the checks for a
// single repeated byte apply.
std::string WithoutResetJump() {
    std::string image = RandomImage(256 * 1024, 5);
    image.replace(image.size() - 16, 16, std::string(16, '\0'));
    return image;
}

// Ties TEST_P to the row type. The plain TESTs that share this suite name do not use the class:
// they run as ImageChecks.*, the rows as Batch/ImageChecks.*, so a gtest filter has to cover both.
class ImageChecks : public ::testing::TestWithParam<RefusedImage> {};

// Two runs share one sandbox. The first must leave the chip alone, which is also what makes
// old_image the right reference for the second. Images are compared inside EXPECT_TRUE, so a
// failure does not print 256 KB of bytes.
TEST_P(ImageChecks, RefuseBeforeAnythingIsWrittenAndAcceptImageFlashesWhatCanBeRead) {
    const RefusedImage& c = GetParam();
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "new.bin", c.image);
    fs::path dump = box.Root() / "screen.txt";
    Result refused = box.Run({"-LOG", "-E", "new.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(Has(ReadFile(dump), c.shown)) << ReadFile(dump);
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), c.logged)) << ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "the chip is untouched";

    Result accepted = box.Run({"--accept-image", "-E", "new.bin"});
    if (c.acceptable) {
        EXPECT_EQ(accepted.exit_code, 0) << accepted.err;
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == c.image) << "flashed when accepted";
    } else {
        // The option does not help here: the run ends with the same exit code as without it, and
        // the chip keeps its contents.
        EXPECT_EQ(accepted.exit_code, 1);
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "still cannot be read";
    }
}

// The size row has 200000 bytes, which is 6 x 32768 + 3392. The all_00 image ends in 16 zero bytes
// just as no_reset_jump does, so its expected text also pins that the repeated-byte refusal is the
// one reported.
INSTANTIATE_TEST_SUITE_P(
    Batch, ImageChecks,
    ::testing::Values(
        RefusedImage{"size_200000", RandomImage(200000, 4), "Unable to read file!",
                     "Image file of 200000b refused: its size is not a multiple of 32768 bytes", false},
        RefusedImage{"all_ff", std::string(256 * 1024, '\xFF'), "Image refused (all FFh); --accept-image flashes it",
                     "Image refused: every byte of the image is FFh", true},
        RefusedImage{"all_00", std::string(256 * 1024, '\0'), "Image refused (all 00h); --accept-image flashes it",
                     "Image refused: every byte of the image is 00h", true},
        RefusedImage{"no_reset_jump", WithoutResetJump(), "Image refused (no reset jump); --accept-image flashes it",
                     "Image refused: the image's last 16 bytes, where the processor starts, hold no x86 jump", true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(ImageChecks, AMenuFlashOfARefusedImageReturnsToTheMenuWithTheChipUntouched) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "erased.bin", std::string(256 * 1024, '\xFF'));
    fs::path screens = box.Root() / "screens.txt";
    // The keys pick a menu entry, type the file name and confirm with Y. Nothing follows them, so
    // a program that returns to its menu runs out of keys.
    Result run = box.Run({"-LOG", "--keys=@DOWN ENTER \"erased.bin\" ENTER Y", "--screen-trace=" + screens.string()});
    // 255 is the exit code for keys that ran out. In batch mode the same refusal ends with 1, so
    // this code shows that the menu survived it.
    EXPECT_EQ(run.exit_code, 255) << "the menu waits for a key again";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Image refused: every byte of the image is FFh")) << log;
    // The log must show that no flash completed, besides the unchanged chip file: a flash followed
    // by a restore would leave the same bytes.
    EXPECT_FALSE(Has(log, "Flashing completed successfully"));
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image);
}

TEST(ImageChecks, ACardRomWithoutItsSignatureIsRefused) {
    Sandbox box;
    const fs::path profile = CopyMachine(box, "card-plain");
    const fs::path rom = profile.parent_path() / "card-plain.rom.bin";
    const std::string old_image = RandomImage(128 * 1024, 11);
    // Gives the card's ROM known contents before the run, as there is no default machine here
    // whose file could be read first.
    WriteFile(rom, old_image);
    std::string unsigned_image = RandomImage(128 * 1024, 12);
    // The signature is the first two bytes of an expansion ROM, so clearing byte 0 is enough to
    // break it whatever byte 1 holds.
    unsigned_image[0] = '\0';
    WriteFile(box.Work() / "new.bin", unsigned_image);
    Result run = box.Run(On(profile, {"--keys=@1 ENTER", "-LOG", "-PCIROM", "-E", "new.bin"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), "expansion-ROM signature 55h AAh"));
    EXPECT_TRUE(ReadFile(rom) == old_image);
}

// The folder lies under the sandbox's data folder, not the work folder. The program makes it when
// it is needed, so it may not exist.
fs::path Backups(const Sandbox& box) { return box.Data() / "romsmith" / "backups"; }

// Passing an error_code makes a missing folder, or a file in its place, an empty list and not an
// exception, so tests can also ask when nothing was archived. Directory order is unspecified,
// hence the sort.
std::vector<fs::path> Archives(const Sandbox& box) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Backups(box), ec)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Archive, AFlashFirstStoresTheChipAsItWasAndTheLogSaysWhere) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    const std::string image = RandomImage(old_image.size(), 8);
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run({"-LOG", "-E", "new.bin"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<fs::path> archives = Archives(box);
    // ASSERT, because the next line indexes the list and an empty one would be read out of bounds.
    ASSERT_EQ(archives.size(), 1u);
    const std::string name = archives[0].filename().string();
    // Only the length is compared, since the time of the run is not known: 19 characters of date
    // and time, then 16 of suffix, 35 in all.
    EXPECT_EQ(name.size(), std::string("2026-12-24T23-40-05_system_BFB6.bin").size()) << name;
    EXPECT_EQ(name.substr(19), "_system_BFB6.bin") << name;
    EXPECT_TRUE(ReadFile(archives[0]) == old_image) << "the archive holds the chip from before the flash";
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), "Backup image archived to " + archives[0].string()));

    // A second run archives what the first one wrote, under its own name.
    WriteFile(box.Work() / "newer.bin", RandomImage(old_image.size(), 9));
    ASSERT_EQ(box.Run({"-E", "newer.bin"}).exit_code, 0);
    archives = Archives(box);
    ASSERT_EQ(archives.size(), 2u);
    // Contents are counted and not matched by position, so the test does not depend on how the two
    // names sort, even if both runs fall in the same second.
    std::vector<std::string> held{ReadFile(archives[0]), ReadFile(archives[1])};
    EXPECT_EQ(std::count(held.begin(), held.end(), old_image), 1) << "the first archive is kept";
    // The second run found the first run's image on the chip, so that image, and not newer.bin, is
    // what it must have archived.
    EXPECT_EQ(std::count(held.begin(), held.end(), image), 1);
}

// Three runs on one sandbox: batch, menu, then --no-archive. The first two must leave the chip as
// it was, or the comparisons with old_image after them would mean nothing.
TEST(Archive, ABackupThatCannotBeStoredStopsTheFlashBeforeAnyWrite) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    // A plain file under the folder's name makes creating the folder fail for every user,
    // including root, whom permission bits would not stop. The parent folder exists because the
    // default machine was made first.
    WriteFile(Backups(box), "a file where the folder belongs");
    WriteFile(box.Work() / "new.bin", RandomImage(old_image.size(), 8));

    fs::path dump = box.Root() / "screen.txt";
    Result batch = box.Run({"-LOG", "-E", "new.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(batch.exit_code, 1);
    EXPECT_TRUE(Has(ReadFile(dump), "Backup could not be archived: nothing was written")) << ReadFile(dump);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Backup image not archived, nothing written: ")) << log;
    // The message has to name the option that lets the user go on without an archive.
    EXPECT_TRUE(Has(log, "--no-archive")) << log;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "the chip is untouched";

    // In the menus the message shows and the menu comes back.
    Result menu = box.Run({"-LOG", "--keys=@DOWN ENTER \"new.bin\" ENTER Y"});
    EXPECT_EQ(menu.exit_code, 255) << "the menu waits for a key again";
    log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Backup image not archived, nothing written: ")) << log;
    EXPECT_FALSE(Has(log, "Flashing completed successfully")) << log;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "the chip is untouched";

    // --no-archive writes without it.
    Result unguarded = box.Run({"--no-archive", "-E", "new.bin"});
    EXPECT_EQ(unguarded.exit_code, 0) << unguarded.err;
    // Builds the expected image again from the same size and seed as the one written to new.bin.
    // RandomImage must therefore give equal bytes for equal arguments.
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == RandomImage(old_image.size(), 8));
}

TEST(Archive, NoArchiveLeavesNoFolderBehind) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "new.bin", RandomImage(old_image.size(), 8));
    ASSERT_EQ(box.Run({"--no-archive", "-E", "new.bin"}).exit_code, 0);
    // Asks for the folder itself: Archives() would also return an empty list for a folder that was
    // made and left empty.
    EXPECT_FALSE(fs::exists(Backups(box)));
}

// The archive belongs to writing, not to reading the chip. The flash is made by the first run and
// read by the second, and neither may leave a file in the archive folder.
TEST(Archive, ReadingAndSavingAloneArchiveNothing) {
    Sandbox box;
    StartDefaultMachine(box);
    ASSERT_EQ(box.Run({"-SAVE", "old.bin", "-QUIT"}).exit_code, 0);
    EXPECT_TRUE(Archives(box).empty());
}

// One row of the chip base table. The words go ahead of the common ones, -LOG -E new.bin, on the
// command line.
struct BaseRun {
    const char* name;
    std::vector<std::string> words;
    const char* refusal;  // nullptr: flashed
};
void PrintTo(const BaseRun& c, std::ostream* out) { *out << c.name; }

class ChipBase : public ::testing::TestWithParam<BaseRun> {};

// Refused rows are checked at four places: the messages, the bus trace, the chip's file and the
// archive. The trace is needed because a write cycle that the chip ignores would leave its file
// unchanged.
TEST_P(ChipBase, ABaseThatIsNotFlashIsRefusedBeforeAnythingIsReadOrWritten) {
    const BaseRun& c = GetParam();
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    const std::string image = RandomImage(old_image.size(), 6);
    WriteFile(box.Work() / "new.bin", image);
    std::vector<std::string> words = c.words;
    for (const char* word : {"-LOG", "-E", "new.bin"}) words.push_back(word);
    fs::path dump = box.Root() / "screen.txt";
    fs::path trace = box.Root() / "trace.txt";
    words.push_back("--screen-dump=" + dump.string());
    words.push_back("--trace=" + trace.string());
    Result run = box.Run(words);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    // The counter-example: a valid base given by hand must still flash, so the check cannot pass
    // by refusing every -BASE.
    if (!c.refusal) {
        EXPECT_EQ(run.exit_code, 0) << log;
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
        return;
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Has(log, c.refusal)) << log;
    EXPECT_TRUE(Has(ReadFile(dump), c.refusal)) << ReadFile(dump);
    // The refusal has to come before the flash is even announced. The search is case-sensitive.
    EXPECT_FALSE(Has(log, "Flashing")) << log;
    // A trace line gives the kind of cycle, then an address of eight digits. The prefix FF
    // therefore covers FF000000 to FFFFFFFF, the range the board decodes for its flash.
    EXPECT_FALSE(Has(ReadFile(trace), "MW8 FF")) << "no write cycle reached the flash window";
    EXPECT_FALSE(Has(ReadFile(trace), "MWB FF")) << "no write cycle reached the flash window";
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image);
    EXPECT_TRUE(Archives(box).empty()) << "nothing was read to archive";
}

// A 256 KB chip spans 40000h bytes. From FFFE0000 it would end at 100020000h, 128 KB past 4 GB,
// and is refused; from FFFC0000 it ends at exactly 100000000h and fits. The two memory rows lie at
// 1 MB and at 128 KB, in RAM.
INSTANTIATE_TEST_SUITE_P(
    Bases, ChipBase,
    ::testing::Values(
        BaseRun{"extended_memory_forced", {"-BASE", "00100000", "-FORCE", "BFB6"}, "Chip base 00100000 is not flash"},
        BaseRun{"conventional_memory", {"-BASE", "00020000"}, "Chip base 00020000 is not flash"},
        BaseRun{"no_room_for_the_chip",
                {"-BASE", "FFFE0000", "-FORCE", "BFB6"},
                "Chip base FFFE0000 leaves no room below 4 GB for a 256 KB chip"},
        BaseRun{"the_chip_itself", {"-BASE", "FFFC0000", "-FORCE", "BFB6"}, nullptr}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// Offset 1234h of a 256 KB chip that ends at 4 GB is address FFFC0000h + 1234h = FFFC1234h, and it
// lies in the 4 KB block from 1000h to 1FFFh. The 76 is 127Fh - 1234h + 1; it holds only while the
// image has no FFh among those bytes, since such a byte equals an erased one. Check this when
// changing the seed.
TEST(VerifyDetail, AByteThatNeverProgramsIsNamedWithItsAddressBytesBlockAndCause) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x1234]\n");
    const std::string image = RandomImage(256 * 1024, 13);
    WriteFile(box.Work() / "new.bin", image);
    // The N declines the retry that is offered after a failed verification, and the run then ends
    // with exit code 3.
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin", "--keys=@N"}));
    EXPECT_EQ(run.exit_code, 3) << run.err;
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    const std::string expected = [&] {
        char text[8];
        // The cast to uint8_t comes first because char may be signed: a byte of 9Ch would
        // otherwise widen to FFFFFF9C and not print as two digits.
        std::snprintf(text, sizeof text, "%02X", unsigned(uint8_t(image[0x1234])));
        return std::string(text);
    }();
    // The program routine gives up on the rest of its 128-byte chunk: the
    // bytes from 1234h to the chunk's end at 127Fh stay erased.
    EXPECT_TRUE(Has(log, "Verify FAILED at 00001234 (FFFC1234): expected " + expected +
                             ", found FF; 76 bytes differ in blocks 00001000-00001FFF;"))
        << log;
    // Programming can only turn 1 bits into 0 and erasing turns them back to 1. Bytes found as FFh
    // have no 0 bit, so the cause must be given as programming and not as erasing.
    EXPECT_TRUE(Has(log, "0 bits read 0 where 1 was wanted: programming failed (bits stayed erased)")) << log;
    EXPECT_TRUE(Has(log, "Verify: 76 bytes differ in 1 range of erase blocks, first at 00001234 (FFFC1234)")) << log;
    EXPECT_TRUE(Has(log, "Flashing failed")) << log;
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// Results of dry runs share the folder with real archives and are told apart by their file name.
// The list is unsorted, so a caller should expect a single result before using the first.
std::vector<fs::path> DryRunResults(const Sandbox& box) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(box.Data() / "romsmith" / "backups", ec))
        if (entry.path().filename().string().find("_dryrun.bin") != std::string::npos) found.push_back(entry.path());
    return found;
}

// One row of the dry-run table: a machine, the extra words, and how the run must end.
struct DryRunCase {
    const char* name;
    const char* profile_name;  // a sample machine; nullptr: the 440BX with BFB6
    // Used only when profile_name is null; a sample machine is copied as it is.
    const char* flash_lines;   // faults of the BFB6 machine
    std::vector<std::string> words;
    // A file name without a folder: the file lies beside the machine's profile.
    const char* chip_file;  // the file of the chip written
    // The size of both the old contents and the new image, so it has to be the size of the chip.
    size_t size;
    int exit_code;
    const char* verdict;
};
void PrintTo(const DryRunCase& c, std::ostream* out) { *out << c.name; }

class DryRun : public ::testing::TestWithParam<DryRunCase> {};

// The chip's old contents and the new image come from different seeds, so a stray write would show
// in the file. The trace is searched as well, because a command that reached the chip need not
// have changed it.
TEST_P(DryRun, RunsTheWholeFlashOnATwinAndLeavesTheChipAsItWas) {
    const DryRunCase& c = GetParam();
    Sandbox box;
    fs::path profile = c.profile_name ? CopyMachine(box, c.profile_name) : MachineWithChip(box, "BFB6", c.flash_lines);
    fs::path chip = profile.parent_path() / c.chip_file;
    const std::string old_image = RandomImage(c.size, 31);
    WriteFile(chip, old_image);
    const std::string image = RandomImage(c.size, 32);
    WriteFile(box.Work() / "new.bin", image);
    fs::path trace = box.Root() / "trace.txt";
    std::vector<std::string> words = c.words;
    for (std::string word : {"--dry-run", "-LOG", "-E", "new.bin"}) words.push_back(word);
    words.push_back("--trace=" + trace.string());
    Result run = box.Run(On(profile, words));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(ReadFile(chip) == old_image) << "the chip's file is byte-identical";
    EXPECT_TRUE(Has(log, c.verdict)) << log;
    EXPECT_TRUE(Has(log, "Dry run: the chip was not written")) << log;
    EXPECT_TRUE(Has(run.out, "Dry run: the chip was not written")) << "the transcript says it too\n" << run.out;
    // The phrase belongs to the backup of a real flash. The dry run's own result has a message of
    // its own, checked below.
    EXPECT_FALSE(Has(log, "Backup image archived")) << "nothing written, nothing to archive";
    std::vector<fs::path> results = DryRunResults(box);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(Has(log, "Dry run: what the chip would now hold is in " + results[0].string())) << log;
    // After a failed verification the twin differs from the image by design, so its contents are
    // compared only when the run succeeds.
    if (c.exit_code == 0) {
        EXPECT_TRUE(ReadFile(results[0]) == image) << "the twin holds the new image";
    }
    // The chipset is opened as in a real run and detection talks to the
    // chip, but no program or erase command reaches it.
    // (Detection's ID entry sends 80h too, so the erase is known by its
    // confirmation: 10h for the chip, 30h at a sector.)
    const std::regex command("MW8 ([0-9A-F]{4}5555 (A0|10)|[0-9A-F]{8} 30)\n");
    // The first branch takes A0h or 10h at an address ending in 5555, such as MW8 FFFC5555 A0; the
    // second takes 30h at any address. MW8 FFFC5555 80 matches neither. The newline in the pattern
    // anchors the data byte at the end of its line.
    EXPECT_FALSE(std::regex_search(ReadFile(trace), command)) << "a program or erase command reached the chip";
}

// The row with the fault shows that the twin takes over the chip's faults: the dry run must end
// with 3, as the real flash does on such a chip.
INSTANTIATE_TEST_SUITE_P(
    Targets, DryRun,
    ::testing::Values(
        DryRunCase{"system_rom", nullptr, "", {}, "flash-BFB6.bin", 256 * 1024, 0, "Dry run: verification passed"},
        DryRunCase{"system_rom_with_a_fault",
                   nullptr,
                   "program_fails_at = [0x1234]\n",
                   {"--keys=@N"},
                   "flash-BFB6.bin",
                   256 * 1024,
                   3,
                   "Dry run: verification failed"},
        DryRunCase{"pci_card",
                   "card-plain",
                   "",
                   {"--keys=@1 ENTER", "-PCIROM"},
                   "card-plain.rom.bin",
                   128 * 1024,
                   0,
                   "Dry run: verification passed"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(DryRun, AFailedVerificationOnTheTwinIsDetailed) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x1234]\n");
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 32));
    Result run = box.Run(On(profile, {"--dry-run", "-LOG", "-E", "new.bin", "--keys=@N"}));
    EXPECT_EQ(run.exit_code, 3);
    // The address is that of the real chip, the same as in the report of a real flash, although
    // the bytes were written to the twin.
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), "Verify FAILED at 00001234 (FFFC1234)"));
}

// A dry run whose result cannot be stored (the archive's folder is a file)
// has failed: it ends with exit 1 through the exit procedures and says why;
// before, it ended with exit 0.
TEST(DryRun, AResultThatCannotBeStoredEndsWithExitCode1) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    const std::string old_image = RandomImage(256 * 1024, 31);
    WriteFile(FlashFileOf(profile, "BFB6"), old_image);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 32));
    // No run has made the data folder yet in this sandbox, so it must be created before a file can
    // be put in the place of the backups folder.
    fs::create_directories(box.Data() / "romsmith");
    WriteFile(box.Data() / "romsmith" / "backups", "not a folder");
    Result run = box.Run(On(profile, {"--dry-run", "-LOG", "-E", "new.bin"}));
    // The twin's verification is not what fails here. A dry run promises a file to look at, so the
    // missing file alone decides the exit code.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Dry run: what the chip would now hold could not be stored")) << log;
    EXPECT_TRUE(Has(log, "Dry run: the chip was not written")) << log;
    EXPECT_TRUE(Has(log, "Exiting RomSmith...")) << log;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_image);
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// -REBOOT after a dry run: nothing was written that a restart would start,
// so the run ends through the exit procedures and says the restart was left
// out; before, the machine was restarted (a reset, without them).
TEST(DryRun, LeavesTheRestartOutAndEndsThroughTheExitProcedures) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    const std::string old_image = RandomImage(256 * 1024, 41);
    WriteFile(FlashFileOf(profile, "BFB6"), old_image);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 42));
    // -REBOOT comes last on the command line, after a flash that succeeds on the twin, so the
    // restart would be due if this were a real run.
    Result run = box.Run(On(profile, {"--dry-run", "-LOG", "-E", "new.bin", "-REBOOT"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Dry run: verification passed")) << log;
    EXPECT_TRUE(Has(log, "Dry run: the restart (-REBOOT) was left out")) << log;
    EXPECT_TRUE(Has(run.out, "Dry run: the restart (-REBOOT) was left out")) << run.out;
    EXPECT_TRUE(Has(log, "Exiting RomSmith...")) << log;
    // The line of 78 dashes and the Exiting message are looked for together as the trace of the
    // exit procedures. A restart of the machine would skip them.
    EXPECT_TRUE(Has(log, std::string(78, '-'))) << log;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_image);
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// A forced Intel chip at a base where no chip answers (the emulated board
// decodes FF000000-FFFFFFFF, its chip is the top 256 KB): the first command's
// status shows a floating bus, and the flash fails there with the base named,
// through the exit procedures. Before, every block was erased four times and
// every chunk tried, and the run ended at the retry question of a failed
// verification; where the window reads 00h, each block took 4 x 65 s.
TEST(NoChip, AnEmptyWindowFailsTheFlashAtItsFirstCommand) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "new.bin", RandomImage(old_image.size(), 8));
    fs::path trace = box.Root() / "trace.txt";
    // The steady clock is not moved by changes of the system time, so the bound below measures
    // only the run.
    const auto started = std::chrono::steady_clock::now();
    // FFF00000 lies inside the decoded range, so the base is not refused as memory, but below
    // FFFC0000, where the chip starts. -FORCE is needed because detection has no chip to find
    // there.
    Result run = box.Run({"-LOG", "-BASE", "FFF00000", "-FORCE", "897C", "-E", "new.bin", "--trace=" + trace.string()});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // 1 and not 3: the flash stops before there is anything to verify, so no retry is offered and
    // no --keys are needed.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "No chip answers at FFF00000: the status read after the first command shows nothing there"))
        << log;
    EXPECT_TRUE(Has(log, "Flashing failed")) << log;
    EXPECT_TRUE(Has(log, "Exiting RomSmith...")) << log;
    EXPECT_TRUE(Has(log, std::string(78, '-'))) << log;
    EXPECT_TRUE(Has(run.out, "No chip answers at FFF00000")) << run.out;
    const std::string cycles = ReadFile(trace);
    // In the Intel command set 70h asks for the status, 40h starts programming a byte, and D0h
    // confirms an erase. The one expected and the two forbidden cycles are looked for at the base,
    // where the first block begins.
    EXPECT_TRUE(Has(cycles, "MW8 FFF00000 70")) << "the status was asked for";
    EXPECT_FALSE(Has(cycles, "MW8 FFF00000 D0")) << "no erase was started";
    EXPECT_FALSE(Has(cycles, "MW8 FFF00000 40")) << "no byte was programmed";
    // Generous for a slow host, yet far below the 4 x 65 = 260 seconds that a single block could
    // take in polling.
    EXPECT_LT(seconds, 20.0) << "the run took the poll budgets";
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image);
}

}  // namespace
}  // namespace romsmith::e2e
