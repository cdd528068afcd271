#pragma once
// What every shell operation shares: the settings, the catalogue, the screen
// routines, the machine services and the file layer, with the three small
// routines of the main flow (status row message, file-error report, yes/no
// question).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_layer.h"
#include "platform/hardware_access.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/break_control.h"
#include "shell/message_catalogue.h"
#include "shell/safety_options.h"
#include "shell/screen_layout.h"
#include "shell/settings.h"
#include "shell/shell_output.h"
#include "shell/write_gate.h"

namespace romsmith::shell {

// The answer every yes/no question gets without asking (--assume).
enum class AssumedAnswer { None, Yes, No };

class ShellContext {
public:
    ShellContext(Settings& settings_in, MessageCatalogue& catalogue_in, ShellOutput& output_in,
                 HardwareAccess& hardware_in, Keyboard& keyboard_in, Speaker& speaker_in, FileLayer& files_in,
                 BreakControl& breaks_in)
        : settings(settings_in),
          catalogue(catalogue_in),
          output(output_in),
          hardware(hardware_in),
          keyboard(keyboard_in),
          speaker(speaker_in),
          files(files_in),
          breaks(breaks_in) {}

    std::string Message(MessageId id) const { return catalogue.GetMessage(id); }
    Console& Screen() { return output.Screen(); }
    Log& Logger() { return output.Logger(); }
    void LogLine(std::string_view text) { output.Logger().LogLine(text); }
    // Texts that name files (Say, Report, ShowStatus and the output's
    // PrintIndented and ShowFatal) are UTF-8, the names as they are on disk:
    // the screen shows them in code page 437, the log and the transcript
    // keep them as they are.
    //
    // A line of the plain transcript (standard output when no screen is drawn).
    void Say(std::string_view text) { Screen().Transcribe().Utf8Line(text); }
    // An outcome of the run: the same text in the log and in the transcript.
    void Report(std::string_view text) {
        LogLine(text);
        Say(text);
    }
    // A line of the run's outcome: said in the transcript (and logged with
    // Report), and kept for the summary the host prints when the run ends.
    void SayOutcome(std::string_view text) {
        Say(text);
        output.NoteOutcome(text);
    }
    void ReportOutcome(std::string_view text) {
        LogLine(text);
        SayOutcome(text);
    }

    // Clears row 20, shows the text at its column 18 for two seconds, clears
    // the row again.
    void ShowStatus(std::string_view text, ScreenPos at = layout::kPrompt);
    // Takes the pending file error; when there is one, shows it with
    // ShowStatus and answers true.
    bool ReportIoError();
    // Takes the file layer's notice and pending error, and says why the file
    // name was refused: the notice, else "name: Error #N: ..."; empty when
    // the layer had nothing to tell.
    std::string TakeFileReason(std::string_view name);
    // The first key that is YesKey or NoKey (upper-cased); others are ignored.
    // A Ctrl-Break (or the end of the keys) answers NoKey, and the run then
    // ends unless a write holds the break. An assumed answer is taken without
    // a key. The question is the text on the cursor's row; the transcript
    // gets it with the answer, or with why no key came ("no key: input
    // ended").
    char AskYesNo();
    // AskYesNo for a question that repeats an action: an assumed yes holds
    // for the first `limit` askings only, so a lasting fault ends the loop.
    char AskToRepeat(int asked_before, int limit);
    // Clears a screen row from the place to its end.
    void ClearRowFrom(ScreenPos from);

    Settings& settings;
    MessageCatalogue& catalogue;
    ShellOutput& output;
    HardwareAccess& hardware;
    Keyboard& keyboard;
    Speaker& speaker;
    FileLayer& files;
    BreakControl& breaks;
    SafetyOptions safety;
    AssumedAnswer assumed_answer = AssumedAnswer::None;
    WriteGatePolicy write_gate = WriteGatePolicy::Session;
    // --verify: the image the chip is compared with; nothing is written.
    std::optional<std::string> verify_file;
};

}  // namespace romsmith::shell
