#pragma once
// Runs the built program as a user would: in its own working folder, with its
// own data folder (so the default machine is fresh), and with standard input,
// output and error captured.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace romsmith::e2e {

namespace fs = std::filesystem;

struct Result {
    int exit_code = -1;
    std::string out, err;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// In a forked child: becomes the program at binary_path with args; exit
// code 127 when it cannot be started.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args,
                                     const std::string& binary_path = ROMSMITH_BINARY) {
    std::vector<char*> argv;
    std::string binary = binary_path;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
}

class Sandbox {
public:
    Sandbox() {
        char pattern[] = "/tmp/romsmith-e2e-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(Work());
        fs::create_directories(Data());
    }
    ~Sandbox() {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    fs::path Work() const { return root_ / "work"; }
    fs::path Data() const { return root_ / "data"; }
    fs::path DefaultMachine() const { return Data() / "romsmith" / "default"; }
    fs::path Root() const { return root_; }

    // stdin_text: bytes for standard input (empty: /dev/null).
    Result Run(const std::vector<std::string>& args, const std::string& stdin_text = {}) const {
        return Wait(Start(args, stdin_text));
    }

    // As Run, with standard output a pipe, as in "romsmith ... | less".
    Result RunPiped(const std::vector<std::string>& args, const std::string& stdin_text = {}) const {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        pid_t pid = Start(args, stdin_text, -1, ends[1]);
        ::close(ends[1]);
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        ::close(ends[0]);
        Result r = Wait(pid);
        r.out = out;
        return r;
    }

    // Waits up to timeout_ms for the log in the work folder to hold text.
    bool WaitForLog(const std::string& text, int timeout_ms) const {
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            if (ReadFile(Work() / "ROMSMITH.LOG").find(text) != std::string::npos) return true;
            ::usleep(10000);
        }
        return false;
    }

    Result Wait(pid_t pid) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return Collect(status);
    }

    Result Collect(int status) const {
        Result r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadFile(root_ / "stdout");
        r.err = ReadFile(root_ / "stderr");
        return r;
    }

    // Like Run, but a run still going after limit_ms is killed: exit_code
    // is then kKilled, so a test of input that once hung fails instead of
    // hanging.
    static constexpr int kKilled = -2;
    Result RunWithin(const std::vector<std::string>& args, int limit_ms, const std::string& stdin_text = {}) const {
        const pid_t pid = Start(args, stdin_text);
        for (int waited = 0; waited < limit_ms; waited += 10) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return Collect(status);
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
        Result killed = Wait(pid);
        killed.exit_code = kKilled;
        return killed;
    }

    // Starts a run whose standard input is a pipe: the program waits on it
    // for keys until the test writes them or closes *keys.
    pid_t StartOnPipe(const std::vector<std::string>& args, int* keys) const {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return -1;  // the writing end stays out of the child
        const pid_t pid = Start(args, {}, ends[0]);
        ::close(ends[0]);
        *keys = ends[1];
        return pid;
    }

    // stdin_descriptor, stdout_descriptor: where standard input and output
    // come from and go to (-1: the file "stdin" or /dev/null, the file "stdout").
    pid_t Start(const std::vector<std::string>& args, const std::string& stdin_text = {}, int stdin_descriptor = -1,
                int stdout_descriptor = -1) const {
        fs::path out = root_ / "stdout", err = root_ / "stderr", in = root_ / "stdin";
        WriteFile(in, stdin_text);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::chdir(Work().c_str());
            int fd_in = stdin_descriptor >= 0 ? stdin_descriptor
                                              : ::open(stdin_text.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
            int fd_out = stdout_descriptor >= 0 ? stdout_descriptor
                                                : ::open(stdout_to_.empty() ? out.c_str() : stdout_to_.c_str(),
                                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd_in, 0);
            ::dup2(fd_out, 1);
            ::dup2(fd_err, 2);
            ::setenv("XDG_DATA_HOME", Data().c_str(), 1);
            for (const auto& [resource, value] : limits_) {
                const rlimit limit{value, value};
                ::setrlimit(resource, &limit);
            }
            ExecProgram(args);
        }
        return pid;
    }

    // Standard output of the runs from now on goes to path (such as
    // /dev/full) instead of a file of the sandbox; empty: back to that file.
    void SendStdoutTo(const fs::path& path) { stdout_to_ = path; }

    // The runs from now on start with this resource limit (RLIMIT_FSIZE,
    // RLIMIT_AS), as under the shell's ulimit.
    void LimitRuns(int resource, rlim_t value) { limits_.emplace_back(resource, value); }

private:
    fs::path root_;
    fs::path stdout_to_;
    std::vector<std::pair<int, rlim_t>> limits_;
};

inline fs::path SourceDir() { return ROMSMITH_SOURCE_DIR; }

}  // namespace romsmith::e2e

namespace romsmith::e2e {

// A copy of a sample machine in the sandbox, so its state files are created
// there and every test starts from a fresh machine.
inline fs::path CopyMachine(const Sandbox& box, const std::string& name) {
    fs::path target = box.Root() / "machine" / (name + ".toml");
    fs::create_directories(target.parent_path());
    fs::copy_file(SourceDir() / "tests/machines" / (name + ".toml"), target, fs::copy_options::overwrite_existing);
    return target;
}

inline std::vector<std::string> On(const fs::path& profile, std::vector<std::string> words) {
    words.insert(words.begin(), "--machine=" + profile.string());
    return words;
}

}  // namespace romsmith::e2e

namespace romsmith::e2e {

// The board of the default machine (440BX + PIIX4E with its BIOS write
// enable) with another flash chip and the given extra profile lines.
inline fs::path MachineWithChip(const Sandbox& box, const std::string& chip_id, const std::string& flash_lines = "",
                                const std::string& other_sections = "") {
    fs::path profile = box.Root() / "machine" / ("chip-" + chip_id + ".toml");
    fs::create_directories(profile.parent_path());
    WriteFile(profile, "name = \"440BX with " + chip_id + "\"\n" + other_sections + "\n[flash]\nid = \"" + chip_id +
                           "\"\ncontents = \"flash-" + chip_id + ".bin\"\n" + flash_lines +
                           "\n[[pci]]\nat = \"00:00.0\"\nid = \"8086:7190\"\nrevision = 0x02\nclass = 0x060000\n"
                           "\n[[pci]]\nat = \"00:07.0\"\nid = \"8086:7110\"\nrevision = 0x02\nclass = 0x060100\n"
                           "\n[[gate]]\nkind = \"pci\"\nat = \"00:07.0\"\nreg = 0x4C\nmask = 0x00040000\n"
                           "value = 0x00040000\n");
    return profile;
}

inline fs::path FlashFileOf(const fs::path& profile, const std::string& chip_id) {
    return profile.parent_path() / ("flash-" + chip_id + ".bin");
}

// Deterministic bytes without FFh, so every byte has to be programmed. The
// image passes the image checks on every target: it begins with the
// expansion-ROM signature 55h AAh and its reset entry, 16 bytes from the end,
// holds a far jump.
inline std::string RandomImage(size_t size, unsigned seed) {
    std::string image(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x % 255);
    }
    if (size >= 16) {
        image[0] = '\x55';
        image[1] = '\xAA';
        image[size - 16] = '\xEA';
    }
    return image;
}

}  // namespace romsmith::e2e
