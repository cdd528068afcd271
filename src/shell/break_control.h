#pragma once
// Ctrl-Break ends the program through the exit handler, except while a
// range of the chip is being erased, programmed or verified: stopping half
// way would leave the board unbootable, so the break is held until that
// write has finished and honoured then. A break that waited for the work is
// told before the run ends: what it was, when it came and what it waited
// for, so a run that ends with the break's exit code after a verified flash
// says why.
#include <functional>
#include <string>
#include <string_view>

namespace romsmith::shell {

class BreakControl {
public:
    explicit BreakControl(std::function<void()> end_program) : end_program_(std::move(end_program)) {}

    // What brought the break ("Ctrl-Break (SIGINT)", "input ended", "the
    // key script ended"), asked when one is told; none: "Ctrl-Break".
    void SetCause(std::function<std::string()> cause) { cause_ = std::move(cause); }
    // Where a held break's line goes before the run ends.
    void SetReport(std::function<void(std::string_view)> report) { report_ = std::move(report); }
    std::string Cause() const { return cause_ ? cause_() : std::string(kCtrlBreak); }

    // A break has been seen: ends the program now, or remembers it with the
    // place the held work had reached.
    void Break() {
        if (held_ > 0) {
            if (!pending_) arrived_ = place_ ? place_() : std::string();
            pending_ = true;
            return;
        }
        // Keys that ran out end the run as a Ctrl-Break would, which the
        // transcript and the log would otherwise not tell from one.
        const std::string cause = Cause();
        if (!cause.starts_with(kCtrlBreak) && report_) report_("No key: " + cause + "; the run ends as at Ctrl-Break");
        end_program_();
    }
    bool Held() const { return held_ > 0; }
    bool Pending() const { return pending_; }

    // Holds breaks for its lifetime; the last guard to go honours a pending
    // one. place says what the held work is doing now ("while programming
    // chip offset 00012000"), empty when it waits for the user, whose
    // question says the break itself; HeldUntil what the work has reached
    // when the guard goes.
    class Guard {
    public:
        Guard(BreakControl& control, std::function<std::string()> place) : control_(control) {
            if (control_.held_++ == 0) control_.place_ = std::move(place);
        }
        ~Guard() { Release(); }
        void HeldUntil(std::string what) { held_until_ = std::move(what); }
        void Release() {
            if (released_) return;
            released_ = true;
            if (--control_.held_ > 0) return;
            control_.place_ = nullptr;
            if (!control_.pending_) return;
            control_.pending_ = false;
            if (!control_.arrived_.empty() && control_.report_)
                control_.report_(control_.BreakName() + " arrived " + control_.arrived_ + "; held until " +
                                 held_until_);
            control_.end_program_();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        BreakControl& control_;
        std::string held_until_ = "the write ended";
        bool released_ = false;
    };

private:
    static constexpr std::string_view kCtrlBreak = "Ctrl-Break";
    // The break as the program takes it: keys that ran out are one too.
    std::string BreakName() const {
        const std::string cause = Cause();
        return cause.starts_with(kCtrlBreak) ? cause : std::string(kCtrlBreak) + " (" + cause + ")";
    }

    std::function<void()> end_program_;
    std::function<std::string()> cause_;
    std::function<void(std::string_view)> report_;
    std::function<std::string()> place_;
    std::string arrived_;
    int held_ = 0;
    bool pending_ = false;
};

}  // namespace romsmith::shell
