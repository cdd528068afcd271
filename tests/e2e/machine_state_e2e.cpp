// A machine's state between runs: one run at a time holds its folder, the
// state files are taken as they are or refused (never cut, grown or waited
// on), and input files that are not plain files end the run at once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr int kLimitMs = 20000;

// True once another process holds the lock on folder.
bool LockedByAnother(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// Starts a menu session waiting for keys on a pipe (*keys) and returns once
// it holds its machine's folder (or the wait gave up).
pid_t StartIdleSession(const Sandbox& box, const fs::path& profile, int* keys) {
    const pid_t idle = box.StartOnPipe(On(profile, {}), keys);
    for (int waited = 0; idle > 0 && waited < kLimitMs && !LockedByAnother(profile.parent_path()); waited += 10)
        ::usleep(10000);
    return idle;
}

class MachineState : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = MachineWithChip(box_, "BFB6");
        WriteFile(Flash(), old_);
        WriteFile(box_.Work() / "new.bin", image_);
    }
    fs::path Flash() const { return FlashFileOf(profile_, "BFB6"); }

    Sandbox box_;
    fs::path profile_;
    std::string old_ = RandomImage(256 * 1024, 71);
    std::string image_ = RandomImage(256 * 1024, 72);
};

// An idle menu session holds the machine: a flash started meanwhile is
// refused and touches nothing, and the session's end writes nothing back
// over the chip.
TEST_F(MachineState, ASecondRunOnABusyMachineIsRefusedAndTouchesNothing) {
    int keys = -1;
    const pid_t idle = StartIdleSession(box_, profile_, &keys);
    ASSERT_GT(idle, 0);
    ASSERT_TRUE(LockedByAnother(profile_.parent_path())) << "the idle session never took its machine";

    Sandbox other;
    const auto started = std::chrono::steady_clock::now();
    Result refused = other.RunWithin(On(profile_, {"-E", (box_.Work() / "new.bin").string()}), kLimitMs);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(refused.exit_code, 2) << refused.err;
    EXPECT_NE(refused.err.find("in use by another run"), std::string::npos) << refused.err;
    EXPECT_GE(waited, std::chrono::seconds(2)) << "it waits a moment for the other run to end";
    EXPECT_TRUE(ReadFile(Flash()) == old_) << "the refused run wrote the chip";

    ::close(keys);  // the idle session's keys run out: it ends
    Result ended = box_.Wait(idle);
    EXPECT_EQ(ended.exit_code, 255) << ended.err;
    EXPECT_TRUE(ReadFile(Flash()) == old_);

    Result flashed = other.RunWithin(On(profile_, {"-E", (box_.Work() / "new.bin").string()}), kLimitMs);
    EXPECT_EQ(flashed.exit_code, 0) << flashed.err;
    EXPECT_TRUE(ReadFile(Flash()) == image_) << "the machine is free again once the first run ended";
}

// An idle menu session whose flash or CMOS file is rewritten from outside
// meanwhile writes nothing over it and says so; before, its end wrote the
// state it had loaded over the new file.
TEST_F(MachineState, AnIdleSessionLeavesAFileChangedFromOutside) {
    const fs::path cmos = profile_.parent_path() / "cmos.bin";
    WriteFile(profile_, ReadFile(profile_) + "\n[cmos]\ncontents = \"cmos.bin\"\n");
    WriteFile(cmos, std::string(128, '\x11'));
    struct Case {
        const char* what;
        fs::path file;
        std::string outside;
    };
    const Case cases[] = {{"flash", Flash(), image_}, {"CMOS", cmos, std::string(128, '\x22')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int keys = -1;
        const pid_t idle = StartIdleSession(box_, profile_, &keys);
        ASSERT_GT(idle, 0);
        // The session draws its menu once it has loaded the machine.
        for (int waited = 0; waited < kLimitMs && fs::file_size(box_.Root() / "stdout") == 0; waited += 10)
            ::usleep(10000);
        ASSERT_GT(fs::file_size(box_.Root() / "stdout"), 0u) << "the session never showed its menu";
        WriteFile(c.file, c.outside);
        ::close(keys);
        Result ended = box_.Wait(idle);
        EXPECT_EQ(ended.exit_code, 255) << ended.err;
        EXPECT_TRUE(ReadFile(c.file) == c.outside) << "the session wrote its state over the file";
        EXPECT_NE(ended.err.find(c.file.string() + ": changed outside this run, which left that state as it found it: "
                                                   "not written over"),
                  std::string::npos)
            << ended.err;
    }
}

// Several first runs at once on an empty data folder: each waits its turn,
// the default machine is made once and whole.
TEST(FirstUse, SeveralRunsAtOnceOnAnEmptyDataFolderAllSucceed) {
    Sandbox box;
    std::vector<pid_t> runs;
    for (int i = 0; i < 12; ++i) runs.push_back(box.Start({"-QUIT"}));
    for (pid_t run : runs) {
        Result result = box.Wait(run);
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    std::string found;
    EXPECT_TRUE(FolderHoldsOnly(box.DefaultMachine(), {"cmos.bin", "flash.bin", "profile.toml"}, &found)) << found;
    EXPECT_EQ(fs::file_size(box.DefaultMachine() / "flash.bin"), 256u * 1024);
}

// State files of the wrong size or kind are refused before the run, kept as
// they are, and never waited on.
TEST_F(MachineState, FlashFilesOfTheWrongSizeOrKindAreRefusedAndKept) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"twice the chip's size", [](const fs::path& p) { WriteFile(p, RandomImage(512 * 1024, 73)); },
         "holds 524288 bytes, the machine needs 262144"},
        {"half the chip's size", [](const fs::path& p) { WriteFile(p, RandomImage(128 * 1024, 74)); },
         "holds 131072 bytes, the machine needs 262144"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a regular file"},
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Flash());
        c.make(Flash());
        const std::string before = fs::is_regular_file(Flash()) ? ReadFile(Flash()) : std::string();
        Result run = box_.RunWithin(On(profile_, {"-SAVE", "old.bin", "-QUIT"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(Flash().string()), std::string::npos) << "the message names the file: " << run.err;
        if (fs::is_regular_file(Flash())) {
            EXPECT_TRUE(ReadFile(Flash()) == before) << "the file was changed";
        }
        EXPECT_FALSE(fs::exists(box_.Work() / "old.bin")) << "the program ran";
    }
}

// The default machine's flash file is held to its chip as any profile's is.
TEST(DefaultMachineState, AFlashFileOfAnotherSizeIsKeptAsItIs) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    const std::string larger = RandomImage(512 * 1024, 75);
    WriteFile(box.DefaultMachine() / "flash.bin", larger);
    Result run = box.RunWithin({"-SAVE", "old.bin", "-QUIT"}, kLimitMs);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == larger) << "the file was cut";
}

// Profiles and key scripts that are not plain files, or key scripts too
// large to be a script, end the run at once with one line.
TEST_F(MachineState, InputFilesThatAreNotPlainFilesAreRefusedAtOnce) {
    const fs::path fifo = box_.Root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path big = box_.Root() / "big-keys.txt";
    WriteFile(big, std::string(2 * 1024 * 1024, ' ') + "ESC");
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--machine=" + fifo.string()}, "is a FIFO, not a regular file"},
        {{"--machine=/dev/zero"}, "is a character device, not a regular file"},
        {On(profile_, {"--keys=" + fifo.string()}), "is a FIFO, not a regular file"},
        {On(profile_, {"--keys=/dev/zero"}), "is a character device, not a regular file"},
        {On(profile_, {"--keys=" + box_.Root().string()}), "is a folder, not a regular file"},
        {On(profile_, {"--keys=" + big.string()}), "more than the largest such file (1048576 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.words.back());
        Result run = box_.RunWithin(c.words, kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(ReadFile(Flash()) == old_);
}

TEST_F(MachineState, FaultOffsetsBeyondTheChipAreRefusedAtLoad) {
    struct Case {
        const char* line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"program_fails_at = [0x100, 0x40000]",
         "flash.program_fails_at[1]: must be below 0x40000, the size of chip BFB6 (got 0x40000)"},
        {"erase_fails_at = [0xFFFFFFFF]", "flash.erase_fails_at[0]: must be below 0x40000"},
        {"stuck_zero_bits = [[0x3FFFF, 1], [0x80000, 1]]", "flash.stuck_zero_bits[1]: must be below 0x40000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path faulty = MachineWithChip(box_, "BFB6", std::string(c.line) + "\n");
        Result run = box_.RunWithin(On(faulty, {"-E", "new.bin"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(ReadFile(Flash()) == old_);
    }
    const fs::path last_cell = MachineWithChip(box_, "BFB6", "program_fails_at = [0x3FFFF]\n");
    EXPECT_EQ(box_.RunWithin(On(last_cell, {"-QUIT"}), kLimitMs).exit_code, 0) << "the chip's last cell is in it";
}

// Two cards, or a card and the board's flash, whose files are one file
// under two names would overwrite each other's contents.
TEST_F(MachineState, TwoDevicesOnOneFileUnderTwoNamesAreRefused) {
    const fs::path shared = profile_.parent_path() / "card.bin";
    WriteFile(shared, RandomImage(128 * 1024, 76));
    const std::string card_a =
        "\n[[pci]]\nat = \"00:0B.0\"\nid = \"10EC:8139\"\nclass = 0x020000\nrom_kb = 128\n"
        "rom_chip = \"BFB5\"\nrom_contents = \"card.bin\"\n";
    const std::string card_b_on =
        "\n[[pci]]\nat = \"00:0C.0\"\nid = \"10EC:8139\"\nclass = 0x020000\nrom_kb = 128\n"
        "rom_chip = \"BFB5\"\nrom_contents = ";
    struct Case {
        const char* how;
        std::function<void()> link;
    };
    const fs::path other = profile_.parent_path() / "other.bin";
    const std::vector<Case> cases = {
        {"a symbolic link", [&] { fs::create_symlink("card.bin", other); }},
        {"a hard link", [&] { fs::create_hard_link(shared, other); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(other);
        c.link();
        const fs::path profile = profile_.parent_path() / "two-cards.toml";
        WriteFile(profile, ReadFile(profile_) + card_a + card_b_on + "\"other.bin\"\n");
        Result run = box_.RunWithin(On(profile, {"-QUIT"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("pci[3].rom_contents: names the same file as pci[2].rom_contents"), std::string::npos)
            << run.err;
    }
}

// The names in folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A profile that a check refuses makes no state file, wherever the check
// lies (a card ROM on a chipset part, a c't chip too large, a c't file of
// the wrong size, each after other files were loaded): before, the files
// made ahead of the refusal stayed and blocked the corrected profile
// ("holds 4194304 bytes, the machine needs 131072"). The corrected profile
// then makes every file, a plain card ROM's too.
TEST(RefusedProfile, MakesNoStateFile) {
    Sandbox box;
    const fs::path folder = box.Root() / "refused";
    fs::create_directories(folder);
    const fs::path profile = folder / "ct.toml";
    const std::string plain_card =
        "\n[[pci]]\nat = \"00:0B.0\"\nid = \"10EC:8139\"\nclass = 0x020000\nrom_kb = 64\n"
        "rom_contents = \"plain.rom.bin\"\n";
    const std::string lines = ReadFile(SourceDir() / "tests/machines/card-ct.toml") + plain_card;
    std::string large_chip = lines;
    large_chip.replace(large_chip.find("id = \"DAC1\""), 11, "id = \"0141\"");
    struct Case {
        const char* what;
        std::string text;
        const char* said;
        std::string ct_file;  // the c't file there before the run, if any
    };
    const Case refused[] = {
        {"a card ROM on a chipset part",
         lines + "\n[[pci]]\nat = \"00:01.0\"\nid = \"8086:7191\"\nclass = 0x060400\nrom_kb = 64\n",
         "is part of the chipset", ""},
        {"a c't chip of 4 MB", large_chip, "the c't Flasher holds up to 512 KB", ""},
        {"a c't file of the wrong size", lines, "holds 1000 bytes", std::string(1000, '\x5A')},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        WriteFile(profile, c.text);
        std::vector<std::string> expected = {"ct.toml"};
        if (!c.ct_file.empty()) {
            WriteFile(folder / "card-ct.ct.bin", c.ct_file);
            expected.insert(expected.begin(), "card-ct.ct.bin");
        }
        Result run = box.RunWithin(On(profile, {"-QUIT"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(NamesIn(folder), expected);
        if (!c.ct_file.empty()) {
            EXPECT_EQ(ReadFile(folder / "card-ct.ct.bin"), c.ct_file) << "left as it was";
        }
        fs::remove(folder / "card-ct.ct.bin");
    }
    WriteFile(profile, lines);
    Result run = box.RunWithin(On(profile, {"-QUIT"}), kLimitMs);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"card-ct.cmos.bin", "card-ct.ct.bin", "card-ct.flash.bin",
                                                         "ct.toml", "plain.rom.bin"}));
    EXPECT_EQ(fs::file_size(folder / "card-ct.ct.bin"), 128u * 1024);
    EXPECT_EQ(ReadFile(folder / "plain.rom.bin"), std::string(64 * 1024, '\xFF'));
}

// Two machines in folders of their own whose profiles name one contents
// file, of each kind: while one runs (an idle menu session), a run on the
// other is refused naming the file, and the file keeps what it held;
// before, both ran, and a flash on the second was lost when the first
// wrote its state back.
TEST(SharedStateFile, ASecondMachineOnTheSameFileIsRefused) {
    const std::string card =
        "\n[[pci]]\nat = \"00:0B.0\"\nid = \"10EC:8139\"\nclass = 0x020000\nrom_kb = 128\nrom_chip = \"BFB5\"\n"
        "rom_contents = ";
    const std::string ct = "\n[ctflash]\nport = 0x300\nwindow = 0xCC000\nid = \"DAC1\"\ncontents = ";
    struct Case {
        const char* kind;
        size_t size;  // 0: the file is not made yet (the first run's save makes it)
        // The profile's text with the shared file's name in its place.
        std::function<std::string(const Sandbox&, const std::string& shared)> profile;
    };
    const auto shared_flash = [](const Sandbox& box, const std::string& shared) {
        std::string text = ReadFile(MachineWithChip(box, "BFB6"));
        return text.replace(text.find("\"flash-BFB6.bin\""), 16, "\"" + shared + "\"");
    };
    const std::vector<Case> cases = {
        {"flash", 256 * 1024, shared_flash},
        {"flash not made yet", 0, shared_flash},
        {"CMOS", 128,
         [](const Sandbox& box, const std::string& shared) {
             return ReadFile(MachineWithChip(box, "BFB6", "", "[cmos]\ncontents = \"" + shared + "\"\n"));
         }},
        {"card", 128 * 1024,
         [&](const Sandbox& box, const std::string& shared) {
             return ReadFile(MachineWithChip(box, "BFB6")) + card + "\"" + shared + "\"\n";
         }},
        {"c't", 128 * 1024,
         [&](const Sandbox& box, const std::string& shared) {
             return ReadFile(MachineWithChip(box, "BFB6")) + ct + "\"" + shared + "\"\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Sandbox box;
        const fs::path shared = box.Root() / "shared" / "state.contents";
        fs::create_directories(shared.parent_path());
        const std::string held = RandomImage(c.size, 111);
        if (c.size > 0) WriteFile(shared, held);
        std::vector<fs::path> profiles;
        for (const char* name : {"a", "b"}) {
            profiles.push_back(box.Root() / name / "profile.toml");
            fs::create_directories(profiles.back().parent_path());
            WriteFile(profiles.back(), c.profile(box, shared.string()));
        }
        int keys = -1;
        const pid_t idle = StartIdleSession(box, profiles[0], &keys);
        ASSERT_GT(idle, 0);
        ASSERT_TRUE(LockedByAnother(profiles[0].parent_path())) << "the idle session never took its machine";

        Sandbox other;
        Result refused = other.RunWithin(On(profiles[1], {"-CMOSC", "-QUIT"}), kLimitMs);
        EXPECT_EQ(refused.exit_code, 2) << refused.err;
        EXPECT_NE(refused.err.find(shared.string() + ": the machine is in use by another run"), std::string::npos)
            << refused.err;
        ::close(keys);
        EXPECT_EQ(box.Wait(idle).exit_code, 255);
        if (c.size > 0) {
            EXPECT_TRUE(ReadFile(shared) == held);
        }
    }
}

// Once the run that held the shared file has ended, the other machine
// flashes it.
TEST(SharedStateFile, TheOtherMachineRunsOnceTheFirstHasEnded) {
    Sandbox box;
    const fs::path shared = box.Root() / "shared" / "flash.contents";
    fs::create_directories(shared.parent_path());
    WriteFile(shared, RandomImage(256 * 1024, 113));
    const std::string image = RandomImage(256 * 1024, 114);
    WriteFile(box.Work() / "new.bin", image);
    std::string text = ReadFile(MachineWithChip(box, "BFB6"));
    text.replace(text.find("\"flash-BFB6.bin\""), 16, "\"" + shared.string() + "\"");
    std::vector<fs::path> profiles;
    for (const char* name : {"a", "b"}) {
        profiles.push_back(box.Root() / name / "profile.toml");
        fs::create_directories(profiles.back().parent_path());
        WriteFile(profiles.back(), text);
    }
    ASSERT_EQ(box.RunWithin(On(profiles[0], {"-QUIT"}), kLimitMs).exit_code, 0);
    Result flashed = box.RunWithin(On(profiles[1], {"-E", "new.bin"}), kLimitMs);
    EXPECT_EQ(flashed.exit_code, 0) << flashed.err;
    EXPECT_TRUE(ReadFile(shared) == image);
}

}  // namespace
}  // namespace romsmith::e2e
