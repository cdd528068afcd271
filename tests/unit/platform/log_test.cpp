/*
 * Tests the log by writing through it and comparing the bytes that reach the file, with fixed
 * clocks so that the time stamps are known. The fixture gives its tests a directory of their own
 * on the host and collects the warnings; one test uses an in-memory disk with limited room
 * instead. A Log writes nothing until Enable is called, and a failed write turns it off again
 * after one warning. The file layer's replace policy decides about links and permissions, so tests
 * set it before the log first writes.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos_file.h"
#include "support/fake_file_layer.h"

namespace romsmith {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh current directory, since the log lives there.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // The process id keeps parallel runs apart. Parameterized test names contain a slash, as
        // in ".../Emulated", so the path may have one more level, which is why create_directories
        // is used below.
        dir_ = fs::temp_directory_path() / ("romsmith-log-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the directory before deleting it, and gives the owner full rights back first so
        // that its entries can be removed.
        fs::current_path(old_);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    std::string Contents() {
        // Binary mode keeps CR LF as written. If the file does not exist, the result is an empty
        // string.
        std::ifstream in(Log::kFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The clock is fixed at 9:05:03.07, so lines start with "09:05:03.07: ". The warning callback
    // captures this, so the log must not outlive the fixture.
    Log MakeLog(std::vector<std::string> words = {"/usr/bin/romsmith", "-LOG", "-E", "BIOS.BIN"}) {
        return Log(
            files_,
            [] {
                return DosTime{9, 5, 3, 7};
            },
            [this](std::string_view w) { warnings_.emplace_back(w); }, "0.1.0", std::move(words));
    }
    fs::path old_, dir_;
    host::DosFileLayer files_;
    std::vector<std::string> warnings_;
};

TEST_F(LogTest, NothingIsWrittenUntilEnabled) {
    Log log = MakeLog();
    log.LogLine("x");
    log.LogEnd();
    EXPECT_FALSE(fs::exists(Log::kFileName));
}

TEST_F(LogTest, LinesCarryTheTimeStampAndEndInCrLf) {
    Log log = MakeLog();
    log.Enable();
    log.LogStart();
    log.LogLine("Flat Real Mode initialized");
    log.LogEnd();
    // The closing rule of 78 dashes carries no time stamp, unlike the other lines.
    EXPECT_EQ(Contents(),
              "09:05:03.07: RomSmith 0.1.0 started: /usr/bin/romsmith -LOG -E BIOS.BIN\r\n"
              "09:05:03.07: Flat Real Mode initialized\r\n" +
                  std::string(78, '-') + "\r\n");
}

TEST_F(LogTest, AppendsToAnExistingFile) {
    { std::ofstream(Log::kFileName) << "old\r\n"; }
    Log log = MakeLog();
    log.Enable();
    log.LogLine("new");
    EXPECT_EQ(Contents(), "old\r\n09:05:03.07: new\r\n");
}

TEST_F(LogTest, AnUnwritableFileWarnsOnceAndTurnsLoggingOff) {
    if (::geteuid() == 0) {
        // Root ignores permission bits; a directory of that name cannot be
        // opened for writing by anyone.
        fs::create_directory(Log::kFileName);
    } else {
        { std::ofstream(Log::kFileName) << ""; }
        fs::permissions(Log::kFileName, fs::perms::owner_read);
    }
    Log log = MakeLog();
    log.Enable();
    log.LogLine("first");
    // The first failure has already turned logging off, so this line must not add a second
    // warning.
    log.LogLine("second");
    EXPECT_FALSE(log.Enabled());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "Warning: unable to write to log file, logging disabled.");
}

// On a real machine the log is never reached through a symbolic link (it
// could point anywhere) and a new one is readable by its owner only.
struct PolicyCase {
    const char* name;
    host::ReplacePolicy policy;
    // Also selects the expected mode of a new file in the second policy test: 0644 if true, 0600
    // if not.
    bool link_followed;
};

class LogPolicyTest : public LogTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(LogPolicyTest, ASymbolicLinkIsFollowedOnlyOnTheEmulatedPc) {
    { std::ofstream("elsewhere.txt") << "kept\r\n"; }
    fs::create_symlink("elsewhere.txt", Log::kFileName);
    files_.SetReplacePolicy(GetParam().policy);
    Log log = MakeLog();
    log.Enable();
    log.LogLine("line");
    // Read under its own name, not through the link, to show whether the line reached the target.
    std::ifstream in("elsewhere.txt", std::ios::binary);
    std::stringstream target;
    target << in.rdbuf();
    if (GetParam().link_followed) {
        EXPECT_EQ(target.str(), "kept\r\n09:05:03.07: line\r\n");
        EXPECT_TRUE(warnings_.empty());
    } else {
        EXPECT_EQ(target.str(), "kept\r\n");
        EXPECT_FALSE(log.Enabled());
        EXPECT_EQ(warnings_, std::vector<std::string>{"Warning: unable to write to log file, logging disabled."});
    }
}

TEST_P(LogPolicyTest, ANewFileTakesThePolicysPermissions) {
    files_.SetReplacePolicy(GetParam().policy);
    // The umask belongs to the whole process and would change the result: under 022 a request for
    // 0666 leaves 0644, while 0600 loses nothing. The old mask is put back before the first
    // ASSERT, which could leave the test early.
    const mode_t mask = ::umask(022);
    Log log = MakeLog();
    log.Enable();
    log.LogLine("line");
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(Log::kFileName, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, GetParam().link_followed ? 0644u : 0600u);
}

// The last argument names the tests after the policy instead of a number, so the names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Policies, LogPolicyTest,
                         ::testing::Values(PolicyCase{"Emulated", host::ReplacePolicy::Emulated(), true},
                                           PolicyCase{"RealMachine", host::ReplacePolicy::RealMachine(), false}),
                         [](const ::testing::TestParamInfo<PolicyCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(LogTest, AFifoNobodyReadsTurnsLoggingOffInsteadOfWaiting) {
    // Opening a FIFO for writing normally blocks until a reader comes, so a log that waited would
    // hang here instead of failing.
    ASSERT_EQ(::mkfifo(Log::kFileName, 0644), 0);
    Log log = MakeLog();
    log.Enable();
    log.LogLine("line");
    EXPECT_FALSE(log.Enabled());
    EXPECT_EQ(warnings_.size(), 1u);
}

// The log's own failures never become the error a file operation of the
// program left for its caller, nor hide it.
TEST_F(LogTest, LeavesThePendingErrorAsItWas) {
    DosFile missing;
    struct Case {
        bool log_fails;
        bool error_before;
    };
    for (Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        // Clears what the last round left, be it a log file or a directory in its place.
        fs::remove_all(Log::kFileName);
        if (c.log_fails) fs::create_directory(Log::kFileName);
        // The result is dropped because only the pending error matters. TakeError at the end of
        // the round must clear it, or the second case, which expects kDosOk, would see the first
        // one's error.
        if (c.error_before) (void)files_.OpenRead(missing, "missing.bin");
        Log log = MakeLog();
        log.Enable();
        log.LogLine("line");
        EXPECT_EQ(log.Enabled(), !c.log_fails);
        EXPECT_EQ(files_.TakeError(), c.error_before ? kDosFileNotFound : kDosOk)
            << "log fails " << c.log_fails << ", error before " << c.error_before;
    }
}

TEST(LogOnAFileLayer, AFullDiskTurnsLoggingOff) {
    testing_support::FakeFileLayer disk;
    // The first line takes 11 + 2 + 4 + 2 = 19 bytes, which leaves 11: just the second line's time
    // stamp without its colon.
    disk.room = 30;
    std::vector<std::string> warnings;
    Log log(
        disk,
        [] {
            return DosTime{9, 5, 3, 7};
        },
        [&](std::string_view w) { warnings.emplace_back(w); }, "v", {});
    log.Enable();
    log.LogLine("fits");
    EXPECT_TRUE(log.Enabled());
    log.LogLine("does not fit");
    EXPECT_FALSE(log.Enabled());
    const std::vector<uint8_t>& bytes = disk.files[Log::kFileName];
    // The disk took the first line and as much of the second as it had room for.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "09:05:03.07: fits\r\n09:05:03.07");
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(LogTime, TwoDigitsEach) {
    host::DosFileLayer files;
    // The log is not enabled and needs no warning callback, as TimeText only formats the clock.
    // The zero seconds check the padding to "00".
    Log log(files, [] { return DosTime{23, 59, 0, 99}; }, nullptr, "v", {});
    EXPECT_EQ(log.TimeText(), "23:59:00.99");
}

}  // namespace
}  // namespace romsmith
