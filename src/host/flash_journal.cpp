/*
 * Keeps a journal of flash runs as small text entries in a folder, one file for each run.
 * FlashJournalText and ParseFlashJournal are a pair: they must agree on the keys, their order and
 * the digit counts, and a CRC-32 line closes the text. Begin stores an entry without a "finished"
 * line, and Finish reads that file again and rewrites it with one. The constructor collects this
 * machine's entries that still lack the line, so a run that was begun and never finished shows up
 * at the next start.
 */
#include "host/flash_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>
#include <system_error>
#include <tuple>

#include "dos_runtime/whole_file.h"
#include "host/backup_archive.h"
#include "platform/crc32.h"

namespace romsmith::host {
namespace {

namespace fs = std::filesystem;

// Compared whole when an entry is read, so a changed heading makes the entries already on disk
// unreadable.
constexpr std::string_view kHeading = "RomSmith flash journal entry";
constexpr std::string_view kCheckKey = "check";
// An entry is a few hundred bytes; anything much larger is not one.
constexpr size_t kLargestEntry = 64 * 1024;

std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Upper case, padded with zeros to digits: 0x1F with 4 gives "001F". A wider value is not cut, but
// 32 bits need at most 8 digits, so the buffer holds them.
std::string Hex(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, unsigned(value));
    return text;
}

// Fixed width with the largest unit first, so comparing two of these texts as strings orders them
// by time; the constructor's sort relies on that.
std::string TimeText(const std::tm& time) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

// A value stays on its line: a line end or a backslash in a file name is
// written as \n or \\.
std::string Escaped(std::string_view value) {
    std::string text;
    for (char c : value) {
        // The backslash must be escaped as well: a name holding a backslash followed by the letter
        // n would otherwise come back with a line end in it.
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

// The inverse of Escaped. A sequence that Escaped never writes is an error, not passed through.
Result<std::string> Unescaped(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // Steps onto the character after the backslash, and must check for the end before that
        // character is looked at below.
        if (++i == value.size()) return Error("a value ends in a lone backslash");
        if (value[i] == 'n')
            text += '\n';
        else if (value[i] == '\\')
            text += '\\';
        else
            return Error("a value holds an unknown escape \\" + std::string(1, value[i]));
    }
    return text;
}

// With digits 0 any length will do, else the length must match exactly: "BFB6" passes for 4,
// "0BFB6" does not. from_chars takes no leading space, plus sign or "0x" and reports overflow; the
// test of end refuses trailing characters such as "12x".
Result<uint32_t> Number(std::string_view key, std::string_view value, int base, size_t digits) {
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, base);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        (digits != 0 && value.size() != digits))
        return Error(std::string(key) + ": '" + std::string(value) + "' is not a number of the entry's form");
    return number;
}

// The entry's lines one by one, each "key: value", in their fixed order.
class LineReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    Result<std::string_view> Line() {
        const size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) return Error("it is cut short: its last line has no line end");
        std::string_view line = text_.substr(position_, end - position_);
        position_ = end + 1;
        ++number_;
        return line;
    }
    // The line is used up even when its key is the wrong one; an optional line has to be tested
    // with Next first.
    Result<std::string> Value(std::string_view key) {
        Result<std::string_view> line = Line();
        if (!line.ok()) return line.error();
        const std::string prefix = std::string(key) + ": ";
        if (line->substr(0, prefix.size()) != prefix)
            return Error("line " + std::to_string(number_) + " is not '" + std::string(key) + ":'");
        return Unescaped(line->substr(prefix.size()));
    }
    // The offset just past the last line read, its line end included.
    size_t Position() const { return position_; }
    bool AtEnd() const { return position_ == text_.size(); }
    // Looks at the coming line without taking it. At the end of the text it compares an empty
    // piece and gives false.
    bool Next(std::string_view key) const { return text_.substr(position_, key.size() + 1) == std::string(key) + ":"; }

private:
    std::string_view text_;
    size_t position_ = 0;
    int number_ = 0;
};

}  // namespace

std::string FlashJournalText(const FlashJournalEntry& entry) {
    const FlashRecord& r = entry.record;
    std::string text = std::string(kHeading) + "\n";
    auto line = [&text](std::string_view key, std::string_view value) {
        text += std::string(key) + ": " + Escaped(value) + "\n";
    };
    line("machine", entry.machine);
    line("started", r.started);
    line("target", r.target);
    line("chip", Hex(r.chip_id, 4));
    line("chip name", r.chip_name);
    line("chip size", std::to_string(r.chip_size));
    line("image", r.image);
    line("image size", std::to_string(r.image_size));
    line("image crc32", Hex(r.image_crc32, 8));
    line("archive", r.archive);
    if (entry.finished) line("finished", *entry.finished);
    // The sum is worked out before anything is appended, so it covers the heading and each line
    // above, line ends included, but not the check line itself.
    text += std::string(kCheckKey) + ": " + Hex(Crc32(BytesOf(text)), 8) + "\n";
    return text;
}

Result<FlashJournalEntry> ParseFlashJournal(std::string_view text) {
    LineReader reader(text);
    Result<std::string_view> heading = reader.Line();
    if (!heading.ok()) return heading.error();
    if (*heading != kHeading) return Error("it does not start as a flash journal entry does");
    FlashJournalEntry entry;
    FlashRecord& r = entry.record;
    // The target is changed only when the line was read and unescaped without error.
    auto take = [&reader](std::string_view key, std::string& into) -> Result<void> {
        Result<std::string> value = reader.Value(key);
        if (!value.ok()) return value.error();
        into = std::move(value).value();
        return {};
    };
    auto take_number = [&](std::string_view key, uint32_t& into, int base, size_t digits) -> Result<void> {
        std::string value;
        TRY(take(key, value));
        Result<uint32_t> number = Number(key, value, base, digits);
        if (!number.ok()) return number.error();
        into = *number;
        return {};
    };
    uint32_t chip = 0;
    TRY(take("machine", entry.machine));
    TRY(take("started", r.started));
    TRY(take("target", r.target));
    TRY(take_number("chip", chip, 16, 4));
    // Exactly four hex digits were accepted, at most FFFF, so the narrowing loses nothing.
    r.chip_id = uint16_t(chip);
    TRY(take("chip name", r.chip_name));
    TRY(take_number("chip size", r.chip_size, 10, 0));
    TRY(take("image", r.image));
    TRY(take_number("image size", r.image_size, 10, 0));
    TRY(take_number("image crc32", r.image_crc32, 16, 8));
    TRY(take("archive", r.archive));
    if (reader.Next("finished")) {
        std::string finished;
        TRY(take("finished", finished));
        entry.finished = finished;
    }
    // Taken before the check line is read: the text up to here is what the writer summed.
    const size_t checked = reader.Position();
    uint32_t check = 0;
    TRY(take_number(kCheckKey, check, 16, 8));
    if (check != Crc32(BytesOf(text.substr(0, checked))))
        return Error("its check does not match its lines: it was changed or damaged");
    // The check does not cover what comes after its own line, so added text is caught here.
    if (!reader.AtEnd()) return Error("more follows its check line");
    return entry;
}

std::tm FlashJournalFolder::LocalTimeNow() {
    std::tm local{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    return local;
}

// The folder is read once, here; Begin and Finish do not update unfinished_. A folder that cannot
// be opened gives an empty list, and an unusable entry becomes a note instead of stopping the
// scan.
FlashJournalFolder::FlashJournalFolder(fs::path folder, std::string machine, std::function<std::tm()> now)
    : folder_(std::move(folder)), machine_(std::move(machine)), now_(std::move(now)) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& file : fs::directory_iterator(folder_, ec)) {
        if (file.path().extension() == kFlashJournalExtension) files.push_back(file.path());
    }
    // The directory gives its files in no set order; sorting keeps the notes in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        Result<std::vector<uint8_t>> bytes = dos_runtime::ReadWholeFile(file, kLargestEntry);
        if (!bytes.ok()) {
            notes_.push_back("Flash journal entry " + file.string() + " ignored: " + bytes.message());
            continue;
        }
        Result<FlashJournalEntry> entry = ParseFlashJournal(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!entry.ok()) {
            notes_.push_back("Flash journal entry " + file.string() + " ignored: " + entry.message());
            continue;
        }
        if (entry->machine != machine_ || entry->finished) continue;
        // The path is not part of the entry's text, so it is filled in from the file found. Finish
        // takes this path.
        entry->record.entry = file.string();
        unfinished_.push_back(std::move(entry->record));
    }
    // Oldest first; within a second by the copy number the name carries
    // ("...BFB6.flash-journal" before "...BFB6-2" before "...BFB6-10").
    std::sort(unfinished_.begin(), unfinished_.end(), [](const FlashRecord& a, const FlashRecord& b) {
        // The length is compared before the name, since by plain text "-10" would sort before
        // "-2".
        return std::tuple(a.started, a.entry.size(), a.entry) < std::tuple(b.started, b.entry.size(), b.entry);
    });
}

// The clock is read once, so the "started" line and the file name carry the same time. Any start
// time in the given record is replaced; the returned copy holds the path to hand to Finish.
Result<FlashRecord> FlashJournalFolder::Begin(const FlashRecord& record) {
    const std::tm now = now_();
    FlashJournalEntry entry{machine_, record, std::nullopt};
    entry.record.started = TimeText(now);
    entry.record.entry.clear();
    const std::string text = FlashJournalText(entry);
    ArchiveName name{now, record.target, record.chip_id, "", std::string(kFlashJournalExtension)};
    Result<fs::path> stored = StoreArchive(folder_, name, BytesOf(text));
    if (!stored.ok()) return stored.error();
    entry.record.entry = stored->string();
    if (written_) written_(entry.record.entry);
    return entry.record;
}

Result<void> FlashJournalFolder::Finish(const std::string& entry_path) {
    Result<std::vector<uint8_t>> bytes = dos_runtime::ReadWholeFile(entry_path, kLargestEntry);
    if (!bytes.ok()) return bytes.error();
    Result<FlashJournalEntry> entry = ParseFlashJournal(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!entry.ok()) return Error(entry_path + ": " + entry.message());
    // Finishing twice succeeds and keeps the first time.
    if (entry->finished) return {};
    entry->finished = TimeText(now_());
    const std::string text = FlashJournalText(*entry);
    // The entry is written anew as a whole, because the added line also changes the check.
    TRY(dos_runtime::WriteFileAtomically(entry_path, BytesOf(text)));
    if (written_) written_(entry_path);
    return {};
}

}  // namespace romsmith::host
