#include "shell/program.h"

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "platform/console.h"
#include "platform/console_out.h"
#include "shell/chip_list.h"
#include "shell/command_line.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/shell_output.h"

namespace romsmith::shell {

void RunProgram(ProgramHost& host, const std::vector<std::string>& words) {
    // The units initialise in their fixed order.
    MakerRegistry registry;
    RegisterAllMakers(registry);
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);

    Settings settings;
    Console console(host.screen, host.break_pending, [&host] { host.exits.End(exit_code::kCtrlBreak); });
    ConsoleOut console_out = host.redirected_stdout ? ConsoleOut(host.redirected_stdout) : ConsoleOut(console);

    std::vector<std::string> log_words{host.program_path};
    log_words.insert(log_words.end(), words.begin(), words.end());
    Log log(host.dos_time,
            [&console](std::string_view warning) {
                console.WriteLine();
                console.WriteLine(warning);
            },
            host.version, log_words);

    ShellOutput output(OutputDevices{console, console_out, log, host.exits, host.read_key, host.speaker_on},
                       settings);
    host.exits.Add([&console_out] { console_out.Flush(); });

    CommandLineActions actions;
    actions.list_chips = [&] { return ListChips(output, registry); };
    actions.flush_keyboard = host.flush_keyboard;
    CommandLine command_line(output, settings, catalogue, actions, host.version);
    command_line.Read(words);

    // A run that only worked on the CMOS settings ends here.
    if (settings.OptCmos && !settings.EmergencyMode && !settings.OptSave) host.exits.End(exit_code::kSuccess);

    console.WriteLine();
    console.WriteLine();
    output.ShowFatal("Flash detection is not available in this build.");
}

}  // namespace romsmith::shell
