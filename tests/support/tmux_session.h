#pragma once
// The program in a real terminal (80x25 unless told otherwise): a detached
// tmux session that tests type into, resize and read the screen of.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace romsmith::e2e {

inline std::string Shell(const std::string& command) {
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

inline bool HaveTmux() { return Shell("command -v tmux").find("tmux") != std::string::npos; }

class TmuxSession {
public:
    // Runs command (a shell command line) in the sandbox's work folder.
    TmuxSession(const Sandbox& box, const std::string& command, int columns = 80, int rows = 25)
        : name_("romsmith-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter())),
          socket_((box.Root() / "tmux.sock").string()) {
        // Exported, so every program of a command line (a pipe's, a list's)
        // runs on the sandbox's data folder, never the user's.
        std::string env = "XDG_DATA_HOME=" + box.Data().string() + " TERM=tmux-256color LANG=C.UTF-8";
        Shell(Tmux() + " new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s " +
              name_ + " -c " + box.Work().string() + " 'export " + env + "; " + command + "; echo EXIT=$?; sleep 30'");
    }
    ~TmuxSession() { Shell(Tmux() + " kill-server 2>/dev/null"); }

    std::string Screen() const { return Shell(Tmux() + " capture-pane -p -t " + name_); }
    // The screen with the lines that scrolled off its top before it.
    std::string ScreenWithHistory() const { return Shell(Tmux() + " capture-pane -p -S - -t " + name_); }
    // The screen with its colours and attributes as escape sequences.
    std::string ScreenWithAttributes() const { return Shell(Tmux() + " capture-pane -e -p -t " + name_); }
    void Keys(const std::string& keys) const { Shell(Tmux() + " send-keys -t " + name_ + " " + keys); }
    // The terminal changes its size, as when the user drags its window.
    void Resize(int columns, int rows) const {
        Shell(Tmux() + " resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    // Waits up to the timeout for text to appear on the screen.
    bool WaitFor(const std::string& text, int timeout_ms = 10000) const {
        for (int waited = 0; waited < timeout_ms; waited += 50) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
    std::string Tmux() const { return "tmux -S " + socket_; }
    std::string name_, socket_;
};

// From the main menu with its first item selected: start flashing image (a
// file in the work folder) including the boot block, answering Y. Call it
// inside ASSERT_NO_FATAL_FAILURE.
inline void StartFlashIncludingBootBlockFromMainMenu(const TmuxSession& session, const std::string& image) {
    session.Keys("Down");
    ASSERT_TRUE(session.WaitFor("Flash BIOS image from file to Flash ROM including BootBlock")) << session.Screen();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("Image file name:")) << session.Screen();
    session.Keys(image);
    ASSERT_TRUE(session.WaitFor("Image file name: " + image)) << session.Screen();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]?")) << session.Screen();
    session.Keys("y");
}

// The same, waiting for the flash to succeed.
inline void FlashIncludingBootBlockFromMainMenu(const TmuxSession& session, const std::string& image) {
    ASSERT_NO_FATAL_FAILURE(StartFlashIncludingBootBlockFromMainMenu(session, image));
    ASSERT_TRUE(session.WaitFor("Last write status: SUCCESS")) << session.Screen();
}

}  // namespace romsmith::e2e
