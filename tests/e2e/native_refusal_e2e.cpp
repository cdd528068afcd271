// --hardware=native on a development or CI machine: run only as a user
// without capabilities, where the program must refuse before it touches
// anything. Nothing here gives the native backend a chance to pass its
// preflight.
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

constexpr uid_t kNobody = 65534;

// The process's capability sets, as hex masks.
bool HasNoCapabilities() {
    std::ifstream status("/proc/self/status");
    std::string line;
    int seen = 0;
    while (std::getline(status, line)) {
        for (const char* key : {"CapPrm:", "CapEff:", "CapAmb:"}) {
            if (line.rfind(key, 0) != 0) continue;
            ++seen;
            if (std::stoull(line.substr(std::string(key).size()), nullptr, 16) != 0) return false;
        }
    }
    return seen == 3;
}

Result RunUnprivileged(const Sandbox& box, const std::vector<std::string>& args,
                       const std::string& binary_path = ROMSMITH_BINARY, uid_t user = kNobody) {
    const fs::path out = box.Root() / "stdout", err = box.Root() / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd_in = ::open("/dev/null", O_RDONLY);
        const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd_in, 0);
        ::dup2(fd_out, 1);
        ::dup2(fd_err, 2);
        if (::geteuid() == 0) {
            // Leaving uid 0 for another clears every capability set.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(user, user, user) != 0) {
                ::_exit(125);
            }
        }
        if (!HasNoCapabilities()) ::_exit(126);
        ::setenv("XDG_DATA_HOME", box.Data().c_str(), 1);
        ExecProgram(args, binary_path);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Result r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

TEST(NativeRefusal, WithoutCapSysRawioTheProgramRefusesWithExitCode2) {
    if (::geteuid() != 0 && !HasNoCapabilities()) GTEST_SKIP() << "this user holds capabilities; not run";
    Sandbox box;
    const Result r = RunUnprivileged(box, {"--hardware=native", "-LOG", "-SAVE", "x.bin", "-QUIT"});
    ASSERT_NE(r.exit_code, 125) << "could not become an unprivileged user";
    ASSERT_NE(r.exit_code, 126) << "the unprivileged user still held capabilities";
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("CAP_SYS_RAWIO"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// A real machine's gate opens only for each write: asking for the session
// gate there ends the run before the backend is opened.
TEST(NativeRefusal, TheSessionWriteGateIsRefusedOnARealMachine) {
    if (::geteuid() != 0 && !HasNoCapabilities()) GTEST_SKIP() << "this user holds capabilities; not run";
    Sandbox box;
    const Result r = RunUnprivileged(box, {"--hardware=native", "--write-gate=session", "-LOG", "-SAVE", "x.bin"});
    ASSERT_NE(r.exit_code, 125) << "could not become an unprivileged user";
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("--write-gate=session belongs to the emulated PC"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// A set-user-ID start (the kernel marks it AT_SECURE) is refused before
// anything else is looked at. The copy belongs to nobody, not to root, and
// runs as another unprivileged user: it never has a capability, so even a
// start that went on could not reach the hardware.
TEST(NativeRefusal, ASetUserIdStartIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a set-user-ID copy for another user needs root";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker of a sanitizer build ends a set-user-ID process with its own error";
#endif
    Sandbox box;
    fs::permissions(box.Root(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path folder = box.Root() / "suid";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = folder / "romsmith";
    fs::copy_file(ROMSMITH_BINARY, copy);
    ASSERT_EQ(::chown(copy.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(copy.c_str(), 04755), 0);
    constexpr uid_t kAnotherUser = 65533;
    const Result r = RunUnprivileged(box, {"--hardware=native", "-QUIT"}, copy.string(), kAnotherUser);
    ASSERT_NE(r.exit_code, 125) << "could not become an unprivileged user";
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("set-user-ID"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace romsmith::e2e
