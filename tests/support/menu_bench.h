#pragma once
// What the menu tests share: a key script with named places, the screens the
// program showed at its key waits, the log's lines, and the test board with
// one flash chip that a menu run drives.
#include <grp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/run_program.h"

namespace romsmith::e2e {

inline constexpr size_t kChipSize = 256 * 1024;  // the SST 39SF020 of the test board
inline constexpr size_t kBootBlock = 8192;
inline constexpr uint32_t kNobody = 65534;

// Items by their place in each menu: Home and that many Downs reach them.
namespace main_item {
inline constexpr int kSaveBackup = 0, kFlashIncluding = 1, kFlashBackup = 2, kRedetect = 3, kCmos = 4, kAdvanced = 5,
                     kQuit = 6;
}
namespace advanced_item {
inline constexpr int kFlashWithout = 0, kSaveBootBlock = 1, kFlashBootBlock = 2;
}
namespace cmos_item {
inline constexpr int kSave = 0, kRestore = 1, kClear = 2, kRestoreBackup = 3;
}

// A key script with named places. The screen at a place is the one the
// program showed when it waited for the key after it.
class Keys {
public:
    Keys& Press(const std::string& names) {
        std::stringstream words(names);
        // A quoted word types each of its characters.
        for (std::string word; words >> word;) Add(word, word.size() > 1 && word.front() == '"' ? word.size() - 2 : 1);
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

inline std::vector<Screen> ReadTrace(const fs::path& path) {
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
inline std::string At(int column, const std::string& text) { return std::string(size_t(column - 1), ' ') + text; }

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
inline int RunUnprivileged(const Sandbox& box, const std::vector<std::string>& args) {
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
        ExecProgram(args);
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
        fs::path log_folder;        // where the log ends up; empty: the working folder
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
        run.log = ReadLogLines(log);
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

inline bool ProgressRowsClear(const Screen& screen) {
    for (int row = 19; row <= 22; ++row)
        if (!screen.Row(row).empty()) return false;
    return true;
}

inline const std::string kMainFirstRow = At(24, "Write backup BIOS image to file");
inline const std::string kAdvancedFirstRow = At(23, "Flash BIOS image WITHOUT bootblock");
inline const std::string kCmosFirstRow = At(29, "Save CMOS data to file");
inline const std::string kProceed = At(11, "FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]?");
inline const std::string kBackupQuestion = At(11, "FLASH THE BACKUP BIOS IMAGE BACK INTO THE FLASH ROM [Y,N]?");
inline const std::string kMismatch = At(11, "WARNING: BOOTBLOCK MISMATCH !! PROCEED ANYWAY [Y,N]?");
inline const std::string kMismatchIncluding = At(
    2, "BOOTBLOCK MISMATCH. FLASH INCLUDING BOOTBLOCK (HIGHLY RECOMMENDED) [Y,N]?");
inline const std::string kRetry = At(11, "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
inline const std::string kQuitAnyhow = At(11, "LAST FLASH WRITE WAS UNSUCCESFULL. QUIT ANYHOW [Y/N]?");
inline const std::string kClearQuestion = At(11, "WARNING: YOU WILL LOSE ALL BIOS SETTINGS. PROCEED [Y,N]?");
inline const std::string kRestoreBackupQuestion = At(11, "RESTORE BACKUP CMOS DATA [Y,N]?");
inline const std::string kSuccess = At(13, "Last write status: SUCCESS");
inline const std::string kError = At(13, "Last write status: ERROR");
inline const std::string kNotAvailable = At(13, "Last write status: not available");

// Settings registers that are not 00h, so a clear shows.
inline std::string CmosPattern(const std::string& clock) {
    std::string cmos = clock.substr(0, 14);
    for (size_t r = 14; r < 128; ++r) cmos.push_back(char(0x40 + r % 90));
    return cmos;
}

}  // namespace romsmith::e2e
