#pragma once
// A pseudo-terminal of a chosen size for driving the terminal renderer and
// key source as a real terminal would: what the program writes is gathered
// from the master side, keys are typed into it.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace romsmith::host::testing {

class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        winsize size{};
        size.ws_col = (unsigned short)columns;
        size.ws_row = (unsigned short)rows;
        ::ioctl(slave_, TIOCSWINSZ, &size);
        output_ = ::fdopen(::dup(slave_), "w");
        input_ = ::fdopen(::dup(slave_), "r");
        reader_ = std::thread([this] { Gather(); });
    }
    ~PseudoTerminal() {
        stop_ = true;
        reader_.join();
        std::fclose(output_);
        std::fclose(input_);
        ::close(slave_);
        ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    std::FILE* output() const { return output_; }
    std::FILE* input() const { return input_; }

    void Type(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

    // Waits until the program has written text (or a second has passed).
    bool WaitFor(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (Written().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    void Gather() {
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0) continue;
            char buffer[4096];
            const ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count <= 0) continue;
            std::lock_guard lock(mutex_);
            written_.append(buffer, size_t(count));
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::FILE* output_ = nullptr;
    std::FILE* input_ = nullptr;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::string written_;
    std::thread reader_;
};

// A UTF-8 character type for the test and no size override from the
// environment, restored afterwards.
class TerminalEnvironment {
public:
    TerminalEnvironment() {
        Save("LC_ALL", "C.UTF-8");
        Save("LINES", nullptr);
        Save("COLUMNS", nullptr);
    }
    ~TerminalEnvironment() {
        for (int i = 0; i < count_; ++i) {
            if (saved_[i].had) {
                ::setenv(saved_[i].name, saved_[i].value.c_str(), 1);
            } else {
                ::unsetenv(saved_[i].name);
            }
        }
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    void Save(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_[count_++] = Saved{name, old != nullptr, old ? old : ""};
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    Saved saved_[3];
    int count_ = 0;
};

}  // namespace romsmith::host::testing
