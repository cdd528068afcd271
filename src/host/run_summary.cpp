#include "host/run_summary.h"

#include "platform/exit_chain.h"

namespace romsmith::host {

std::string_view ExitCodeMeaning(int exit_code) {
    switch (exit_code) {
        case exit_code::kSuccess: return "the program ended by itself";
        case exit_code::kFatal: return "a fatal error";
        case exit_code::kHostUsage: return "a usage error";
        case exit_code::kFlashFailed: return "the flash failed verification and was not retried";
        case exit_code::kPowerFailed: return "the emulated machine's power failed";
        case exit_code::kStateNotSaved: return "the machine's state could not be written back";
        case exit_code::kOutputLost: return "an output of the run could not be written whole";
        case exit_code::kVerifyDiffers: return "the chip does not hold the file --verify named";
        case exit_code::kCtrlBreak: return "Ctrl-Break, a signal, or the keys ran out";
        default: return "unknown";
    }
}

std::string RunSummary::Text(int exit_code) const {
    std::string text = "romsmith: ";
    text += machine_.empty() ? "the run ended" : machine_;
    text += '\n';
    for (const RunOutcome& outcome : outcomes_) text += "  " + outcome.line + '\n';
    for (const std::string& line : warnings_) text += "  warning: " + line + '\n';
    text += "  exit code " + std::to_string(exit_code) + ": " + std::string(ExitCodeMeaning(exit_code)) + '\n';
    return text;
}

}  // namespace romsmith::host
