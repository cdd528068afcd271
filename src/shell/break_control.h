#pragma once
// Ctrl-Break ends the program through the exit handler, except while a
// range of the chip is being erased, programmed or verified: stopping half
// way would leave the board unbootable, so the break is held until that
// write has finished and honoured then.
#include <functional>

namespace romsmith::shell {

class BreakControl {
public:
    explicit BreakControl(std::function<void()> end_program) : end_program_(std::move(end_program)) {}

    // A break has been seen: ends the program now, or remembers it.
    void Break() {
        if (held_ > 0) {
            pending_ = true;
            return;
        }
        end_program_();
    }
    bool Held() const { return held_ > 0; }
    bool Pending() const { return pending_; }

    // Holds breaks for its lifetime; the last guard to go honours a pending one.
    class Guard {
    public:
        explicit Guard(BreakControl& control) : control_(control) { ++control_.held_; }
        ~Guard() { Release(); }
        void Release() {
            if (released_) return;
            released_ = true;
            if (--control_.held_ == 0 && control_.pending_) {
                control_.pending_ = false;
                control_.end_program_();
            }
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        BreakControl& control_;
        bool released_ = false;
    };

private:
    std::function<void()> end_program_;
    int held_ = 0;
    bool pending_ = false;
};

}  // namespace romsmith::shell
