/*
 * Turns a numeric file error into the one-line message for the user, through a fixed table in
 * which some codes share a text.
 */
#include "shell/io_error_text.h"

namespace romsmith::shell {
namespace {

// Returns string literals, so the pointer stays valid for the whole run. The table has no entry
// for 0, so it falls to the default text like any unlisted code.
const char* IoErrorText(int code) {
    switch (code) {
        case 2:
        case 18: return "File not found.";
        case 3: return "Path not found.";
        case 4: return "Too many open files.";
        case 5: return "Access denied.";
        case 6: return "Invalid file handle.";
        case 15: return "Drive error.";
        case 19:
        case 150: return "Disk is write protected.";
        case 20: return "Unknown drive.";
        case 21:
        case 152: return "Drive is not ready.";
        case 23: return "CRC Error.";
        case 25: return "Seek error.";
        case 26: return "Unknown media type.";
        case 27: return "Sector not found.";
        case 100: return "Disk read error.";
        case 101: return "Disk full.";
        case 103: return "File is not open.";
        case 183: return "File is open in read-only mode.";
        default: return "Unknown Error.";
    }
}

}  // namespace

// Code 18 gives "Error #18: File not found.". An unlisted code keeps its number, as in "Error #7:
// Unknown Error.", where the number is the only clue left.
std::string IoErrorReport(int code) { return "Error #" + std::to_string(code) + ": " + IoErrorText(code); }

}  // namespace romsmith::shell
