#pragma once
// The file selector: a scrolling list of the current directory, directories
// first, with a drive bar; Enter walks into directories and back out, and
// chooses a file.
//
// The list shows a DOS name (a base of up to 8 characters, an extension of
// up to 3) in the DOS 8.3 form, directories upper case and files lower
// case. The host's file system keeps long names too, for which that form
// would cut away what tells them apart ("asus-p2b-rev1006.bin" and
// "...1008.bin" both "asus-p2~.bin"): such a name is shown as it is when it
// fits its column, else as its start, "~" and its end, chosen so that no two
// names of the folder look the same. Every entry keeps its name as it is on
// disk, and entering a directory or choosing a file uses that name:
// "BIOS.BIN" is listed as "bios    .bin" and chosen as "BIOS.BIN". The 8.3
// form orders the list in every case.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"
#include "ui/console_kit.h"

namespace romsmith {

// The 12-byte unit of the list: the kind, the base name and the extension,
// padded with 00h, compared as bytes, so directories sort before files and
// names by their padded 8 + 3 form.
struct DirectoryEntry {
    static constexpr uint8_t kDirectory = 0x01;  // also ".."
    static constexpr uint8_t kFile = 0xFF;
    static constexpr size_t kBaseLength = 8;
    static constexpr size_t kExtensionLength = 3;

    std::array<uint8_t, 12> Bytes{};

    // The entry of a name found in a directory search.
    static DirectoryEntry For(std::string_view name, bool is_directory);

    bool IsDirectory() const { return Bytes[0] == kDirectory; }
    // The 8 base characters (padding as blanks), then "." and the 3
    // extension characters when there is an extension.
    std::string DisplayText() const;

    auto operator<=>(const DirectoryEntry&) const = default;
};

struct ListedEntry {
    DirectoryEntry Entry;
    std::string Name;   // as it is on disk
    std::string Shown;  // as the list shows it, in code page 437 (ScanDirectory)

    // By the entry's bytes; names that share an 8.3 form by the name on disk,
    // so the order never depends on the order of the search.
    bool operator<(const ListedEntry& other) const;
};

struct [[nodiscard]] DirectoryScan {
    std::vector<ListedEntry> Entries;  // sorted
    bool Readable = true;              // false: the directory could not be searched
};

namespace file_selector {
// The list buffer: 65 520 bytes of 12-byte entries, one slot unused.
constexpr size_t kListBufferBytes = 65520;
constexpr size_t kMaxEntries = kListBufferBytes / 12 - 1;  // 5 459
// The list area: columns 2 to 17 of rows 9 to 22, 14 lines of 14 cells,
// each a blank and up to 13 cells of a name.
constexpr int kFirstColumn = 2, kLastColumn = 17, kFirstRow = 9, kLastRow = 22;
constexpr int kLines = 14;
constexpr size_t kLineWidth = 14;
constexpr size_t kNameWidth = kLineWidth - 1;
// The drive bar.
constexpr int kDriveBarColumn = 25, kDriveBarRow = 22;
}  // namespace file_selector

// Every name of the current directory but "." (".." is kept), the first
// max_entries found, sorted, each with the form the list shows.
DirectoryScan ScanDirectory(FileLayer& files, size_t max_entries = file_selector::kMaxEntries);

// Whether DOS could hold the name (code page 437) as it is, short of its
// letters' case: a base of 1 to 8 characters, at most one dot and an
// extension of up to 3, no blank, control code or character DOS reserves.
bool IsDosName(std::string_view name);

// Sets each entry's Shown from the name it holds there (code page 437):
// its 8.3 form when it is a DOS name, else the name itself when it fits
// kNameWidth, else a cut of it; no two alike. A form that two entries would
// share goes to neither: a DOS form shared (BIOS.BIN and bios.bin) gives
// way to the names, a name shared (control codes shown alike) to a cut.
void ChooseShownForms(std::vector<ListedEntry>& entries);

// The comb sort of the list: ".." stays first when it leads the list.
void SortEntries(std::vector<ListedEntry>& entries);

// Whether a drive letter (A to Z) names a drive, as the disk BIOS (A and B)
// and DOS (C to Z) report it.
bool DriveValid(Machine& machine, char letter);

// Where a drive's root directory lies on the host. Linux has one file tree
// and no drive letters: it stands as drive C, the drive a DOS program is
// started from and finds its files on. Other letters have no files behind
// them; changing to them fails as on a drive without a disk.
std::optional<std::string> DriveRootPath(char letter);

// Runs the selector on the current directory. The chosen file's name on disk
// (without path: the current directory is left where the user went), or the
// empty text when cancelled.
std::string SelectFile(ConsoleKit& kit);

}  // namespace romsmith
