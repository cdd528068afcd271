#pragma once
// What a run did, said in a few plain lines when it ends: the full-screen
// terminal gives back the shell's screen, and the user sees no more of the
// program's own screen than the rows it had drawn. The machine, the outcome
// lines (saved, flashed, verified, archived, CMOS), the warnings of the run
// and what the exit code means. The same facts, with what the program found
// of the chip and the board, make the run's machine-readable result
// (host/run_result.h).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_facts.h"

namespace romsmith::host {

// One outcome line, and the verification it reports where it reports one.
struct RunOutcome {
    std::string line;
    std::optional<VerifyDetail> verify;
};

class RunSummary {
public:
    RunSummary() : started_(std::chrono::system_clock::now()) {}

    void SetMachine(std::string line) { machine_ = std::move(line); }
    void AddOutcome(std::string_view line) { outcomes_.push_back({std::string(line), std::nullopt}); }
    // The detail of the verification the last outcome line reports.
    void AttachVerify(const VerifyDetail& detail) {
        if (!outcomes_.empty()) outcomes_.back().verify = detail;
    }
    void AddWarning(std::string_view line) { warnings_.emplace_back(line); }
    // The flash journal entry the run wrote last (begun or finished); kept
    // for the machine-readable result, not in the summary's text.
    void SetFlashJournalEntry(std::string path) { flash_journal_entry_ = std::move(path); }
    const std::string& FlashJournalEntry() const { return flash_journal_entry_; }
    // Where the program's facts are read when the run ends; until the
    // program has a chip and a board to tell of, there are none.
    void SetFactsSource(std::function<RunFacts()> source) { facts_source_ = std::move(source); }
    void SetArchive(std::string path) { archive_ = std::move(path); }

    // The summary's lines, each ended by a line end, for the exit code the
    // run ends with.
    std::string Text(int exit_code) const;

    const std::vector<RunOutcome>& Outcomes() const { return outcomes_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }
    RunFacts Facts() const { return facts_source_ ? facts_source_() : RunFacts{}; }
    const std::optional<std::string>& Archive() const { return archive_; }
    std::chrono::system_clock::time_point Started() const { return started_; }

private:
    std::string machine_;
    std::vector<RunOutcome> outcomes_;
    std::vector<std::string> warnings_;
    std::string flash_journal_entry_;
    std::function<RunFacts()> facts_source_;
    std::optional<std::string> archive_;
    std::chrono::system_clock::time_point started_;
};

// What an exit code means, in a few words (README's table of exit codes).
std::string_view ExitCodeMeaning(int exit_code);

}  // namespace romsmith::host
