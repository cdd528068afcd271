/*
 * Turns the text screen into UTF-8 lines and writes them to files and streams. The dump, the trace
 * entry and the plain text are all joined from single rendered rows and differ in how many rows
 * they take and what follows them. The dump and the trace open their files through OpenOutput and
 * report a failure as a Result with the path and the errno text. A dump opens, writes and closes
 * in one call, while a trace holds its stream from Open to Close.
 */
#include "host/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

namespace romsmith::host {
namespace {

bool RowIsBlank(const TextScreen& screen, int row) { return ScreenRowText(screen, row).empty(); }

// error_number is passed by value, so building the strings here cannot change it before strerror
// reads it.
std::string Failure(const char* what, const std::string& path, int error_number) {
    return std::string(what) + " " + path + ": " + std::strerror(error_number);
}

}  // namespace

// On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase empties the
// string. RowIsBlank relies on this.
std::string ScreenRowText(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
        AppendUtf8(text, screen.Cell({.row = row, .column = column}).character);
    }
    // 00h and 20h both give a space; the no-break space of FFh is kept, as a
    // character that only looks blank.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ScreenDumpText(const TextScreen& screen) {
    std::string text;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
        text += ScreenRowText(screen, row);
        text += '\n';
    }
    return text;
}

std::string ScreenTraceEntry(const TextScreen& screen) { return ScreenDumpText(screen) + std::string(80, '=') + "\n"; }

// A file the host writes: on a real machine, run as root, never through a
// symbolic link and readable by its owner only when made. Opened without
// waiting, so a FIFO that nobody reads fails (ENXIO) instead of holding the
// run; the writes then wait as any file's do.
std::FILE* OpenOutput(const std::string& path, bool append, OutputPolicy policy) {
    const bool real = policy == OutputPolicy::RealMachine;
    const int descriptor = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC) | (real ? O_NOFOLLOW : 0),
        real ? 0600 : 0666);
    if (descriptor < 0) return nullptr;
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // fdopen's "w" does not truncate; O_TRUNC has done that already. Once this succeeds the stream
    // owns the descriptor, and fclose closes both.
    std::FILE* file = ::fdopen(descriptor, append ? "a" : "w");
    if (file == nullptr) ::close(descriptor);
    return file;
}

Result<void> WriteScreenDump(const TextScreen& screen, const std::string& path, OutputPolicy policy) {
    std::FILE* file = OpenOutput(path, false, policy);
    if (file == nullptr) return Error(Failure("cannot create screen dump", path, errno));
    const std::string text = ScreenDumpText(screen);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Kept now because fclose may overwrite errno.
    const int write_error = errno;
    // fclose stands first so that the file is closed even after a short write. It also flushes, so
    // a full disk may show up only here.
    if (std::fclose(file) != 0 || !written) {
        return Error(Failure("cannot write screen dump", path, written ? errno : write_error));
    }
    return Result<void>();
}

// With the cursor at row 5, column 1, the count starts at 4; at column 9 it starts at 5. Text on
// row 7 raises either to 7. A blank screen with the cursor at its top left gives 0, for which
// PlainText returns an empty string.
int RowsInUse(const TextScreen& screen) {
    const ScreenPos cursor = screen.Cursor();
    int rows = cursor.column > 1 ? cursor.row : cursor.row - 1;
    for (int row = TextScreen::kRows; row > rows; --row) {
        if (!RowIsBlank(screen, row)) return row;
    }
    return rows;
}

std::string PlainText(const TextScreen& screen, int rows) {
    std::string text;
    for (int row = 1; row <= rows && row <= TextScreen::kRows; ++row) {
        text += ScreenRowText(screen, row);
        text += '\n';
    }
    return text;
}

// The sink borrows the stream, which must stay open for as long as the sink is called.
Transcript::Sink PlainLineWriter(std::FILE* stream) {
    return [stream](std::string_view line) {
        std::string text(line);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stream);
    };
}

// A destructor cannot return the error, so a caller who wants to know of a failed last write calls
// Close first.
ScreenTrace::~ScreenTrace() { (void)Close(); }

Result<void> ScreenTrace::Open(const std::string& path, Start start, OutputPolicy policy) {
    (void)Close();
    file_ = OpenOutput(path, start == Start::Append, policy);
    if (file_ == nullptr) return Error(Failure("cannot open screen trace", path, errno));
    path_ = path;
    return Result<void>();
}

Result<void> ScreenTrace::Append(const TextScreen& screen) {
    if (file_ == nullptr) return Error("screen trace is not open");
    const std::string entry = ScreenTraceEntry(screen);
    if (std::fwrite(entry.data(), 1, entry.size(), file_) != entry.size() || std::fflush(file_) != 0) {
        return Error(Failure("cannot write screen trace", path_, errno));
    }
    return Result<void>();
}

Result<void> ScreenTrace::Close() {
    if (file_ == nullptr) return Result<void>();
    const bool closed = std::fclose(file_) == 0;
    // Cleared before the result is looked at: the stream is gone even when fclose fails, and a
    // second Close then does nothing.
    file_ = nullptr;
    if (!closed) return Error(Failure("cannot write screen trace", path_, errno));
    return Result<void>();
}

}  // namespace romsmith::host
