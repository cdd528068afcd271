#include "shell/shell_context.h"

#include "platform/cp437.h"
#include "shell/io_error_text.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {

void ShellContext::ClearRowFrom(ScreenPos from) {
    Screen().MoveTo(from);
    Screen().ClearToEndOfLine();
}

void ShellContext::ShowStatus(std::string_view text, ScreenPos at) {
    ClearRowFrom(layout::kMessageLine);
    Screen().MoveTo(at);
    Screen().Write(Utf8MessageToCp437(text));
    Say(text);
    hardware.DelayMilliseconds(2000);
    ClearRowFrom(layout::kMessageLine);
}

bool ShellContext::ReportIoError() {
    // What a replacement did beyond the plain case (wrote into a device,
    // refused a FIFO nobody reads) goes to the log and the status line.
    const std::string notice = files.TakeNotice();
    if (!notice.empty()) {
        LogLine(notice);
        ShowStatus(notice);
    }
    DosError code = files.TakeError();
    // A notice alone still answers false; only an error code makes the result true.
    if (code == kDosOk) return false;
    ShowStatus(IoErrorReport(code));
    return true;
}

std::string ShellContext::TakeFileReason(std::string_view name) {
    std::string notice = files.TakeNotice();
    const DosError code = files.TakeError();
    if (!notice.empty()) return notice;
    if (code == kDosOk) return {};
    return std::string(name) + ": " + IoErrorReport(code);
}

char ShellContext::AskToRepeat(int asked_before, int limit) {
    const AssumedAnswer assumed = assumed_answer;
    // With limit 3, asked_before values 0 to 2 keep the assumed yes and 3 turns it into no.
    if (assumed == AssumedAnswer::Yes && asked_before >= limit) assumed_answer = AssumedAnswer::No;
    const char answer = AskYesNo();
    assumed_answer = assumed;
    return answer;
}

char ShellContext::AskYesNo() {
    const int question_row = Screen().Cursor().row;
    char answer = settings.NoKey;
    if (assumed_answer != AssumedAnswer::None) {
        answer = assumed_answer == AssumedAnswer::Yes ? settings.YesKey : settings.NoKey;
        Screen().TranscribeRow(question_row, std::string(1, answer));
        return answer;
    }
    // A break during the question is held until its row is transcribed, so
    // the transcript says why no key came; one held since before the
    // question answers it at once: no key that follows could be meant for it.
    BreakControl::Guard until_transcribed(breaks, [] { return std::string(); });
    while (!breaks.Pending()) {
        uint8_t key = keyboard.ReadKey();
        if (breaks.Pending()) break;
        char upper = (key >= 'a' && key <= 'z') ? char(key - 'a' + 'A') : char(key);
        if (upper == settings.YesKey || upper == settings.NoKey) {
            Screen().TranscribeRow(question_row, std::string(1, upper));
            return upper;
        }
    }
    // The transcript says why no key came, not a key nobody typed.
    Screen().TranscribeRow(question_row, "no key: " + breaks.Cause());
    return answer;
}

}  // namespace romsmith::shell
