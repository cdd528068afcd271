#include "shell/program.h"

#include "chipset/chipset_support.h"
#include "chipset/pci_config.h"
#include "flash/flash_engine.h"
#include "flash/flash_routes.h"
#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "flash/write_range.h"
#include "platform/cmos_ram.h"
#include "platform/extended_memory.h"
#include "platform/file_layer.h"
#include "platform/hardware_access.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/chip_list.h"
#include "shell/cmos_operations.h"
#include "shell/command_line.h"
#include "shell/interactive_mode.h"
#include "shell/main_flow.h"
#include "shell/message_catalogue.h"
#include "shell/safety_net.h"
#include "shell/settings.h"
#include "shell/shell_context.h"
#include "shell/shell_output.h"
#include "ui/console.h"
#include "ui/console_kit.h"
#include "ui/console_out.h"

namespace romsmith::shell {
namespace {

// The empty test comes first because word[0] is no usable character in an empty word.
bool StartsWithSwitchCharacter(const std::string& word) { return !word.empty() && (word[0] == '-' || word[0] == '/'); }

// DOS function 2Ch returns the hour in CH, the minute in CL, the second in DH and the hundredths
// in DL. With CX = 0E1Eh the time is 14:30.
DosTime ReadDosTime(Machine& machine) {
    CpuRegs regs;
    regs.set_ax(0x2C00);
    CpuRegs out = machine.Interrupt(0x21, regs);
    return DosTime{uint8_t(out.cx() >> 8), uint8_t(out.cx()), uint8_t(out.dx() >> 8), uint8_t(out.dx())};
}

// A word that matches no option is a mistake until said otherwise: the run
// is refused before anything runs, naming the option nearest to it. With
// --lenient the program passes over it, as it did on DOS, with a warning.
void RefuseIgnoredWords(ProgramHost& host, const std::vector<std::string>& words, int language_count) {
    const std::vector<std::string> ignored = IgnoredWords(words, language_count);
    for (const std::string& word : ignored) {
        if (!host.warn) break;
        std::string text = StartsWithSwitchCharacter(word) ? "'" + word + "' matches no option"
                                                           : "'" + word + "' is no option's parameter";
        const std::string nearest = CommandLine::NearestOption(word);
        if (!nearest.empty()) text += " (did you mean " + nearest + "?)";
        host.warn(host.lenient ? text + " and is ignored" : text);
    }
    if (!host.lenient && !ignored.empty()) {
        if (host.warn) host.warn("nothing was done; --lenient passes over such words");
        host.exits.End(exit_code::kHostUsage);
    }
}

CommandLineActions ActionsOf(ShellOutput& output, MakerRegistry& registry, Keyboard& keyboard,
                             CmosOperations& cmos_operations) {
    CommandLineActions actions;
    actions.list_chips = [&output, &registry] { return ListChips(output, registry); };
    actions.flush_keyboard = [&keyboard] { keyboard.FlushKeyboardBuffer(); };
    actions.save_cmos = [&cmos_operations](const std::string& name) { cmos_operations.SaveOption(name); };
    actions.restore_cmos = [&cmos_operations](const std::string& name) { cmos_operations.RestoreOption(name); };
    actions.clear_cmos = [&cmos_operations] { cmos_operations.ClearOption(); };
    return actions;
}

ChipsetServices ServicesOf(ChipsetSupport& chipset) {
    auto starts_with_award = [](const std::string& text) { return text.rfind("Award", 0) == 0; };
    return ChipsetServices{[&chipset] { return chipset.IdentifyChipset(); },
                           [&chipset] { return chipset.ChipsetName(); },
                           [&chipset](bool on) { return chipset.SetFlashWriteAccess(on); },
                           [&chipset] { return DecodedFlashBytes(chipset.Info()); },
                           [&chipset, starts_with_award] {
                               chipset.ClearBiosId();
                               bool found = chipset.FindDmiBoardInfo();
                               if (!found || starts_with_award(chipset.Dmi().DmiBiosVendor) ||
                                   starts_with_award(chipset.Dmi().DmiBiosVersion))
                                   chipset.ReadAwardBiosId();
                           },
                           [&chipset] {
                               return RunningBoard{chipset.Identity().BiosId, chipset.Dmi()};
                           }};
}

// The erase blocks of the chip, those of one size in a row taken together.
std::vector<EraseBlockRun> LayoutRuns(const FlashChip& chip, uint32_t chip_size) {
    std::vector<EraseBlockRun> runs;
    const std::vector<uint32_t> ends = EraseBlockEnds(chip, chip_size);
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        const uint32_t size = ends[i + 1] - ends[i];
        if (runs.empty() || runs.back().size != size) runs.push_back({0, size});
        ++runs.back().count;
    }
    return runs;
}

std::optional<std::string> UnlessEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// What the run has found of the chip and the board so far.
RunFacts FactsOf(MainFlow& flow, ChipsetSupport& chipset) {
    RunFacts facts;
    FlashEngine& engine = flow.Engine();
    if (engine.Status == WriteStatus::NoFailure && engine.Chip.SizeKb != 0) {
        ChipFacts chip;
        chip.maker_id = engine.Ids.MakerId;
        chip.device_id = engine.Ids.DeviceId;
        chip.maker = engine.Chip.MakerName;
        chip.name = engine.Chip.ChipName;
        chip.size = flow.Target().ChipSize;
        chip.layout = LayoutRuns(engine.Chip, chip.size);
        facts.chip = std::move(chip);
    }
    facts.chipset = UnlessEmpty(chipset.ChipsetName());
    const BiosIdBytes& id = chipset.Identity().BiosId;
    facts.bios_id = UnlessEmpty(std::string(id.data(), std::find(id.begin(), id.end(), '\0')));
    facts.dmi_board = UnlessEmpty(chipset.Identity().DmiBoardText);
    return facts;
}

// What follows the command line: extended memory, the flash engine and its
// routes, the chipset, then the main flow with the menus behind it.
[[noreturn]] void RunMainFlow(ProgramHost& host, ShellContext& shell, MakerRegistry& registry,
                              CmosOperations& cmos_operations, CmosRam& cmos) {
    Log& log = shell.Logger();
    Console& console = shell.Screen();
    ExitChain& exits = host.exits;
    ExtendedMemory memory(
        shell.hardware, [&log](std::string_view text) { log.LogLine(text); }, &exits);
    FlashEngine engine(shell.hardware, registry, [&log](std::string_view text) { log.LogLine(text); });
    PciConfig route_pci(shell.hardware);
    FlashRoutes routes(engine.Bus, route_pci);
    ChipsetSupport chipset(shell.hardware, log, console, routes);
    if (host.real_machine) chipset.SetRealMachine();
    chipset.WriteAccess().SetGateRecord(host.machine.GateRecord());
    chipset.ResetChipsetState();
    MainFlow flow(shell, memory, engine, ServicesOf(chipset), exits, nullptr);
    ConsoleKit kit(console, shell.keyboard, host.machine, host.files);
    InteractiveMode interactive(shell, flow, cmos_operations, cmos, kit, flow.TransferBuffer());
    flow.SetInteractiveMode([&interactive] { interactive.Run(); });
    if (host.facts_source) host.facts_source([&flow, &chipset] { return FactsOf(flow, chipset); });
    flow.Run(cmos_operations.AnyFailed());
}

}  // namespace

void RunProgram(ProgramHost& host, const std::vector<std::string>& words) {
    Machine& machine = host.machine;
    ExitChain& exits = host.exits;
    BreakControl breaks([&exits] { exits.End(exit_code::kCtrlBreak); });
    auto ctrl_break = [&breaks] { breaks.Break(); };

    // The units initialise in their fixed order: the delay calibration, the
    // chip makers, the languages.
    HardwareAccess hardware(machine);
    hardware.CalibrateDelay();
    MakerRegistry registry;
    RegisterAllMakers(registry);
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    RefuseIgnoredWords(host, words, catalogue.LanguageCount());

    Keyboard keyboard(hardware, ctrl_break);
    Speaker speaker(hardware);

    Settings settings;
    Console console(
        host.screen, [&machine] { return machine.TakeCtrlBreak(); }, ctrl_break);
    if (host.transcript) console.SetTranscript(Transcript(host.transcript));
    if (host.mono) {
        settings.OptMono = true;
        console.SetMono(true);
    }
    ConsoleOut console_out = host.redirected_stdout ? ConsoleOut(host.redirected_stdout) : ConsoleOut(console);

    std::vector<std::string> log_words{host.program_path};
    log_words.insert(log_words.end(), words.begin(), words.end());
    Log log(
        host.files, [&machine] { return ReadDosTime(machine); },
        [&console](std::string_view warning) {
            console.WriteLine();
            console.WriteLine(warning);
            console.Transcribe().Line(warning);
        },
        host.version, log_words);

    ShellOutput output(OutputDevices{console, console_out, log, exits, [&keyboard] { return keyboard.ReadKey(); },
                                     [&speaker](uint16_t frequency) { speaker.SpeakerOn(frequency); }},
                       settings);
    output.SetOutcomeSink(host.outcome);
    output.SetVerifySink(host.verify_detail);
    exits.Add([&console, &console_out] {
        console.Transcribe().Release();
        console_out.Flush();
    });

    ShellContext shell(settings, catalogue, output, hardware, keyboard, speaker, host.files, breaks);
    breaks.SetCause(host.break_cause);
    breaks.SetReport([&shell, &host](std::string_view text) {
        shell.Report(text);
        if (host.note_warning) host.note_warning(text);
    });
    shell.safety = host.safety;
    if (host.real_machine) {
        shell.safety.flash_window_start = kRealFlashWindowStart;
        shell.safety.chipset_decoded_window = true;
    }
    shell.assumed_answer = host.assume;
    shell.write_gate = host.write_gate;
    shell.verify_file = host.verify_file;
    CmosRam cmos(hardware);
    CmosOperations cmos_operations(shell, cmos);

    CommandLine command_line(output, settings, catalogue, ActionsOf(output, registry, keyboard, cmos_operations),
                             host.version);
    command_line.SetMachineLine(host.machine_line);
    command_line.Read(words);
    RunMainFlow(host, shell, registry, cmos_operations, cmos);
}

}  // namespace romsmith::shell
