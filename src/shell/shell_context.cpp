#include "shell/shell_context.h"

#include "shell/io_error_text.h"

namespace romsmith::shell {

void ShellContext::ClearRowFrom(int row, int column) {
    Screen().GotoXY(column, row);
    Screen().ClearToEndOfLine();
}

void ShellContext::ShowStatus(std::string_view text) {
    ClearRowFrom(20, 1);
    Screen().GotoXY(18, 20);
    Screen().Write(text);
    Say(text);
    hardware.DelayMilliseconds(2000);
    ClearRowFrom(20, 1);
}

bool ShellContext::ReportIoError() {
    DosError code = files.TakeError();
    if (code == kDosOk) return false;
    ShowStatus(IoErrorReport(code));
    return true;
}

char ShellContext::AskYesNo() {
    const int question_row = Screen().WhereY();
    char answer = settings.NoKey;
    for (;;) {
        uint8_t key = keyboard.ReadKey();
        if (breaks.Pending()) break;
        char upper = (key >= 'a' && key <= 'z') ? char(key - 'a' + 'A') : char(key);
        if (upper == settings.YesKey || upper == settings.NoKey) {
            answer = upper;
            break;
        }
    }
    Screen().TranscribeRow(question_row, std::string(1, answer));
    return answer;
}

}  // namespace romsmith::shell
