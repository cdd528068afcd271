// The menus end to end: key scripts drive the program on an emulated 440BX
// board, and each test reads the screens at the key waits, the log, the
// chip's contents, the CMOS RAM and the files it wrote.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/mount.h>

#include <algorithm>
#include <map>
#include <optional>

#include "run_program.h"

namespace romsmith::e2e {
namespace {

constexpr size_t kChipSize = 256 * 1024;  // the SST 39SF020 of the test board
constexpr size_t kBootBlock = 8192;
constexpr uint32_t kNobody = 65534;

// Items by their place in each menu: Home and that many Downs reach them.
namespace main_item {
constexpr int kSaveBackup = 0, kFlashIncluding = 1, kFlashBackup = 2, kRedetect = 3, kCmos = 4, kAdvanced = 5,
              kQuit = 6;
}
namespace advanced_item {
constexpr int kFlashWithout = 0, kSaveBootBlock = 1, kFlashBootBlock = 2;
}
namespace cmos_item {
constexpr int kSave = 0, kRestore = 1, kClear = 2, kRestoreBackup = 3;
}

// A key script with named places. The screen at a place is the one the
// program showed when it waited for the key after it.
class Keys {
public:
    Keys& Press(const std::string& names) {
        std::stringstream words(names);
        // A quoted word types each of its characters.
        for (std::string word; words >> word;)
            Add(word, word.size() > 1 && word.front() == '"' ? word.size() - 2 : 1);
        return *this;
    }
    // A text typed one character at a time.
    Keys& Type(const std::string& text) {
        Add("\"" + text + "\"", text.size());
        return *this;
    }
    // Home, Down to the item, Enter: in whichever menu is on the screen.
    Keys& Choose(int item) {
        Press("HOME");
        for (int i = 0; i < item; ++i) Press("DOWN");
        return Press("ENTER");
    }
    Keys& Mark(const std::string& place) {
        places_[place] = count_;
        return *this;
    }
    std::string Script() const { return "@" + script_; }
    size_t Place(const std::string& place) const {
        auto found = places_.find(place);
        return found == places_.end() ? size_t(-1) : found->second;
    }

private:
    void Add(const std::string& token, size_t keys) {
        script_ += (script_.empty() ? "" : " ") + token;
        count_ += keys;
    }
    std::string script_;
    size_t count_ = 0;
    std::map<std::string, size_t> places_;
};

struct Screen {
    std::vector<std::string> rows;
    // Row r (1 to 25) without its trailing blanks.
    std::string Row(int r) const { return r >= 1 && size_t(r) <= rows.size() ? rows[size_t(r) - 1] : std::string(); }
    std::string Text() const {
        std::string text;
        for (const auto& row : rows) text += row + "\n";
        return text;
    }
};

std::vector<Screen> ReadTrace(const fs::path& path) {
    std::vector<Screen> screens(1);
    std::stringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line == std::string(80, '=')) {
            screens.emplace_back();
        } else {
            screens.back().rows.push_back(line);
        }
    }
    screens.pop_back();
    return screens;
}

// Text at a screen column (1-based), as a dump row shows it.
std::string At(int column, const std::string& text) { return std::string(size_t(column - 1), ' ') + text; }

// The log's lines without their time stamps.
std::vector<std::string> LogLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::string log = ReadFile(path);
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        lines.push_back(line.size() > 13 && line[2] == ':' && line[11] == ':' ? line.substr(13) : line);
        at = end + 2;
    }
    return lines;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

bool LoggedInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (const auto& line : wanted) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

std::string LogText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

struct MenuRun {
    int exit_code = -1;
    std::string err;
    std::vector<Screen> screens;
    std::vector<std::string> log;
    // Two-second pauses of the program, counted when asked for: each row-20
    // status message and each two-second message of a refused file holds one.
    size_t status_pauses = 0;

    const Screen& At(const Keys& keys, const std::string& place) const {
        static const Screen none;
        size_t index = keys.Place(place);
        return index < screens.size() ? screens[index] : none;
    }
};

// Runs the program with stdin, stdout and stderr as Sandbox::Run does; as
// root, under an unprivileged user, so file permissions hold.
int RunUnprivileged(const Sandbox& box, const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::chdir(box.Work().c_str());
        int null_in = ::open("/dev/null", O_RDONLY);
        int null_out = ::open("/dev/null", O_WRONLY);
        ::dup2(null_in, 0);
        ::dup2(null_out, 1);
        ::dup2(null_out, 2);
        ::setenv("XDG_DATA_HOME", box.Data().c_str(), 1);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        std::vector<char*> argv;
        std::string binary = ROMSMITH_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The test board with one flash chip, its state files and a working folder.
class Bench {
public:
    explicit Bench(const std::string& chip_id = "BFB6", const std::string& flash_lines = "")
        : profile_(MachineWithChip(box_, chip_id, flash_lines)), flash_(FlashFileOf(profile_, chip_id)) {
        CreateState();
    }
    // One of the sample machines; its mainboard chip is the flash file.
    struct Sample {
        std::string name;
    };
    explicit Bench(const Sample& sample)
        : profile_(CopyMachine(box_, sample.name)),
          flash_(profile_.parent_path() / (sample.name + ".flash.bin")),
          cmos_(profile_.parent_path() / (sample.name + ".cmos.bin")) {
        CreateState();
    }

    const Sandbox& Box() const { return box_; }
    fs::path Work() const { return box_.Work(); }
    fs::path FlashFile() const { return flash_; }
    fs::path CmosFile() const { return cmos_.empty() ? profile_.parent_path() / "cmos.bin" : cmos_; }
    std::string Chip() const { return ReadFile(flash_); }
    void SetChip(const std::string& contents) const { WriteFile(flash_, contents); }
    std::string Cmos() const { return ReadFile(CmosFile()); }
    void SetCmos(const std::string& contents) const { WriteFile(CmosFile(), contents); }

    struct Options {
        std::vector<std::string> words;  // more command-line words
        bool unprivileged = false;
        fs::path log_folder;  // where the log ends up; empty: the working folder
        bool count_pauses = false;  // through the bus trace, which is large
    };

    MenuRun Run(const Keys& keys, const Options& options) const {
        fs::path trace = box_.Root() / "trace.txt", bus = box_.Root() / "bus.txt";
        fs::path log = options.log_folder.empty() ? Work() / "ROMSMITH.LOG" : options.log_folder / "ROMSMITH.LOG";
        fs::remove(Work() / "ROMSMITH.LOG");
        fs::remove(log);
        std::vector<std::string> words = {"-LOG", "--keys=" + keys.Script(), "--screen-trace=" + trace.string()};
        if (options.count_pauses) words.push_back("--trace=" + bus.string());
        words.insert(words.end(), options.words.begin(), options.words.end());
        MenuRun run;
        if (options.unprivileged) {
            std::error_code ignored;
            if (::geteuid() == 0) {
                for (const auto& entry : fs::recursive_directory_iterator(box_.Root()))
                    ::lchown(entry.path().c_str(), kNobody, kNobody);
                ::chown(box_.Root().c_str(), kNobody, kNobody);
            }
            run.exit_code = RunUnprivileged(box_, On(profile_, words));
        } else {
            Result result = box_.Run(On(profile_, words));
            run.exit_code = result.exit_code;
            run.err = result.err;
        }
        run.screens = ReadTrace(trace);
        run.log = LogLines(log);
        if (options.count_pauses) {
            std::stringstream bus_lines(ReadFile(bus));
            for (std::string line; std::getline(bus_lines, line);)
                if (line == "WAIT 2000000") ++run.status_pauses;
            fs::remove(bus);
        }
        return run;
    }
    MenuRun Run(const Keys& keys) const { return Run(keys, Options{}); }

private:
    void CreateState() {
        // The first run creates the chip's and the CMOS RAM's files.
        Result created = box_.Run(On(profile_, {"-QUIT"}));
        EXPECT_EQ(created.exit_code, 0) << created.err;
    }

    Sandbox box_;
    fs::path profile_;
    fs::path flash_;
    fs::path cmos_;
};

// The selector's line on a row: columns 1 to 17, without trailing blanks.
std::string ListLine(const Screen& screen, int row) {
    std::string line = screen.Row(row).substr(0, 17);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool ProgressRowsClear(const Screen& screen) {
    for (int row = 19; row <= 22; ++row)
        if (!screen.Row(row).empty()) return false;
    return true;
}

const std::string kMainFirstRow = At(24, "Write backup BIOS image to file");
const std::string kAdvancedFirstRow = At(23, "Flash BIOS image WITHOUT bootblock");
const std::string kCmosFirstRow = At(29, "Save CMOS data to file");
const std::string kProceed = At(11, "FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]?");
const std::string kBackupQuestion = At(11, "FLASH THE BACKUP BIOS IMAGE BACK INTO THE FLASH ROM [Y,N]?");
const std::string kMismatch = At(11, "WARNING: BOOTBLOCK MISMATCH !! PROCEED ANYWAY [Y,N]?");
const std::string kMismatchIncluding =
    At(2, "BOOTBLOCK MISMATCH. FLASH INCLUDING BOOTBLOCK (HIGHLY RECOMMENDED) [Y,N]?");
const std::string kRetry = At(11, "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
const std::string kQuitAnyhow = At(11, "LAST FLASH WRITE WAS UNSUCCESFULL. QUIT ANYHOW [Y/N]?");
const std::string kClearQuestion = At(11, "WARNING: YOU WILL LOSE ALL BIOS SETTINGS. PROCEED [Y,N]?");
const std::string kRestoreBackupQuestion = At(11, "RESTORE BACKUP CMOS DATA [Y,N]?");
const std::string kSuccess = At(13, "Last write status: SUCCESS");
const std::string kError = At(13, "Last write status: ERROR");
const std::string kNotAvailable = At(13, "Last write status: not available");

// ---------------------------------------------------------------------------
// Flash BIOS image INCLUDING bootblock

class FlashIncluding : public ::testing::TestWithParam<char> {};

TEST_P(FlashIncluding, TheAnswerDecidesAndTheBackupFlashFollows) {
    const bool yes = GetParam() == 'Y';
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 1), image = RandomImage(kChipSize, 2);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Mark("prompt").Type("new.bin").Press("ENTER").Mark("question");
    keys.Press(std::string(1, GetParam())).Mark("after");
    // The backup flash is offered once a flash reached the write; N declines it.
    keys.Choose(main_item::kFlashBackup).Mark("backup item").Press("N ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0) << "no write failed, so Escape ends the program at once";
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "Image file name:"));
    const Screen& question = run.At(keys, "question");
    EXPECT_EQ(question.Row(20), At(18, "Image file name: new.bin"));
    EXPECT_EQ(question.Row(22), kProceed) << question.Text();

    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), kMainFirstRow);
    EXPECT_EQ(after.Row(8), yes ? kSuccess : kNotAvailable);
    EXPECT_EQ(run.At(keys, "backup item").Row(22), yes ? kBackupQuestion : "");

    EXPECT_TRUE(bench.Chip() == (yes ? image : old_image));
    if (yes) {
        EXPECT_TRUE(LoggedInOrder(run.log, {"RomSmith running in interactive mode", "Flashing BIOS including BootBlock",
                                            "Flashing 262144b long BIOS image to 0",
                                            "Flashing completed successfully", "Exiting RomSmith..."}))
            << LogText(run.log);
    } else {
        EXPECT_EQ(Count(run.log, "Flashing BIOS including BootBlock"), 0u) << LogText(run.log);
        EXPECT_EQ(Count(run.log, "Flashing 262144b long BIOS image to 0"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FlashIncluding, ::testing::Values('Y', 'N'),
                         [](const auto& instance) { return std::string(instance.param == 'Y' ? "Yes" : "No"); });

// ---------------------------------------------------------------------------
// Flash BIOS image WITHOUT bootblock

enum class Written { Nothing, AllButBootBlock, Whole };

struct WithoutCase {
    const char* name;
    bool boot_block_matches;
    const char* answers;                 // one key per question
    std::vector<std::string> questions;  // row 22 at each answer
    Written written;
};
void PrintTo(const WithoutCase& c, std::ostream* out) { *out << c.name; }


class FlashWithout : public ::testing::TestWithParam<WithoutCase> {};

TEST_P(FlashWithout, ComparesTheBootBlockAndAsksOnAMismatch) {
    const WithoutCase& c = GetParam();
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 3);
    std::string image = RandomImage(kChipSize, 4);
    if (c.boot_block_matches) image.replace(kChipSize - kBootBlock, kBootBlock, old_image.substr(kChipSize - kBootBlock));
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);

    Keys keys;
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashWithout).Type("new.bin").Press("ENTER");
    std::string answers = c.answers;
    for (size_t i = 0; i < answers.size(); ++i) keys.Mark("answer " + std::to_string(i)).Press(answers.substr(i, 1));
    keys.Mark("after").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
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
            EXPECT_TRUE(chip == old_image) << "nothing was written";
            EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 0u) << LogText(run.log);
            break;
        case Written::AllButBootBlock:
            EXPECT_TRUE(chip.substr(0, kChipSize - kBootBlock) == image.substr(0, kChipSize - kBootBlock));
            EXPECT_TRUE(chip.substr(kChipSize - kBootBlock) == old_image.substr(kChipSize - kBootBlock))
                << "the boot block keeps its contents";
            EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BIOS without BootBlock", "Flashing 253952b long BIOS image to 0",
                                                "Flashing completed successfully"}))
                << LogText(run.log);
            break;
        case Written::Whole:
            EXPECT_TRUE(chip == image);
            EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BIOS without BootBlock", "Flashing 262144b long BIOS image to 0",
                                                "Flashing completed successfully"}))
                << LogText(run.log);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BootBlocks, FlashWithout,
    ::testing::Values(WithoutCase{"Matching", true, "", {}, Written::AllButBootBlock},
                      WithoutCase{"MismatchDeclined", false, "N", {kMismatch}, Written::Nothing},
                      WithoutCase{"MismatchFlashedWhole", false, "YY", {kMismatch, kMismatchIncluding}, Written::Whole},
                      WithoutCase{"MismatchBootBlockKept", false, "YN", {kMismatch, kMismatchIncluding},
                                  Written::AllButBootBlock}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// Flash bootblock to Flash ROM

struct BootBlockCase {
    const char* name;
    size_t file_size;
    const char* answer;  // empty: no question is asked
    bool written;
};
void PrintTo(const BootBlockCase& c, std::ostream* out) { *out << c.name; }


class FlashBootBlockFile : public ::testing::TestWithParam<BootBlockCase> {};

TEST_P(FlashBootBlockFile, WritesTheTop8KOnlyFromAnExactly8KFile) {
    const BootBlockCase& c = GetParam();
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 5), block = RandomImage(c.file_size, 6);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "boot.boo", block);

    Keys keys;
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashBootBlock).Mark("prompt");
    keys.Type("boot.boo").Press("ENTER").Mark("question");
    if (*c.answer) keys.Press(c.answer).Mark("after");
    keys.Press("ESC ESC");
    MenuRun run = bench.Run(keys, {.count_pauses = true});

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "Bootblock file name:"));
    const Screen& question = run.At(keys, "question");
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
        EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BootBlock from boot.boo", "Flashing 8192b long BIOS image to 253952",
                                            "Flashing completed successfully"}))
            << LogText(run.log);
    } else {
        EXPECT_TRUE(chip == old_image);
        EXPECT_EQ(Count(run.log, "Flashing BootBlock from boot.boo"), 0u) << LogText(run.log);
    }
}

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
    size_t size_kb;
};

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

class PartialRange : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialRange, KeepsTheBootBlockOrTheRestOfTheChip) {
    const PartialCase& c = GetParam();
    const size_t size = c.size_kb * 1024, rest = size - kBootBlock;
    Bench bench(c.chip_id);
    const std::string old_image = RandomImage(size, 23), image = RandomImage(size, 24);
    const std::string block = RandomImage(kBootBlock, 25);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    WriteFile(bench.Work() / "boot.boo", block);

    Keys without;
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
    EXPECT_EQ(Count(second.log, "Flashing completed successfully"), 1u) << LogText(second.log);
    chip = bench.Chip();
    EXPECT_TRUE(chip.substr(0, rest) == image.substr(0, rest)) << "the rest of the chip keeps its contents";
    EXPECT_TRUE(chip.substr(rest) == block);
}

INSTANTIATE_TEST_SUITE_P(Organisations, PartialRange,
                         ::testing::Values(PartialCase{"Sectors4K", "BFB6", 256},
                                           PartialCase{"Sectors16KMerged", "0120", 128},
                                           PartialCase{"Pages", "BF01", 128},
                                           PartialCase{"SectorWrite", "BF13", 512},
                                           PartialCase{"IntelBlocks", "8994", 128},
                                           PartialCase{"HubLocks", "89AD", 512}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// Flash backup BIOS image to Flash ROM, saves, redetection

TEST(BackupFlash, RestoresTheImageFoundAtStartAndIsUsableOnlyAfterAFlash) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 7), image = RandomImage(kChipSize, 8);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashBackup).Mark("disabled at start");
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    keys.Choose(main_item::kFlashBackup).Mark("question").Press("Y").Mark("after");
    keys.Choose(main_item::kFlashBackup).Mark("disabled again").Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "disabled at start")));
    EXPECT_EQ(run.At(keys, "question").Row(22), kBackupQuestion);
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(8), kSuccess) << "the backup flash leaves the status row as it was";
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "disabled again"))) << run.At(keys, "disabled again").Text();
    EXPECT_TRUE(bench.Chip() == old_image) << "the chip holds the image from the start again";
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BIOS including BootBlock", "Flashing completed successfully",
                                        "Flashing backup BIOS to Flash ROM", "Flashing 262144b long BIOS image to 0",
                                        "Flashing completed successfully"}))
        << LogText(run.log);
    EXPECT_EQ(Count(run.log, "Flashing backup BIOS to Flash ROM"), 1u);
}

TEST(Saves, DefaultNamesHoldTheBackupAndThePresentBootBlock) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 9), image = RandomImage(kChipSize, 10);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    keys.Choose(main_item::kSaveBackup).Mark("image prompt").Press("ENTER").Mark("image saved");
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kSaveBootBlock).Mark("boot prompt").Press("ENTER");
    keys.Mark("boot saved").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "image prompt").Row(20), At(18, "Image file name: backup.bin"));
    EXPECT_EQ(run.At(keys, "boot prompt").Row(20), At(18, "Bootblock file name: backup.boo"));
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "image saved")));
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "boot saved")));
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.bin") == old_image) << "the backup is not refreshed by flashing";
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.boo") == image.substr(kChipSize - kBootBlock))
        << "the boot block is read from the chip as it is now";
    EXPECT_TRUE(LoggedInOrder(run.log, {"BIOS image saved to file backup.bin", "BootBlock backup saved to backup.boo"}))
        << LogText(run.log);
}

TEST(Redetect, AfterAFlashTheNewBackupIsSavedAndTheForcedChipIsDetected) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 11), image = RandomImage(kChipSize, 12);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Mark("start");
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    keys.Choose(main_item::kSaveBackup).Type("before.bin").Press("ENTER");
    keys.Choose(main_item::kRedetect).Mark("redetected");
    keys.Choose(main_item::kSaveBackup).Type("after.bin").Press("ENTER");
    keys.Choose(main_item::kFlashBackup).Mark("backup flash").Press("ESC");
    MenuRun run = bench.Run(keys, {.words = {"-FORCE", "BFB6"}});

    EXPECT_EQ(run.exit_code, 0) << run.err;
    const Screen& start = run.At(keys, "start");
    EXPECT_EQ(start.Row(5), " (0000,0000)   Flash ROM chip: SST 39SF020(A)/5V (forced)");
    const Screen& redetected = run.At(keys, "redetected");
    EXPECT_EQ(redetected.Row(5), " (BFB6,FFFF)   Flash ROM chip: SST 39SF020(A)/5V") << redetected.Text();
    EXPECT_EQ(redetected.Row(8), kSuccess) << "redetection keeps the last write status";
    EXPECT_EQ(redetected.Row(10), kMainFirstRow);
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "backup flash"))) << "the backup flash is disabled again";

    EXPECT_TRUE(ReadFile(bench.Work() / "before.bin") == old_image);
    EXPECT_TRUE(ReadFile(bench.Work() / "after.bin") == image) << "the new backup holds the flashed contents";
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flash ROM chip forced: SST 39SF020(A)/5V", "Flashing completed successfully",
                                        "BIOS image saved to file before.bin", "Restarting RomSmith...",
                                        "Shutting down to real mode", "Turning off XMS support", "Initializing again",
                                        "System ROM selected", "Flash ROM chip detected: SST 39SF020(A)/5V",
                                        "Flash ROM ID: BFB6,FFFF", "Welcome back",
                                        "BIOS image saved to file after.bin", "Exiting RomSmith..."}))
        << LogText(run.log);
}

// ---------------------------------------------------------------------------
// Leaving after a failed write

struct FaultCase {
    const char* name;
    const char* flash_lines;
    std::string cells;  // the verification's progress cells
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }


class FailedWrite : public ::testing::TestWithParam<FaultCase> {};

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST_P(FailedWrite, RetriesOnYesAndAsksBeforeQuitting) {
    const FaultCase& c = GetParam();
    Bench bench("BFB6", c.flash_lines);
    const std::string old_image = RandomImage(kChipSize, 13), image = RandomImage(kChipSize, 14);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y").Mark("retry").Press("Y");
    keys.Mark("retry again").Press("N").Mark("failed");
    keys.Press("ESC").Mark("quit by escape").Press("N").Mark("back in the menu");
    keys.Choose(main_item::kQuit).Mark("quit by item").Press("Y");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0) << "an unsuccessful flash still ends with exit code 0";
    for (const char* place : {"retry", "retry again"}) {
        const Screen& retry = run.At(keys, place);
        EXPECT_EQ(retry.Row(22), kRetry) << retry.Text();
        EXPECT_EQ(retry.Row(20), At(11, "Verifying data        ║" + c.cells + "║")) << retry.Text();
    }
    const Screen& failed = run.At(keys, "failed");
    EXPECT_EQ(failed.Row(8), kError);
    EXPECT_TRUE(ProgressRowsClear(failed)) << failed.Text();
    EXPECT_EQ(run.At(keys, "quit by escape").Row(22), kQuitAnyhow);
    const Screen& back = run.At(keys, "back in the menu");
    EXPECT_TRUE(ProgressRowsClear(back)) << back.Text();
    EXPECT_EQ(back.Row(10), kMainFirstRow);
    EXPECT_EQ(run.At(keys, "quit by item").Row(22), kQuitAnyhow);

    EXPECT_EQ(Count(run.log, "Flashing 262144b long BIOS image to 0"), 2u) << "Y wrote the whole range again";
    EXPECT_EQ(Count(run.log, "Flashing failed"), 1u) << LogText(run.log);
    EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 0u);
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), std::string(78, '-')) << LogText(run.log);
    EXPECT_FALSE(bench.Chip() == image);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWrite,
    ::testing::Values(FaultCase{"ByteThatNeverPrograms", "program_fails_at = [0x100]\n", "X" + Repeat("█", 31)},
                      FaultCase{"BlockThatNeverErases", "erase_fails_at = [0x3F000]\n", Repeat("█", 31) + "X"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// CMOS submenu

// Settings registers that are not 00h, so a clear shows.
std::string CmosPattern(const std::string& clock) {
    std::string cmos = clock.substr(0, 14);
    for (size_t r = 14; r < 128; ++r) cmos.push_back(char(0x40 + r % 90));
    return cmos;
}

TEST(CmosMenu, SaveClearAndRestoreFromMemory) {
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    Keys keys;
    keys.Choose(main_item::kCmos).Choose(cmos_item::kSave).Mark("prompt").Press("ENTER").Mark("saved");
    keys.Choose(cmos_item::kClear).Mark("clear").Press("Y").Mark("cleared");
    keys.Choose(cmos_item::kRestoreBackup).Mark("restore").Press("Y").Mark("restored");
    keys.Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "CMOS data file name: backup.cmo"));
    EXPECT_EQ(run.At(keys, "clear").Row(22), kClearQuestion);
    EXPECT_EQ(run.At(keys, "restore").Row(22), kRestoreBackupQuestion);
    for (const char* place : {"saved", "cleared", "restored"}) {
        const Screen& screen = run.At(keys, place);
        EXPECT_TRUE(ProgressRowsClear(screen)) << place << "\n" << screen.Text();
        EXPECT_EQ(screen.Row(10), kCmosFirstRow) << place;
    }
    EXPECT_EQ(ReadFile(bench.Work() / "backup.cmo"), settings.substr(14));
    EXPECT_EQ(bench.Cmos(), settings) << "the settings found at start are back";
    EXPECT_TRUE(LoggedInOrder(run.log, {"CMOS settings saved to backup.cmo", "CMOS settings cleared",
                                        "CMOS settings restored from backup in memory"}))
        << LogText(run.log);
}

TEST(CmosMenu, ClearKeepsTheClockAndRestoreFromFileBringsTheSettingsBack) {
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    WriteFile(bench.Work() / "saved.cmo", settings.substr(14));

    Keys clear;
    clear.Choose(main_item::kCmos).Choose(cmos_item::kClear).Press("Y ESC ESC");
    MenuRun cleared = bench.Run(clear);
    EXPECT_EQ(cleared.exit_code, 0);
    EXPECT_EQ(bench.Cmos(), settings.substr(0, 14) + std::string(114, '\0'));
    EXPECT_EQ(Count(cleared.log, "CMOS settings cleared"), 1u) << LogText(cleared.log);

    Keys restore;
    restore.Choose(main_item::kCmos).Choose(cmos_item::kRestore).Mark("prompt").Type("saved.cmo").Press("ENTER");
    restore.Mark("restored").Press("ESC ESC");
    MenuRun restored = bench.Run(restore);
    EXPECT_EQ(restored.exit_code, 0);
    EXPECT_EQ(restored.At(restore, "prompt").Row(20), At(18, "CMOS data file name:"));
    EXPECT_TRUE(ProgressRowsClear(restored.At(restore, "restored")));
    EXPECT_EQ(bench.Cmos(), settings);
    EXPECT_EQ(Count(restored.log, "CMOS settings restored from saved.cmo"), 1u) << LogText(restored.log);
}

TEST(CmosMenu, AReadOnlyRegisterIsReportedAndTheOthersAreWritten) {
    Bench bench(Bench::Sample{"readonly-cmos"});
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    std::string file = settings.substr(14);
    for (auto& byte : file) byte = char(~byte);
    WriteFile(bench.Work() / "other.cmo", file);

    Keys clear;
    clear.Choose(main_item::kCmos).Choose(cmos_item::kClear).Press("Y").Mark("cleared");
    clear.Choose(cmos_item::kRestoreBackup).Mark("restore").Press("Y ESC ESC");
    MenuRun cleared = bench.Run(clear, {.count_pauses = true});
    EXPECT_EQ(cleared.exit_code, 0);
    EXPECT_EQ(cleared.status_pauses, 1u) << "the clear's error message";
    EXPECT_TRUE(ProgressRowsClear(cleared.At(clear, "cleared")));
    EXPECT_EQ(cleared.At(clear, "restore").Row(22), kRestoreBackupQuestion) << "a failed clear still enables it";
    EXPECT_TRUE(LoggedInOrder(cleared.log, {"Error clearing CMOS settings - may be write protected",
                                            "CMOS settings restored from backup in memory"}))
        << LogText(cleared.log);
    EXPECT_EQ(bench.Cmos(), settings);

    Keys restore;
    restore.Choose(main_item::kCmos).Choose(cmos_item::kRestore).Type("other.cmo").Press("ENTER").Mark("after");
    restore.Press("ESC ESC");
    MenuRun restored = bench.Run(restore, {.count_pauses = true});
    EXPECT_EQ(restored.exit_code, 0);
    EXPECT_EQ(restored.status_pauses, 1u) << "the write error message";
    EXPECT_TRUE(ProgressRowsClear(restored.At(restore, "after")));
    EXPECT_EQ(Count(restored.log, "Error restoring CMOS settings - may be write protected"), 1u)
        << LogText(restored.log);
    std::string cmos = bench.Cmos();
    for (size_t r = 14; r < 128; ++r) {
        char expected = r == 0x40 ? settings[r] : file[r - 14];
        EXPECT_EQ(cmos[r], expected) << "register " << r;
    }
}

struct EnableCase {
    const char* name;
    const char* steps;  // key script in the CMOS submenu before the probe
    bool enabled;
    size_t restores;  // restores from memory the steps make
};
void PrintTo(const EnableCase& c, std::ostream* out) { *out << c.name; }


class RestoreBackupCmosItem : public ::testing::TestWithParam<EnableCase> {};

TEST_P(RestoreBackupCmosItem, IsUsableAfterAClearOrAFileRestoreUntilItIsUsed) {
    const EnableCase& c = GetParam();
    Bench bench;
    const std::string settings = CmosPattern(bench.Cmos());
    bench.SetCmos(settings);
    WriteFile(bench.Work() / "a.cmo", std::string(114, '\x11'));
    WriteFile(bench.Work() / "small.cmo", std::string(50, '\x22'));
    Keys keys;
    keys.Choose(main_item::kCmos).Press(c.steps);
    // The probe: its question appears only when the item is enabled; N
    // answers it or is ignored by the menu.
    keys.Choose(cmos_item::kRestoreBackup).Mark("probe").Press("N ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    const Screen& probe = run.At(keys, "probe");
    EXPECT_EQ(probe.Row(22), c.enabled ? kRestoreBackupQuestion : "") << probe.Text();
    EXPECT_EQ(Count(run.log, "CMOS settings restored from backup in memory"), c.restores)
        << "N at the probe leaves the CMOS RAM as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreBackupCmosItem,
    ::testing::Values(EnableCase{"AtStart", "", false, 0},
                      EnableCase{"AfterClearDeclined", "DOWN DOWN ENTER N", false, 0},
                      EnableCase{"AfterClear", "DOWN DOWN ENTER Y", true, 0},
                      EnableCase{"AfterFileRestore", "DOWN ENTER \"a.cmo\" ENTER", true, 0},
                      EnableCase{"AfterRefusedFile", "DOWN ENTER \"small.cmo\" ENTER", false, 0},
                      EnableCase{"AfterRestoreDeclined", "DOWN DOWN ENTER Y DOWN ENTER N", false, 0},
                      EnableCase{"AfterRestoreUsed", "DOWN DOWN ENTER Y DOWN ENTER Y", false, 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// The file selector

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
    EXPECT_EQ(ListLine(end, 22), "  new     .im~") << "a long name is shown cut";

    const Screen& chosen = run.At(keys, "chosen");
    EXPECT_EQ(chosen.Row(20), At(18, "Image file name: New.Image.bin")) << "the name on disk comes back";
    EXPECT_EQ(chosen.Row(9), "") << "the list area is cleared";
    EXPECT_EQ(chosen.Row(10), kMainFirstRow);
    EXPECT_EQ(run.At(keys, "question").Row(22), kProceed);
    EXPECT_TRUE(bench.Chip() == image);
    // The log follows the current folder, which the selector changed.
    EXPECT_EQ(Count(run.log, "Flashing completed successfully"), 1u) << LogText(run.log);
}

// ---------------------------------------------------------------------------
// Items a chip cannot use

struct ItemCase {
    const char* name;
    const char* chip_id;  // on the test board; empty: the card of the card-plain machine
    int item;
    bool enabled;
};
void PrintTo(const ItemCase& c, std::ostream* out) { *out << c.name; }


// What each item shows when Enter opens it.
std::pair<int, std::string> OpenedBy(int item) {
    switch (item) {
        case main_item::kSaveBackup: return {20, At(18, "Image file name: backup.bin")};
        case main_item::kFlashIncluding: return {20, At(18, "Image file name:")};
        case main_item::kFlashBackup: return {22, kBackupQuestion};
        case main_item::kCmos: return {10, kCmosFirstRow};
        case main_item::kAdvanced: return {10, kAdvancedFirstRow};
        default: return {0, ""};
    }
}

class MainMenuItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(MainMenuItem, IsEnabledByWhatTheChipAllows) {
    const ItemCase& c = GetParam();
    const bool card = *c.chip_id == '\0';
    std::optional<Bench> bench;
    if (card) {
        bench.emplace(Bench::Sample{"card-plain"});
    } else {
        bench.emplace(c.chip_id);
    }
    Keys keys;
    // The card is chosen from the list first.
    if (card) keys.Press("1 ENTER");
    keys.Choose(c.item).Mark("probe");
    // The script ends at the probe: the program ends as on Ctrl-Break.
    MenuRun run = bench->Run(keys, {.words = card ? std::vector<std::string>{"-PCIROM"} : std::vector<std::string>{}});

    EXPECT_EQ(run.exit_code, 255);
    const Screen& probe = run.At(keys, "probe");
    if (card) {
        EXPECT_EQ(probe.Row(7), At(13, "Selected PCI card: PCI or AGP card at 00:0B:00")) << probe.Text();
    }
    auto [row, text] = OpenedBy(c.item);
    if (c.enabled) {
        EXPECT_EQ(probe.Row(row), text) << probe.Text();
    } else {
        EXPECT_EQ(probe.Row(10), kMainFirstRow) << probe.Text();
        EXPECT_TRUE(ProgressRowsClear(probe)) << probe.Text();
    }
    // Ctrl-Break passes through the exit handler: write access off, log closed.
    ASSERT_GE(run.log.size(), 3u);
    EXPECT_TRUE(LoggedInOrder(run.log, {"Exiting RomSmith...", "Turning off logging, shutting down to real mode",
                                        std::string(78, '-')}))
        << LogText(run.log);
}

INSTANTIATE_TEST_SUITE_P(
    Chips, MainMenuItem,
    ::testing::Values(ItemCase{"UnknownSavesBackup", "0000", main_item::kSaveBackup, true},
                      ItemCase{"UnknownFlashIncluding", "0000", main_item::kFlashIncluding, false},
                      ItemCase{"UnknownFlashBackup", "0000", main_item::kFlashBackup, false},
                      ItemCase{"UnknownCmos", "0000", main_item::kCmos, true},
                      ItemCase{"UnknownAdvanced", "0000", main_item::kAdvanced, false},
                      ItemCase{"WholeChipFlashIncluding", "DA8C", main_item::kFlashIncluding, true},
                      ItemCase{"WholeChipCmos", "DA8C", main_item::kCmos, true},
                      ItemCase{"WholeChipAdvanced", "DA8C", main_item::kAdvanced, false},
                      ItemCase{"SectoredAdvanced", "BFB6", main_item::kAdvanced, true},
                      ItemCase{"CardFlashIncluding", "", main_item::kFlashIncluding, true},
                      ItemCase{"CardSavesBackup", "", main_item::kSaveBackup, true},
                      ItemCase{"CardCmos", "", main_item::kCmos, false},
                      ItemCase{"CardAdvanced", "", main_item::kAdvanced, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(UnknownChip, SavesA128KBackupAndRedetectsWithoutWriting) {
    Bench bench("0000");
    const std::string contents = RandomImage(kChipSize, 22);
    bench.SetChip(contents);
    Keys keys;
    keys.Mark("start").Choose(main_item::kSaveBackup).Press("ENTER");
    keys.Choose(main_item::kRedetect).Mark("redetected").Choose(main_item::kFlashIncluding).Mark("still disabled");
    keys.Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    const Screen& start = run.At(keys, "start");
    EXPECT_EQ(start.Row(5), " (FFFF,FFFF)   Flash ROM chip: UNKNOWN") << start.Text();
    EXPECT_EQ(start.Row(6), At(18, "Organisation: N/A (Is write protect disabled?)"));
    EXPECT_EQ(fs::file_size(bench.Work() / "backup.bin"), 128u * 1024);
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.bin") == contents.substr(contents.size() - 128 * 1024))
        << "the 128 KB below 4 GB";
    EXPECT_EQ(run.At(keys, "redetected").Row(5), " (FFFF,FFFF)   Flash ROM chip: UNKNOWN");
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "still disabled")));
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flash ROM chip not detected", "Restarting RomSmith...",
                                        "Flash ROM chip not detected", "Welcome back"}))
        << LogText(run.log);
    EXPECT_TRUE(bench.Chip() == contents);
}

TEST(WholeChip, FlashIncludingTheBootBlockWritesTheWholeChip) {
    Bench bench("DA8C");
    const std::string image = RandomImage(kChipSize, 16);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Mark("start").Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y").Mark("after").Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "start").Row(6), At(18, "Organisation: bulk erase (256K)"));
    EXPECT_EQ(run.At(keys, "after").Row(8), kSuccess);
    EXPECT_TRUE(bench.Chip() == image);
}

// ---------------------------------------------------------------------------
// Bad input

enum class Operation { FlashIncluding, FlashWithout, FlashBootBlock, RestoreCmos };

Keys& Open(Keys& keys, Operation operation) {
    switch (operation) {
        case Operation::FlashIncluding: return keys.Choose(main_item::kFlashIncluding);
        case Operation::FlashWithout:
            return keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashWithout);
        case Operation::FlashBootBlock:
            return keys.Choose(main_item::kAdvanced).Choose(advanced_item::kFlashBootBlock);
        case Operation::RestoreCmos: return keys.Choose(main_item::kCmos).Choose(cmos_item::kRestore);
    }
    return keys;
}

std::string FirstRowOf(Operation operation) {
    switch (operation) {
        case Operation::FlashIncluding: return kMainFirstRow;
        case Operation::FlashWithout:
        case Operation::FlashBootBlock: return kAdvancedFirstRow;
        case Operation::RestoreCmos: return kCmosFirstRow;
    }
    return "";
}

struct BadFileCase {
    const char* name;
    Operation operation;
    const char* file;
    // The two-second messages: "Error #..." and "Unable to open file ..."
    // for a file that cannot be opened, the size message for a wrong size.
    size_t messages;
};
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }


class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedWithAMessageAndChangesNothing) {
    const BadFileCase& c = GetParam();
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 17);
    bench.SetChip(old_image);
    const std::string cmos = CmosPattern(bench.Cmos());
    bench.SetCmos(cmos);
    fs::create_directory(bench.Work() / "folder");
    WriteFile(bench.Work() / "short.bin", RandomImage(200000, 18));
    WriteFile(bench.Work() / "image.bin", RandomImage(kChipSize, 19));
    WriteFile(bench.Work() / "short.cmo", std::string(100, '\x33'));
    WriteFile(bench.Work() / "locked.bin", RandomImage(kChipSize, 20));
    WriteFile(bench.Work() / "locked.boo", RandomImage(kBootBlock, 21));
    WriteFile(bench.Work() / "locked.cmo", std::string(114, '\x44'));
    for (const char* locked : {"locked.bin", "locked.boo", "locked.cmo"})
        fs::permissions(bench.Work() / locked, fs::perms::none);

    Keys keys;
    Open(keys, c.operation).Type(c.file).Press("ENTER").Mark("after");
    // Y and N are for questions that must not come; the menus ignore them.
    keys.Press("Y N Y ESC ESC");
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
        EXPECT_EQ(line.rfind("Flashing", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("CMOS settings restored", 0), std::string::npos) << line;
    }
}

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
    std::string first_row;
};
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }


class EscapeAtPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(EscapeAtPrompt, ClearsThePromptAndDoesNothing) {
    const PromptCase& c = GetParam();
    Bench bench;
    const std::string chip = bench.Chip();
    Keys keys;
    for (int item : c.path) keys.Choose(item);
    keys.Mark("prompt").Press("ESC").Mark("after").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.At(keys, "prompt").Row(20), "") << run.At(keys, "prompt").Text();
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), c.first_row);
    EXPECT_TRUE(bench.Chip() == chip);
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.bin"));
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.boo"));
    EXPECT_FALSE(fs::exists(bench.Work() / "backup.cmo"));
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, EscapeAtPrompt,
    ::testing::Values(PromptCase{"SaveImage", {main_item::kSaveBackup}, kMainFirstRow},
                      PromptCase{"FlashIncluding", {main_item::kFlashIncluding}, kMainFirstRow},
                      PromptCase{"FlashWithout", {main_item::kAdvanced, advanced_item::kFlashWithout},
                                 kAdvancedFirstRow},
                      PromptCase{"SaveBootBlock", {main_item::kAdvanced, advanced_item::kSaveBootBlock},
                                 kAdvancedFirstRow},
                      PromptCase{"FlashBootBlock", {main_item::kAdvanced, advanced_item::kFlashBootBlock},
                                 kAdvancedFirstRow},
                      PromptCase{"SaveCmos", {main_item::kCmos, cmos_item::kSave}, kCmosFirstRow},
                      PromptCase{"RestoreCmos", {main_item::kCmos, cmos_item::kRestore}, kCmosFirstRow}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A full disk while saving keeps the earlier file of that name whole.
class FullDiskFolder {
public:
    // A 16 KB file system at path, holding the earlier file and filled up.
    FullDiskFolder(const fs::path& path, const std::string& earlier_name) : path_(path) {
        fs::create_directory(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=16k") == 0;
        if (!mounted_) return;
        WriteFile(path_ / earlier_name, kEarlier);
        WriteFile(path_ / "fill", std::string(64 * 1024, 'F'));
    }
    ~FullDiskFolder() {
        if (mounted_) ::umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }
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
    bool mounted_ = false;
};

struct FullDiskCase {
    const char* name;
    std::vector<int> path;
    const char* file;
    std::string first_row;
    const char* saved_line;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, KeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const FullDiskCase& c = GetParam();
    Bench bench;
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
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.status_pauses, 2u) << "\"Error #101: Disk full.\" and \"Unable to write file!\", nothing more";
    EXPECT_EQ(ReadFile(bench.Work() / "disk" / "good.cmo"), FullDiskFolder::kEarlier);
    EXPECT_EQ(disk.Entries(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FullDisk,
    ::testing::Values(FullDiskCase{"Image", {main_item::kSaveBackup}, "good.bin", kMainFirstRow,
                                   "BIOS image saved to file "},
                      FullDiskCase{"BootBlock", {main_item::kAdvanced, advanced_item::kSaveBootBlock}, "good.boo",
                                   kAdvancedFirstRow, "BootBlock backup saved to "},
                      FullDiskCase{"Cmos", {main_item::kCmos, cmos_item::kSave}, "good.cmo", kCmosFirstRow,
                                   "CMOS settings saved to "}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e
