#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace romsmith {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh current directory, since the log lives there.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("romsmith-log-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    std::string Contents() {
        std::ifstream in(Log::kFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Log MakeLog(std::vector<std::string> words = {"/usr/bin/romsmith", "-LOG", "-E", "BIOS.BIN"}) {
        return Log([] { return DosTime{9, 5, 3, 7}; }, [this](std::string_view w) { warnings_.emplace_back(w); },
                   "0.1.0", std::move(words));
    }
    fs::path old_, dir_;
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
    log.LogLine("second");
    EXPECT_FALSE(log.Enabled());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "Warning: unable to write to log file, logging disabled.");
}

TEST(LogTime, TwoDigitsEach) {
    Log log([] { return DosTime{23, 59, 0, 99}; }, nullptr, "v", {});
    EXPECT_EQ(log.TimeText(), "23:59:00.99");
}

}  // namespace
}  // namespace romsmith
