#pragma once
// Text forms of the 80x25 screen: the dump written at exit (--screen-dump),
// the trace appended each time the program waits for a key (--screen-trace),
// and the plain text left on a terminal when the program ends, so that what
// the program drew stays visible as it did on DOS.
//
// Every form maps code page 437 to UTF-8 and removes the blanks at the end of
// each line.
#include <cstdio>
#include <string>

#include "platform/result.h"
#include "ui/text_screen.h"
#include "ui/transcript.h"

namespace romsmith::host {

// One row as UTF-8 without its trailing blanks and without a line end.
std::string ScreenRowText(const TextScreen& screen, int row);

// All 25 rows, each ending in a line feed.
std::string ScreenDumpText(const TextScreen& screen);
// The dump followed by a line of 80 "=", one entry of a screen trace.
std::string ScreenTraceEntry(const TextScreen& screen);

// How the host's output files are opened: as any program's, or, on a real
// machine, never through a symbolic link and made readable by their owner
// only.
enum class OutputPolicy { Emulated, RealMachine };

Result<void> WriteScreenDump(const TextScreen& screen, const std::string& path,
                             OutputPolicy policy = OutputPolicy::Emulated);

// How many rows to print at exit: through the last row with something on it,
// and through the cursor's row when the cursor is past its first column (a
// cursor at column 1 marks where the next output starts, like a prompt after
// the program).
int RowsInUse(const TextScreen& screen);
// Rows 1 to rows, each ending in a line feed.
std::string PlainText(const TextScreen& screen, int rows);

// The plain transcript's lines on a stream (--screen=plain): each UTF-8 line
// (the transcript keeps escape codes out of them) with a line end.
Transcript::Sink PlainLineWriter(std::FILE* stream);

// The --screen-trace file, kept open for the run and flushed after each entry
// so that it is complete however the run ends.
class ScreenTrace {
public:
    enum class Start { Truncate, Append };

    ScreenTrace() = default;
    ScreenTrace(const ScreenTrace&) = delete;
    ScreenTrace& operator=(const ScreenTrace&) = delete;
    ~ScreenTrace();

    Result<void> Open(const std::string& path, Start start, OutputPolicy policy = OutputPolicy::Emulated);
    Result<void> Append(const TextScreen& screen);
    Result<void> Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace romsmith::host
