#pragma once
// What a run did, said in a few plain lines when it ends: the full-screen
// terminal gives back the shell's screen, and the user sees no more of the
// program's own screen than the rows it had drawn. The machine, the outcome
// lines (saved, flashed, verified, archived, CMOS), the warnings of the run
// and what the exit code means.
#include <string>
#include <string_view>
#include <vector>

namespace romsmith::host {

class RunSummary {
public:
    void SetMachine(std::string line) { machine_ = std::move(line); }
    void AddOutcome(std::string_view line) { outcomes_.emplace_back(line); }
    void AddWarning(std::string_view line) { warnings_.emplace_back(line); }
    // The flash journal entry the run wrote last (begun or finished); kept
    // for the machine-readable result, not in the summary's text.
    void SetFlashJournalEntry(std::string path) { flash_journal_entry_ = std::move(path); }
    const std::string& FlashJournalEntry() const { return flash_journal_entry_; }

    // The summary's lines, each ended by a line end, for the exit code the
    // run ends with.
    std::string Text(int exit_code) const;

private:
    std::string machine_;
    std::vector<std::string> outcomes_;
    std::vector<std::string> warnings_;
    std::string flash_journal_entry_;
};

// What an exit code means, in a few words (README's table of exit codes).
std::string_view ExitCodeMeaning(int exit_code);

}  // namespace romsmith::host
