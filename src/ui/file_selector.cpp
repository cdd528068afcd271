/*
 * Lets the user pick a file from a scrolling directory list and returns its name on disk, or an
 * empty string after Escape. A scan reads the current directory, sorts it and gives every entry a
 * distinct text to show; the selector then draws a window of that list and changes it key by key.
 * Entering a directory or changing drive replaces the list only once the new place has been read,
 * and otherwise goes back. The file layer's directory and the DOS current drive are separate
 * states, kept in step when a drive change succeeds.
 */
#include "ui/file_selector.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/file_layer.h"

namespace romsmith {
namespace {

constexpr uint8_t kBlue = 1;  // the background of the highlighted line

char DosCase(char character, bool upper) {
    // The name comes in code page 437 (the file layer turns what is on disk
    // into it); a control code is shown as "?". The entry keeps the real
    // name. Only ASCII letters change case, as DOS's own tables did.
    if (uint8_t(character) < 0x20 || uint8_t(character) == 0x7F) return '?';
    if (upper && character >= 'a' && character <= 'z') return char(character - 'a' + 'A');
    if (!upper && character >= 'A' && character <= 'Z') return char(character - 'A' + 'a');
    return character;
}

// The name with each control code as "?", as the 8.3 form shows it.
std::string Printable(std::string_view name) {
    std::string text(name);
    for (char& character : text) {
        if (uint8_t(character) < 0x20 || uint8_t(character) == 0x7F) character = '?';
    }
    return text;
}

// The first form of a name (or of one whose whole form is taken) that no
// entry shows yet: its start, "~" and its end, the end 6 characters first
// (an extension and what comes before it, where names of one kind differ
// most: a version, a number), then more or fewer; last its start and end
// around "~" and a number, which some number keeps apart from every other.
std::string FreeCutForm(const std::string& text, std::set<std::string>& taken) {
    constexpr size_t kWidth = file_selector::kNameWidth;
    if (text.size() > kWidth) {
        // Each form is exactly kWidth characters: kWidth - 1 - tail from the start, the mark, and
        // tail from the end. The width must be at least 12, or the subtraction wraps for a tail of
        // 11.
        for (size_t tail : {6u, 5u, 7u, 4u, 8u, 3u, 9u, 2u, 10u, 1u, 11u}) {
            std::string form = text.substr(0, kWidth - 1 - tail) + "~" + text.substr(text.size() - tail);
            if (taken.insert(form).second) return form;
        }
    }
    // Half the length at most goes to the tail, so short names keep a head too: "ab" gives tail 1
    // and head 1, hence "a~1b". As the number gains digits the head shrinks, which holds the form
    // within the width.
    const size_t tail = std::min<size_t>(4, text.size() / 2);
    for (unsigned number = 1;; ++number) {
        const std::string mark = "~" + std::to_string(number);
        const size_t head = std::min(text.size() - tail, kWidth - mark.size() - tail);
        std::string form = text.substr(0, head) + mark + text.substr(text.size() - tail);
        if (taken.insert(form).second) return form;
    }
}

// Copies a name part into its padded field, cut with "~" when it is longer.
void PutField(std::array<uint8_t, 12>& bytes, size_t at, size_t width, std::string_view part, bool upper) {
    // In a field of 8, "longname1" keeps 7 characters and becomes "longnam~". A shorter part
    // leaves the rest of its field untouched, and FieldText shows zero bytes there as spaces.
    const bool cut = part.size() > width;
    const size_t shown = cut ? width - 1 : part.size();
    for (size_t i = 0; i < shown; ++i) bytes[at + i] = uint8_t(DosCase(part[i], upper));
    if (cut) bytes[at + width - 1] = '~';
}

std::string FieldText(const std::array<uint8_t, 12>& bytes, size_t at, size_t width) {
    std::string text;
    for (size_t i = 0; i < width; ++i) text.push_back(bytes[at + i] == 0 ? ' ' : char(bytes[at + i]));
    return text;
}

CpuRegs DosCall(Machine& machine, uint16_t ax, uint8_t dl = 0) {
    CpuRegs regs;
    regs.set_ax(ax);
    regs.set_dx(dl);
    return machine.Interrupt(0x21, regs);
}

uint8_t CurrentDosDrive(Machine& machine) { return DosCall(machine, 0x1900).al(); }

void SelectDosDrive(Machine& machine, uint8_t drive) { (void)DosCall(machine, 0x0E00, drive); }

// DOS's file-name parser on "X:\": false when it calls the drive invalid.
// The text and the FCB it fills lie in a block of conventional memory taken
// for the call; without one the check is left out, as the drive has already
// proved itself by becoming current.
bool ParserAcceptsDrive(Machine& machine, char letter) {
    // Four paragraphs are 64 bytes; the FCB at 16 ends at 53, so both pieces fit.
    constexpr uint16_t kParagraphs = 4;  // the text at 0, the 37-byte FCB at 16
    CpuRegs allocate;
    allocate.set_ax(0x4800);
    allocate.set_bx(kParagraphs);
    const CpuRegs block = machine.Interrupt(0x21, allocate);
    if (block.carry) return true;
    const uint16_t segment = block.ax();
    const char text[] = {letter, ':', '\\', '\0'};
    for (size_t i = 0; i < sizeof text; ++i) machine.Write8(RealModeAddress(segment, uint16_t(i)), uint8_t(text[i]));

    CpuRegs parse;
    parse.set_ax(0x2900);
    parse.ds = segment;
    parse.esi = 0;
    parse.es = segment;
    parse.edi = 16;
    // The answer is kept in a variable so that the block is released whether the drive was
    // accepted or not.
    const bool valid = machine.Interrupt(0x21, parse).al() != 0xFF;

    CpuRegs release;
    release.set_ax(0x4900);
    release.es = segment;
    (void)machine.Interrupt(0x21, release);
    return valid;
}

// Holds the list and the window on it for one selection. The screen shows entries from top_
// onwards, and the drawing routines read selected_ and top_, so both must be set before a redraw.
class FileSelector {
public:
    explicit FileSelector(ConsoleKit& kit) : kit_(kit), console_(kit.Screen()), files_(kit.Files()) {}
    std::string Run();

private:
    int Total() const { return int(entries_.size()); }
    // Indexes count from 1, so a caller must rule out an empty list first: selected_ stays 1 even
    // then.
    const ListedEntry& At(int index) const { return entries_[size_t(index - 1)]; }

    void TakeListing(std::vector<ListedEntry> entries);
    void ClearListArea();
    void DrawLine(int index);
    void DrawList();
    void Move(uint8_t scan);
    void AdjustTop();
    void KeepInRange();
    void EnterDirectory(const ListedEntry& entry);
    void DriveBar();
    void DrawDriveBar(const std::string& letters, size_t highlight);
    void ChangeDrive(char letter);

    ConsoleKit& kit_;
    Console& console_;
    FileLayer& files_;
    std::vector<ListedEntry> entries_;
    int selected_ = 1;
    int top_ = 1;
    // (selected, top) of each parent directory entered from here.
    std::vector<std::pair<uint16_t, uint16_t>> position_stack_;
};

// Only replaces the data. The caller may put a remembered position over the reset one and has to
// call DrawList afterwards.
void FileSelector::TakeListing(std::vector<ListedEntry> entries) {
    entries_ = std::move(entries);
    selected_ = 1;
    top_ = 1;
}

void FileSelector::ClearListArea() {
    using namespace file_selector;
    console_.SetTextBackground(colour::kBlack);
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        console_.MoveTo({.row = row, .column = kFirstColumn});
        console_.Write(std::string(size_t(kLastColumn - kFirstColumn + 1), ' '));
    }
}

void FileSelector::DrawLine(int index) {
    using namespace file_selector;
    std::string line = " " + At(index).Shown;
    // Pads or cuts to the full line width, so the highlight covers the whole line and nothing of
    // the previous text remains.
    line.resize(kLineWidth, ' ');
    // The index must lie inside the window: with top_ 5, entry 7 lands on the third row.
    console_.MoveTo({.row = kFirstRow + index - top_, .column = kFirstColumn});
    console_.SetTextBackground(index == selected_ ? kBlue : colour::kBlack);
    console_.Write(line);
    console_.SetTextBackground(colour::kBlack);
}

void FileSelector::DrawList() {
    // Clearing first removes the lines that a shorter list would not overwrite.
    ClearListArea();
    const int last = std::min(top_ + file_selector::kLines - 1, Total());
    for (int index = top_; index <= last; ++index) DrawLine(index);
}

// Keeps a remembered position on the list: the directory may have changed
// since it was left.
void FileSelector::KeepInRange() {
    constexpr int kSpan = file_selector::kLines - 1;
    // selected_ has to be corrected before top_, whose limits are built from it; in that order the
    // lower limit cannot pass the upper one. If 20 and 10 were remembered and 12 entries are left,
    // selected_ becomes 12 and top_ becomes 1.
    selected_ = std::clamp(selected_, 1, std::max(1, Total()));
    top_ = std::clamp(top_, std::max(1, selected_ - kSpan), std::min(selected_, std::max(1, Total() - kSpan)));
}

void FileSelector::AdjustTop() {
    constexpr int kSpan = file_selector::kLines - 1;  // Top to Top + 13 are on screen
    // A step of one line scrolls by one: with top_ 1 and selected_ 15, top_ becomes 2 and entry 15
    // stands on the last row.
    if (top_ + kSpan < selected_) ++top_;
    if (top_ + kSpan < selected_) {
        while (top_ + kSpan < selected_) top_ += kSpan;
        --top_;
    }
    if (selected_ < top_) --top_;
    if (selected_ < top_) {
        if (top_ <= kSpan) {
            top_ = 1;
        } else {
            while (selected_ < top_) top_ = top_ <= kSpan ? 0 : top_ - kSpan;
            ++top_;
        }
    }
    // Keeps the last page full: with 20 entries, a top_ of 14 goes back to 7, showing 7 to 20. A
    // list shorter than the window gives a value below 1, which the next line raises to 1.
    if (Total() - top_ < kSpan) top_ = Total() - kSpan;
    top_ = std::max(top_, 1);
}

void FileSelector::Move(uint8_t scan) {
    constexpr int kPage = file_selector::kLines - 1;
    // With no entries the Down and End cases would set selected_ to 0, which is not a valid index.
    if (Total() == 0) return;
    const int previous = selected_;
    switch (scan) {
        case key::kUp: selected_ = std::max(selected_ - 1, 1); break;
        case key::kDown: selected_ = std::min(selected_ + 1, Total()); break;
        case key::kPageUp: selected_ = std::max(selected_ - kPage, 1); break;
        case key::kPageDown: selected_ = std::min(selected_ + kPage, Total()); break;
        case key::kHome: selected_ = 1; break;
        case key::kEnd: selected_ = Total(); break;
        default: return;
    }
    if (selected_ == previous) return;
    // While the new line is in view, only two lines need drawing. selected_ has already changed,
    // so DrawLine takes the highlight off the previous one by itself.
    if (top_ <= selected_ && selected_ <= top_ + kPage) {
        DrawLine(previous);
        DrawLine(selected_);
        return;
    }
    AdjustTop();
    DrawList();
}

void FileSelector::EnterDirectory(const ListedEntry& entry) {
    // A directory that cannot be entered or searched leaves the current
    // directory and the list as they are.
    const CurrentDirectoryResult here = files_.CurrentDirectory();
    const std::string name = entry.Name;
    if (files_.ChangeDirectory(name) != kDosOk) return;
    DirectoryScan scan = ScanDirectory(files_);
    if (!scan.Readable) {
        // The change of directory worked but the listing did not, so the file layer is sent back
        // to where the list on screen was read.
        if (here.error == kDosOk) (void)files_.ChangeDirectory(here.path);
        return;
    }
    if (name == "..") {
        TakeListing(std::move(scan.Entries));
        // The stack is empty when the user climbs above the directory the selector started in; the
        // selection then stays on the first entry.
        if (!position_stack_.empty()) {
            selected_ = position_stack_.back().first;
            top_ = position_stack_.back().second;
            position_stack_.pop_back();
            // Needs the new listing in place, because the limits come from its length.
            KeepInRange();
        }
    } else {
        position_stack_.emplace_back(uint16_t(selected_), uint16_t(top_));
        TakeListing(std::move(scan.Entries));
    }
    DrawList();
}

void FileSelector::DrawDriveBar(const std::string& letters, size_t highlight) {
    console_.MoveTo({.row = file_selector::kDriveBarRow, .column = file_selector::kDriveBarColumn});
    for (size_t i = 0; i < letters.size(); ++i) {
        console_.SetTextBackground(i == highlight ? colour::kGreen : colour::kBlack);
        console_.Write(std::string{' ', letters[i], ' '});
    }
    console_.SetTextBackground(colour::kBlack);
}

// Expects an upper-case letter, as the drive number is its distance from 'A'. A letter without a
// root path, an unreachable root and an unreadable one all leave the list and the remembered
// positions alone.
void FileSelector::ChangeDrive(char letter) {
    const CurrentDirectoryResult here = files_.CurrentDirectory();
    const std::optional<std::string> root = DriveRootPath(letter);
    if (!root || files_.ChangeDirectory(*root) != kDosOk) {
        if (here.error == kDosOk) (void)files_.ChangeDirectory(here.path);
        return;
    }
    DirectoryScan scan = ScanDirectory(files_);
    if (!scan.Readable) {
        if (here.error == kDosOk) (void)files_.ChangeDirectory(here.path);
        return;
    }
    // Done only after the root has been read, so a failed change leaves the DOS drive as it was.
    SelectDosDrive(kit_.machine(), uint8_t(letter - 'A'));
    // The remembered positions belong to the directories of the old drive.
    position_stack_.clear();
    TakeListing(std::move(scan.Entries));
    DrawList();
}

void FileSelector::DriveBar() {
    Keyboard& keyboard = kit_.Keys();
    std::string letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (DriveValid(kit_.machine(), letter)) letters.push_back(letter);
    }
    size_t highlight = letters.find(char('A' + CurrentDosDrive(kit_.machine())));
    // The current drive may be absent from the valid ones, and the list may even be empty; Enter
    // checks for that before it indexes.
    if (highlight == std::string::npos) highlight = 0;
    DrawDriveBar(letters, highlight);

    for (bool done = false; !done;) {
        const uint8_t character = keyboard.ReadKey();
        if (character == key::kEscape) {
            done = true;
        } else if (character == key::kEnter || character == key::kTab) {
            if (!letters.empty()) ChangeDrive(letters[highlight]);
            done = true;
        } else if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
            // A typed letter need not be on the bar; ChangeDrive decides whether it can be used.
            // 'b' becomes 'B' here.
            ChangeDrive(char(character >= 'a' ? character - 'a' + 'A' : character));
            done = true;
        } else if (character == key::kExtended) {
            const uint8_t scan = keyboard.ReadKey();
            if (scan == key::kLeft && highlight > 0) --highlight;
            if (scan == key::kRight && highlight + 1 < letters.size()) ++highlight;
            DrawDriveBar(letters, highlight);
        }
    }
    console_.SetTextBackground(colour::kBlack);
    console_.MoveTo({.row = file_selector::kDriveBarRow, .column = file_selector::kDriveBarColumn});
    console_.ClearToEndOfLine();
}

std::string FileSelector::Run() {
    Keyboard& keyboard = kit_.Keys();
    TextScreen& screen = console_.Screen();
    // Cursor and attribute are saved before anything is drawn and put back after the loop,
    // whichever key ended it.
    const ScreenPos cursor = screen.Cursor();
    const uint8_t attribute = screen.Attribute();
    kit_.HideCursor();
    // Readable is not looked at here: a directory that cannot be read starts as an empty list, in
    // which Tab and Escape still work.
    DirectoryScan scan = ScanDirectory(files_);
    TakeListing(std::move(scan.Entries));
    DrawList();

    std::string chosen;
    for (bool done = false; !done;) {
        console_.Transcribe().Screen(screen);
        const uint8_t character = keyboard.ReadKey();
        switch (character) {
            case key::kEscape:
                ClearListArea();
                done = true;
                break;
            case key::kEnter:
                if (Total() == 0) break;
                if (At(selected_).Entry.IsDirectory()) {
                    EnterDirectory(At(selected_));
                    break;
                }
                // Returns the name on disk, since the shown text may have been cut or had
                // characters replaced.
                chosen = At(selected_).Name;
                ClearListArea();
                done = true;
                break;
            case key::kTab: DriveBar(); break;
            case key::kExtended: Move(keyboard.ReadKey()); break;
            default: break;
        }
    }

    screen.SetAttribute(attribute);
    screen.MoveTo(cursor);
    kit_.ShowCursor();
    keyboard.FlushKeyboardBuffer();
    return chosen;
}

}  // namespace

// Packs a name into fixed fields: the kind in byte 0, then the base, then the extension,
// directories in upper case and files in lower case. The split is at the first dot, so
// "archive.tar.gz" has the extension "tar.gz", which is then cut to its field.
DirectoryEntry DirectoryEntry::For(std::string_view name, bool is_directory) {
    DirectoryEntry entry;
    entry.Bytes[0] = is_directory ? kDirectory : kFile;
    // Split at its first dot, ".." would have an empty base, so it is stored directly.
    if (name == "..") {
        entry.Bytes[1] = entry.Bytes[2] = '.';
        return entry;
    }
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    PutField(entry.Bytes, 1, kBaseLength, base, is_directory);
    PutField(entry.Bytes, 1 + kBaseLength, kExtensionLength, extension, is_directory);
    return entry;
}

std::string DirectoryEntry::DisplayText() const {
    std::string text = FieldText(Bytes, 1, kBaseLength);
    // The base keeps its padding, which lines up the extensions: "readme.txt" shows as "readme
    // .txt". Without an extension there is no dot.
    if (Bytes[1 + kBaseLength] != 0) text += "." + FieldText(Bytes, 1 + kBaseLength, kExtensionLength);
    return text;
}

bool ListedEntry::operator<(const ListedEntry& other) const {
    // Names cut to the same fields, such as "longname1" and "longname2", compare equal as entries;
    // the full name then settles their order.
    if (Entry != other.Entry) return Entry < other.Entry;
    return Name < other.Name;
}

void SortEntries(std::vector<ListedEntry>& entries) {
    // A leading ".." is kept out of the sort and stays at the top of the list.
    const size_t first = !entries.empty() && entries.front().Name == ".." ? 1 : 0;
    const size_t total = entries.size();
    size_t gap = total;
    bool swapped = true;
    // This is a comb sort: for 10 entries the gap runs 8, 6, 4, 3, 2, 1, and passes at gap 1
    // repeat until one makes no swap. Equal entries are not swapped, or the loop would not end.
    while (gap > 1 || swapped) {
        gap = std::max<size_t>(gap * 4 / 5, 1);
        swapped = false;
        for (size_t i = first + gap; i < total; ++i) {
            if (entries[i] < entries[i - gap]) {
                std::swap(entries[i], entries[i - gap]);
                swapped = true;
            }
        }
    }
}

DirectoryScan ScanDirectory(FileLayer& files, size_t max_entries) {
    DirectoryScan scan;
    DirectoryListing listing = files.ListDirectory(".");
    if (listing.error != kDosOk) {
        scan.Readable = false;
        return scan;
    }
    for (DirectoryItem& item : listing.items) {
        // The limit applies before sorting, so what is dropped depends on the order of the
        // listing, not on the alphabet.
        if (scan.Entries.size() >= max_entries) break;
        if (item.name == ".") continue;
        // Copied before item.name is moved into the entry below.
        std::string shown = item.shown.empty() ? item.name : item.shown;
        const DirectoryEntry entry = DirectoryEntry::For(shown, item.is_directory);
        scan.Entries.push_back({entry, std::move(item.name), std::move(shown)});
    }
    // Sorting comes first because ChooseShownForms works in list order: when two entries want the
    // same form, the earlier one gets it.
    SortEntries(scan.Entries);
    ChooseShownForms(scan.Entries);
    return scan;
}

bool IsDosName(std::string_view name) {
    constexpr std::string_view kReserved = " \"*+,/:;<=>?[\\]|";
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // A second dot fails through the extension, which is why the dot is missing from kReserved. A
    // name with an empty base, such as ".cfg", fails as well.
    if (base.empty() || base.size() > DirectoryEntry::kBaseLength ||
        extension.size() > DirectoryEntry::kExtensionLength || extension.find('.') != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [&](char character) {
        return uint8_t(character) < 0x20 || uint8_t(character) == 0x7F ||
               kReserved.find(character) != std::string_view::npos;
    });
}

void ChooseShownForms(std::vector<ListedEntry>& entries) {
    // Counts how many names share a padded form. The files "README" and "readme" both give
    // "readme", so neither uses it and each is shown as spelled if it fits.
    std::map<std::string, int> dos_forms;
    for (const ListedEntry& listed : entries) {
        if (IsDosName(listed.Shown)) ++dos_forms[listed.Entry.DisplayText()];
    }
    // The whole forms first, so no cut takes the place of one.
    std::set<std::string> taken;
    std::vector<ListedEntry*> to_cut;
    for (ListedEntry& listed : entries) {
        std::string whole;
        if (listed.Name == "..")
            whole = "..";
        else if (IsDosName(listed.Shown) && dos_forms[listed.Entry.DisplayText()] == 1)
            whole = listed.Entry.DisplayText();
        else if (listed.Shown.size() <= file_selector::kNameWidth)
            whole = Printable(listed.Shown);
        // The insertion fails when an earlier entry has the same text, for instance two names that
        // differ only in control codes; the later one then gets a cut form.
        if (!whole.empty() && taken.insert(whole).second) {
            listed.Shown = std::move(whole);
        } else {
            // The pointers stay valid because the vector is not resized before they are used.
            to_cut.push_back(&listed);
        }
    }
    for (ListedEntry* listed : to_cut) listed->Shown = FreeCutForm(Printable(listed->Shown), taken);
}

bool DriveValid(Machine& machine, char letter) {
    if (letter < 'A' || letter > 'Z') return false;
    const uint8_t drive = uint8_t(letter - 'A');
    // A and B are checked through the BIOS disk type call, where AH 0 means no drive, without
    // making them current.
    if (drive < 2) {
        CpuRegs regs;
        regs.set_ax(0x1500);
        regs.set_dx(drive);
        const CpuRegs type = machine.Interrupt(0x13, regs);
        return !type.carry && type.ah() != 0;
    }
    const uint8_t remembered = CurrentDosDrive(machine);
    SelectDosDrive(machine, drive);
    const bool became_current = CurrentDosDrive(machine) == drive;
    // The old drive is selected again before either result is returned, so the check leaves the
    // current drive unchanged.
    SelectDosDrive(machine, remembered);
    return became_current && ParserAcceptsDrive(machine, letter);
}

// Only C has a path in the file layer, its root "/"; for other letters the empty result makes
// ChangeDrive keep the present list.
std::optional<std::string> DriveRootPath(char letter) {
    if (letter == 'C' || letter == 'c') return std::string("/");
    return std::nullopt;
}

// Each call builds a new selector, so remembered positions do not carry over to the next
// selection.
std::string SelectFile(ConsoleKit& kit) { return FileSelector(kit).Run(); }

}  // namespace romsmith
