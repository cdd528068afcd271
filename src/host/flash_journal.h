#pragma once
// The flash journal on the host's disk: one small text file per flash,
// beside the archive folder, in a folder of its own. An entry is written
// complete or not at all (a temporary flushed, linked to its name, the
// folder flushed) and marked finished by replacing it the same way. Its
// last line is a CRC-32 of the lines before it, so an entry that something
// else damaged or cut short is told apart and never trusted.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flash_journal.h"
#include "platform/result.h"

namespace romsmith::host {

inline constexpr std::string_view kFlashJournalExtension = ".flash-journal";

// An entry as its file holds it.
struct FlashJournalEntry {
    std::string machine;                  // the emulated machine's folder, or "this real machine"
    FlashRecord record;                   // its entry field left empty
    std::optional<std::string> finished;  // when the chip verified
};

std::string FlashJournalText(const FlashJournalEntry& entry);
// The entry a file's text holds; the error says why it cannot be trusted.
Result<FlashJournalEntry> ParseFlashJournal(std::string_view text);

class FlashJournalFolder final : public FlashJournal {
public:
    // Reads the entries in folder that name machine (a missing folder holds
    // none); now gives the local time of each new entry and finish.
    FlashJournalFolder(std::filesystem::path folder, std::string machine, std::function<std::tm()> now = LocalTimeNow);

    const std::vector<FlashRecord>& Unfinished() const override { return unfinished_; }
    const std::vector<std::string>& Notes() const override { return notes_; }
    Result<FlashRecord> Begin(const FlashRecord& record) override;
    Result<void> Finish(const std::string& entry) override;
    // Told the path of each entry written (the run's outcome record keeps it).
    void OnEntryWritten(std::function<void(const std::string&)> written) { written_ = std::move(written); }

    static std::tm LocalTimeNow();

private:
    std::filesystem::path folder_;
    std::string machine_;
    std::function<std::tm()> now_;
    std::function<void(const std::string&)> written_;
    std::vector<FlashRecord> unfinished_;
    std::vector<std::string> notes_;
};

}  // namespace romsmith::host
