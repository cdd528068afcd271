/*
 * Puts the shell's text on the screen and passes it to the transcript, the log and the outcome
 * summary as each routine needs. Listings run through a line counter that pauses at a full page
 * and lets a key stop them, while a fatal message is recorded everywhere before the exit chain
 * ends the run.
 */
#include "shell/shell_output.h"

#include "platform/cp437.h"

namespace romsmith::shell {

void ShellOutput::PrintIndented(std::string_view text) {
    std::string line(8, ' ');
    line.append(Utf8MessageToCp437(text));
    devices_.console.WriteLine(line);
    devices_.console.Transcribe().Utf8Line(text);
}

bool ShellOutput::PagedLine(std::string_view text) {
    ++paged_lines_;
    if (!paging_disabled_ && paged_lines_ >= TextScreen::kRows - 1) {
        devices_.console.Write("-- More --");
        // With no key reader set, ReadKey answers 1Bh, so the listing stops here.
        uint8_t key = ReadKey();
        if (key == 'q' || key == 'Q' || key == 0x1B) return false;
        devices_.console.WriteLine();
        paged_lines_ = 0;
    }
    devices_.console_out.WriteLine(text);
    return true;
}

void ShellOutput::ShowFatal(std::string_view text, std::string_view reason) {
    Console& console = devices_.console;
    console.WriteLine();
    console.WriteLine();
    console.SetTextColor(colour::kLightRed);
    devices_.log.LogLine(text);
    PrintIndented("\a" + std::string(text));
    NoteOutcome(text);
    if (!reason.empty()) {
        devices_.log.LogLine(reason);
        PrintIndented(reason);
        NoteOutcome(reason);
    }
    console.SetTextColor(colour::kLightGrey);
    if (settings_.EmergencyFile && devices_.speaker_on) devices_.speaker_on(1000);
    // A fatal end must not look like success to a calling script.
    devices_.exits.End(exit_code::kFatal);
}

}  // namespace romsmith::shell
