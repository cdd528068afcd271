// RomSmith on Linux: host options, the machine, the screen and the keys, then
// the program. Every way out of the program passes through the exit chain,
// whose last step here writes the machine's state back and restores the
// terminal.
#include <poll.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/model_twin.h"
#include "dos_runtime/run_lock.h"
#include "dos_runtime/whole_file.h"
#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "host/backup_archive.h"
#include "host/dos_file.h"
#include "host/flash_journal.h"
#include "host/host_options.h"
#include "host/key_script.h"
#include "host/key_sources.h"
#include "host/native/native_open.h"
#include "host/run_inputs.h"
#include "host/run_result.h"
#include "host/run_summary.h"
#include "host/screen_dump.h"
#include "host/terminal_renderer.h"
#include "machine/default_machine.h"
#include "machine/emulated_machine.h"
#include "machine/flash/chip_record.h"
#include "machine/profile_loader.h"
#include "machine/state_file.h"
#include "platform/conversions.h"
#include "platform/exit_chain.h"
#include "platform/log.h"
#include "shell/chip_table.h"
#include "shell/command_line.h"
#include "shell/message_catalogue.h"
#include "shell/program.h"
#include "ui/text_screen.h"

using namespace romsmith;

namespace {

machine::EmulatedPc* g_interrupted_machine = nullptr;
host::NativeMachine* g_interrupted_native = nullptr;

volatile std::sig_atomic_t g_end_requested = 0;
volatile std::sig_atomic_t g_first_end_signal = 0;  // the signal that asked first, for the transcript

// Ctrl-C, and a request to end from outside (kill, a closed terminal or ssh
// session, Ctrl-\, a timer or user signal nobody here asked for, a CPU time
// limit), are Ctrl-Break to the program: held while a range of the chip is
// written or verified, then the exit procedures close the write gates,
// write the state back and end the log. No signal whose default ends the
// process may end it behind the exit procedures' back; the faults of the
// program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are no requests.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,  SIGUSR2,
                               SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGXCPU, SIGSTKFLT};
// A closed pipe or a file size limit makes the write fail instead, and the
// failure is reported as that output's.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

void OnInterrupt(int signal_number) {
    if (g_end_requested == 0) g_first_end_signal = signal_number;
    g_end_requested = 1;
    if (g_interrupted_machine) g_interrupted_machine->RequestCtrlBreak();
    if (g_interrupted_native) g_interrupted_native->RequestCtrlBreak();
}

// What brought the program's Ctrl-Break: a signal first, else why the keys
// ended.
std::string BreakCause(const dos_runtime::KeySource* keys) {
    if (const int signal_number = g_first_end_signal; signal_number != 0) {
        if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX)
            return "Ctrl-Break (SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN) + ")";
        const char* name = ::sigabbrev_np(signal_number);
        return "Ctrl-Break (" + (name ? "SIG" + std::string(name) : "signal " + std::to_string(signal_number)) + ")";
    }
    std::string why = keys ? keys->WhyNoKey() : std::string();
    return why.empty() ? "Ctrl-Break" : why;
}

// Taken once the machine is there: before, an end signal ends the process
// as usual, with nothing yet for the exit procedures to put right.
void TakeEndSignals() {
    struct sigaction on_interrupt {};
    on_interrupt.sa_handler = OnInterrupt;
    sigemptyset(&on_interrupt.sa_mask);
    for (int signal_number : kEndSignals) sigaction(signal_number, &on_interrupt, nullptr);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        sigaction(signal_number, &on_interrupt, nullptr);
}

// Kept from the start and given back when memory runs out, so the exit
// procedures that follow have room for their log line and messages.
char* g_memory_reserve = nullptr;
constexpr size_t kMemoryReserve = 1 << 20;

// Why an uncaught exception ends the run, for standard error.
const char* EndReason() {
    delete[] g_memory_reserve;
    g_memory_reserve = nullptr;
    try {
        if (std::exception_ptr pending = std::current_exception()) std::rethrow_exception(pending);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (...) {
    }
    return "internal error";
}

// A host error ends the run before the program starts, with exit code 2.
int HostFailure(const Error& error) {
    std::fprintf(stderr, "romsmith: %s\n", error.message().c_str());
    return exit_code::kHostUsage;
}

// The machine's folder is locked before any of its files is read or made,
// and stays locked until the run ends.
Result<machine::Profile> LoadMachineProfile(const host::HostOptions& options, dos_runtime::RunLock& lock) {
    std::filesystem::path folder;
    if (options.machine) {
        folder = std::filesystem::path(*options.machine).parent_path();
    } else {
        Result<std::filesystem::path> located = machine::DefaultMachineFolder();
        if (!located.ok()) return located.error();
        folder = *located;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return Error("default machine: cannot create " + folder.string() + ": " + error.message());
    }
    Result<dos_runtime::RunLock> locked = dos_runtime::LockMachineFolder(folder, dos_runtime::kRunLockPatience);
    if (!locked.ok()) return locked.error();
    lock = std::move(locked).value();

    std::filesystem::path path;
    if (options.machine) {
        path = *options.machine;
    } else {
        Result<std::filesystem::path> created = machine::EnsureDefaultMachineIn(folder);
        if (!created.ok()) return created.error();
        path = *created;
    }
    return machine::LoadProfile(path);
}

// The c't Flasher is the target when the program's command line names it
// and no PCI card (which takes precedence); only then is its window mapped
// writable on a real machine, and its port, read as the command line reads
// it, opened.
host::NativeOptions NativeOptionsOf(const std::vector<std::string>& program_words) {
    bool ct = false, pci = false;
    uint16_t port = 0;
    for (size_t i = 0; i < program_words.size(); ++i) {
        const std::string option = shell::NormalizeOption(program_words[i]);
        if (option == "CTFLASH") {
            ct = true;
            port = shell::CtFlashPort(i + 1 < program_words.size() ? &program_words[i + 1] : nullptr);
        }
        pci = pci || option == "PCIROM";
    }
    host::NativeOptions options;
    options.ct_target = ct && !pci ? host::CtFlasherTarget::Yes : host::CtFlasherTarget::No;
    options.ct_port = port;
    return options;
}

// -MONO asks the program for its monochrome attributes; the terminal then
// shows no colour either.
bool AsksForMonochrome(const std::vector<std::string>& program_words) {
    return std::any_of(program_words.begin(), program_words.end(),
                       [](const std::string& word) { return shell::NormalizeOption(word) == "MONO"; });
}

// Why standard output lost something during a run, or nothing when it took
// it all. The write that failed may lie far back, its errno long
// overwritten since: a pipe whose reader went away, or a file at the size
// limit, is asked again.
std::optional<std::string> StandardOutputFault() {
    if (std::fflush(stdout) != 0) return std::string(std::strerror(errno));
    if (!std::ferror(stdout)) return std::nullopt;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0) return std::string(std::strerror(EPIPE));
    struct stat file {};
    rlimit size_limit{};
    if (::fstat(STDOUT_FILENO, &file) == 0 && S_ISREG(file.st_mode) && ::getrlimit(RLIMIT_FSIZE, &size_limit) == 0 &&
        size_limit.rlim_cur != RLIM_INFINITY && rlim_t(file.st_size) >= size_limit.rlim_cur)
        return std::string(std::strerror(EFBIG));
    return std::string("a write failed");
}

// --chips: the program's chips with what the record of real chips, the
// emulated side's data, says of each part. Exit 6 when standard output
// could not take it whole.
int ListChipsWithRecord() {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    shell::MessageCatalogue catalogue;
    shell::FillEnglish(catalogue);
    const auto record_of = [](uint16_t chip_id) -> std::optional<shell::RecordedPart> {
        const machine::RecordedChip* part = machine::BestRecordedChip(chip_id);
        if (part == nullptr) return std::nullopt;
        return shell::RecordedPart{part->name, part->tested};
    };
    for (const std::string& line : shell::ChipTable(registry, catalogue, record_of)) std::printf("%s\n", line.c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "romsmith: cannot write the standard output: %s\n", std::strerror(errno));
        return exit_code::kOutputLost;
    }
    return exit_code::kSuccess;
}

// A run that only compares writes nothing: the words that write the chip
// are refused with --verify before anything runs.
Result<void> CheckVerifyWritesNothing(const host::HostOptions& options, const std::vector<std::string>& program_words) {
    if (!options.verify) return {};
    for (const std::string& word : program_words) {
        const std::string option = shell::NormalizeOption(word);
        if (option == "E" || option == "REPAIR" || option == "UNLOCK")
            return Error("--verify writes nothing: " + word + " cannot go with it");
    }
    return {};
}

// --restore is a flash of its own: the words that write the chip otherwise,
// or compare it, are refused with it before anything runs.
Result<void> CheckRestoreAlone(const host::HostOptions& options, const std::vector<std::string>& program_words) {
    if (!options.restore) return {};
    if (options.verify) return Error("--restore flashes the chip: --verify cannot go with it");
    for (const std::string& word : program_words) {
        const std::string option = shell::NormalizeOption(word);
        if (option == "E" || option == "REPAIR" || option == "UNLOCK")
            return Error("--restore flashes the chip's archive: " + word + " cannot go with it");
    }
    return {};
}

// The flash journal lies beside the archives, in a folder of its own:
// $XDG_DATA_HOME/romsmith/flash-journal (else ~/.local/share/romsmith/...).
Result<std::filesystem::path> FlashJournalFolder() {
    Result<std::filesystem::path> data = machine::DefaultMachineFolder();
    if (!data.ok()) return data.error();
    return data->parent_path() / "flash-journal";
}

// Images kept before a write go beside the default machine's folder:
// $XDG_DATA_HOME/romsmith/backups (else ~/.local/share/romsmith/backups).
Result<std::string> StoreInArchive(const shell::ArchiveRequest& request) {
    Result<std::filesystem::path> data = machine::DefaultMachineFolder();
    if (!data.ok()) return data.error();
    host::ArchiveName name;
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &name.local_time);
    name.target = request.target;
    name.chip_id = request.chip_id;
    name.suffix = request.suffix;
    Result<std::filesystem::path> stored = host::StoreArchive(data->parent_path() / "backups", name, request.size,
                                                              request.read);
    if (!stored.ok()) return stored.error();
    return stored->string();
}

// What the run reads and keeps: the machine's files, the key script, the
// image that -E flashes or --verify compares, the archive. No output of the run may name one.
host::RunInputs InputsOfRun(const machine::Profile* profile, const host::HostOptions& options,
                            const std::vector<std::string>& program_words) {
    host::RunInputs inputs;
    if (profile) {
        inputs.Add(profile->file);
        for (const std::filesystem::path& file : machine::StateFilesOf(*profile)) inputs.Add(file);
    }
    if (options.keys && options.keys->rfind('@', 0) != 0) inputs.Add(*options.keys);
    if (options.verify) inputs.Add(*options.verify);
    for (size_t i = 0; i + 1 < program_words.size(); ++i) {
        if (shell::NormalizeOption(program_words[i]) == "E") inputs.Add(program_words[i + 1]);
    }
    Result<std::filesystem::path> data = machine::DefaultMachineFolder();
    if (data.ok()) inputs.AddFolder(data->parent_path() / "backups");
    if (Result<std::filesystem::path> journal = FlashJournalFolder(); journal.ok()) inputs.AddFolder(*journal);
    return inputs;
}

// Every file the run writes: the host's outputs, the log, and the files
// that -SAVE and -CMOSS name.
std::vector<host::RunOutput> OutputsOfRun(const host::HostOptions& options,
                                          const std::vector<std::string>& program_words) {
    std::vector<host::RunOutput> outputs;
    const std::pair<const char*, const std::optional<std::string>*> host_outputs[] = {
        {"--trace", &options.trace},
        {"--screen-dump", &options.screen_dump},
        {"--screen-trace", &options.screen_trace},
        {"--json", &options.json}};
    for (const auto& [option, path] : host_outputs) {
        if (*path) outputs.push_back({.option = option, .path = **path});
    }
    for (size_t i = 0; i < program_words.size(); ++i) {
        const std::string option = shell::NormalizeOption(program_words[i]);
        if (option == "LOG") outputs.push_back({.option = program_words[i], .path = Log::kFileName});
        const bool names_a_file = i + 1 < program_words.size() && !program_words[i + 1].starts_with('-');
        if ((option == "SAVE" || option == "CMOSS") && names_a_file) {
            outputs.push_back({.option = program_words[i], .path = program_words[i + 1]});
        }
    }
    return outputs;
}

// The host's own outputs are checked before the run starts: none may land
// on an input or on another output, or wait for a reader.
Result<void> CheckHostOutputs(const host::HostOptions& options, const host::RunInputs& inputs,
                              const std::vector<std::string>& program_words) {
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--trace", &options.trace},
        {"--screen-dump", &options.screen_dump},
        {"--screen-trace", &options.screen_trace}};
    for (const auto& [option, path] : outputs) {
        if (*path) TRY(host::CheckHostOutput(option, **path, inputs));
    }
    if (options.json) TRY(host::CheckRunResultOutput(*options.json, inputs));
    return host::CheckOutputsApart(OutputsOfRun(options, program_words));
}

// A state file that someone else rewrote while this run left its state as
// it found it is not written over; the run says so.
void ReportChangedOutside(const machine::EmulatedPc& pc, const std::function<void(const std::string&)>& report) {
    for (const std::filesystem::path& file : pc.ChangedOutside())
        report(file.string() + ": changed outside this run, which left that state as it found it: not written over");
}

// Everything the host owns for one run, torn down by Finish.
struct HostRun {
    TextScreen screen;
    dos_runtime::RunLock machine_lock;
    std::vector<dos_runtime::RunLock> state_locks;  // each state file's, wherever its path points
    std::unique_ptr<machine::EmulatedMachine> emulated;
    machine::EmulatedPc* pc = nullptr;  // the emulated machine's PC
    std::unique_ptr<host::NativeMachine> native;
    Machine* machine = nullptr;
    host::TerminalRenderer renderer{screen};
    bool terminal = false;
    bool plain = false;
    std::string machine_line;
    std::chrono::steady_clock::time_point last_refresh;
    std::unique_ptr<dos_runtime::KeySource> keys;
    host::TerminalKeySource* terminal_keys = nullptr;  // keys, when they come from the terminal
    host::ScreenTrace screen_trace;
    std::string screen_trace_error;  // the first entry that could not be written
    host::HostOptions options;
    host::RunInputs inputs;
    host::RunSummary summary;
    // Which machine the flash journal's entries are of: the emulated
    // machine's folder, or this real machine.
    std::string journal_machine;
    std::unique_ptr<host::FlashJournalFolder> journal;
    host::ResultMachine result_machine;
    // --json was found to name no input: from here on every end writes it.
    bool result_writable = false;

    // A wait of a second or more is the program letting the user read a
    // message: the terminal shows it for as long (up to two seconds of the
    // user's time, unless --realtime paces every wait anyway).
    // With --realtime the progress box moves at the chip's pace: the terminal
    // follows it a few times a second.
    static constexpr dos_runtime::VirtualClock::Picoseconds kReadingWait = dos_runtime::VirtualClock::kPerMillisecond *
                                                                           1000;
    void AfterWait(dos_runtime::VirtualClock::Picoseconds waited) {
        using dos_runtime::VirtualClock;
        if (options.realtime) {
            auto now = std::chrono::steady_clock::now();
            if (now - last_refresh > std::chrono::milliseconds(50)) {
                renderer.Refresh();
                last_refresh = now;
                TakeTypedBreak();
            }
        }
        if (waited < kReadingWait) return;
        renderer.Refresh();
        if (!options.realtime) {
            uint64_t ms = std::min<uint64_t>(waited / VirtualClock::kPerMillisecond, 2000);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        TakeTypedBreak();
    }

    // Ctrl-C typed while no key is awaited (the chip being written) is the
    // machine's Ctrl-Break as a signal's is: the work under way holds it.
    void TakeTypedBreak() {
        if (terminal_keys != nullptr && terminal_keys->TakeTypedBreak() && pc) pc->RequestCtrlBreak();
    }

    host::OutputPolicy OutputPolicy() const {
        return native ? host::OutputPolicy::RealMachine : host::OutputPolicy::Emulated;
    }

    void BeforeKeyWait() {
        if (terminal) renderer.Refresh();
        if (!screen_trace.IsOpen()) return;
        Result<void> appended = screen_trace.Append(screen);
        if (!appended.ok() && screen_trace_error.empty()) screen_trace_error = appended.message();
    }

    // A fault of the run's end, on standard error. While the program's
    // screen holds the terminal, what is written there is drawn over and
    // goes with that screen: the summary below it says the fault too.
    void ReportAtEnd(const std::string& error) {
        std::fprintf(stderr, "romsmith: %s\n", error.c_str());
        if (renderer.Running()) summary.AddWarning(error);
    }

    // Last step of every way out: the machine's files, the traces and the
    // screen dump, the terminal, then what the program drew stays visible as
    // on DOS. Returns the exit code: a machine state that could not be
    // written back, or an output that was lost, is never a success.
    int Finish(int code) {
        bool output_lost = false;
        const std::function<void(const std::string&)> report = [this](const std::string& error) { ReportAtEnd(error); };
        if (const std::optional<std::string> fault = StandardOutputFault()) {
            report("cannot write the standard output: " + *fault);
            output_lost = true;
        }
        bool state_lost = false;
        if (pc) {
            Result<void> saved = pc->SaveState();
            ReportChangedOutside(*pc, report);
            if (!saved.ok()) {
                report(saved.message());
                report("the machine's state was not written back");
                state_lost = true;
            }
            Result<void> traced = pc->CloseTraceFile();
            if (!traced.ok()) {
                report(traced.message());
                output_lost = true;
            }
        }
        if (options.screen_dump) {
            Result<void> dumped = host::WriteScreenDump(screen, *options.screen_dump, OutputPolicy());
            if (!dumped.ok()) {
                report(dumped.message());
                output_lost = true;
            }
        }
        Result<void> closed = screen_trace.Close();
        if (!screen_trace_error.empty() || !closed.ok()) {
            report(screen_trace_error.empty() ? closed.message() : screen_trace_error);
            output_lost = true;
        }
        renderer.Stop();
        if (native && native->Faults().count > 0) {
            std::fprintf(stderr, "romsmith: the native backend refused %llu accesses; the last: %s\n",
                         (unsigned long long)native->Faults().count, native->Faults().last.c_str());
        }
        if (state_lost) code = exit_code::kStateNotSaved;
        if (output_lost && code == exit_code::kSuccess) code = exit_code::kOutputLost;
        if (!WriteResult(code) && code == exit_code::kSuccess) code = exit_code::kOutputLost;
        ShowEnd(code);
        return code;
    }

    // The run's result for --json, with the code the run ends with; false
    // when it could not be written.
    bool WriteResult(int code) {
        if (!options.json || !result_writable) return true;
        const std::string json = host::RunResultJson(summary, result_machine, ROMSMITH_VERSION, code,
                                                     std::chrono::system_clock::now());
        Result<void> written = host::WriteRunResult(*options.json, json, OutputPolicy());
        if (written.ok()) return true;
        std::fprintf(stderr, "romsmith: %s\n", written.message().c_str());
        return false;
    }

    // What the program drew stays visible as on DOS, and below it what the
    // run did and how it ended. A plain transcript has already said all of it.
    void ShowEnd(int code) {
        std::FILE* visible = ::isatty(STDOUT_FILENO) ? stdout : (::isatty(STDERR_FILENO) ? stderr : nullptr);
        if (!visible || plain) return;
        std::string text = host::PlainText(screen, host::RowsInUse(screen));
        std::fputs(text.c_str(), visible);
        std::fputs(summary.Text(code).c_str(), visible);
        std::fflush(visible);
    }
};

}  // namespace

#ifdef ROMSMITH_TEST_HOOKS
namespace {
// The QEMU test build's hook: --test-port-write=PORT[/WIDTH] (hex port,
// width 1, 2 or 4 bytes) makes the program write 0 to that port through
// the native backend right after its start, so the guest can show a write
// outside the allow-list refused and counted.
struct PortWrite {
    uint16_t port = 0;
    unsigned width = 1;
};
std::vector<PortWrite> TakeTestPortWrites(std::vector<std::string>& words) {
    constexpr std::string_view kHook = "--test-port-write=";
    std::vector<PortWrite> writes;
    std::erase_if(words, [&](const std::string& word) {
        if (word.compare(0, kHook.size(), kHook) != 0) return false;
        PortWrite write;
        const size_t slash = word.find('/');
        write.port = uint16_t(std::stoul(word.substr(kHook.size(), slash - kHook.size()), nullptr, 16));
        if (slash != std::string::npos) write.width = unsigned(std::stoul(word.substr(slash + 1)));
        writes.push_back(write);
        return true;
    });
    return writes;
}
void RunTestPortWrites(host::NativeMachine& native, const std::vector<PortWrite>& writes) {
    for (const PortWrite& write : writes) {
        const uint64_t refused = native.Faults().count;
        if (write.width == 4) {
            native.Out32(Port(write.port), 0);
        } else if (write.width == 2) {
            native.Out16(Port(write.port), 0);
        } else {
            native.Out8(Port(write.port), 0);
        }
        const char* size = write.width == 4 ? "doubleword" : write.width == 2 ? "word" : "byte";
        const std::string outcome = native.Faults().count > refused ? "refused: " + native.Faults().last : "made";
        std::fprintf(stderr, "romsmith test: %s write to port %04X: %s\n", size, write.port, outcome.c_str());
    }
}

// --test-config-readback: after every configuration write of the backend
// to a function's expansion ROM register, the register and the command
// register as the kernel reads them back, on standard error, so the guest
// can show what a card held at each step of the scan.
bool TakeTestConfigReadback(std::vector<std::string>& words) {
    const size_t before = words.size();
    std::erase(words, std::string("--test-config-readback"));
    return words.size() != before;
}
void ReportRomRegisterWrites(host::NativeMachine& native) {
    native.SetConfigWriteListener([](uint8_t bus, DevFn devfn, uint8_t reg, uint32_t value) {
        if (reg != 0x30) return;
        char path[64];
        std::snprintf(path, sizeof path, "/sys/bus/pci/devices/0000:%02x:%02x.%x/config", bus, devfn.Device(),
                      devfn.Function());
        uint32_t rom = 0, command = 0;
        if (FILE* config = std::fopen(path, "rb")) {
            if (std::fseek(config, 0x04, SEEK_SET) != 0 || std::fread(&command, 4, 1, config) != 1) command = ~0u;
            if (std::fseek(config, 0x30, SEEK_SET) != 0 || std::fread(&rom, 4, 1, config) != 1) rom = ~0u;
            std::fclose(config);
        }
        std::fprintf(stderr, "romsmith test: %02X:%02X.%X register 30 written %08X, reads %08X, command %04X\n", bus,
                     devfn.Device(), devfn.Function(), value, rom, command & 0xFFFF);
    });
}
}  // namespace
#endif

namespace {

// The native backend, after the checks that keep it from running where it
// must not.
Result<void> OpenNativeBackend(HostRun& run, const std::vector<std::string>& program_words) {
    if (run.options.machine || run.options.trace)
        return Error("--machine and --trace belong to the emulated PC, not to --hardware=native");
    // A real machine's gate left open through the menus' key waits lets
    // any stray write reach the chip.
    if (run.options.write_gate == host::WriteGateMode::Session)
        return Error(
            "--write-gate=session belongs to the emulated PC: on a real machine the flash write access "
            "opens only for each write");
    // A set-user-ID start would let any user drive the hardware and
    // write files as root.
    if (::getauxval(AT_SECURE) != 0)
        return Error("--hardware=native refused: started set-user-ID or with raised privileges (AT_SECURE)");
    run.inputs = InputsOfRun(nullptr, run.options, program_words);
    TRY(CheckHostOutputs(run.options, run.inputs, program_words));
    run.result_machine.native = true;
    run.result_writable = true;
    Result<std::unique_ptr<host::NativeMachine>> opened = host::OpenNativeMachine(NativeOptionsOf(program_words));
    if (!opened.ok()) return Error("--hardware=native refused: " + opened.message());
    run.native = std::move(opened).value();
    run.machine = run.native.get();
    run.journal_machine = "this real machine";
    for (const std::string& note : run.native->Notes()) std::fprintf(stderr, "romsmith: %s\n", note.c_str());
    return {};
}

// The emulated PC of the profile (the default machine's unless --machine
// names one).
Result<void> OpenEmulatedBackend(HostRun& run, const std::vector<std::string>& program_words) {
    Result<machine::Profile> profile = LoadMachineProfile(run.options, run.machine_lock);
    if (!profile.ok()) return profile.error();
    // Each contents file is locked before it is read, and again under the
    // new inode of one that recovery put in place.
    const std::vector<std::filesystem::path> contents = machine::ContentsFilesOf(*profile);
    const auto lock_state_files = [&] {
        return dos_runtime::LockStateFiles(contents, run.machine_lock, run.state_locks, dos_runtime::kRunLockPatience);
    };
    TRY(lock_state_files());
    // A write-back that a crash cut is finished before any file is read,
    // and what runs that died left in the machine's folder is removed: the
    // temporaries of its state files and profile, and of the saves there.
    std::vector<std::filesystem::path> kept = machine::StateFilesOf(*profile);
    kept.push_back(profile->file);
    TRY(dos_runtime::RecoverFiles(kept));
    host::RemoveLeftTemporaries(profile->file.parent_path());
    TRY(lock_state_files());
    run.inputs = InputsOfRun(&*profile, run.options, program_words);
    TRY(CheckHostOutputs(run.options, run.inputs, program_words));
    run.result_machine.name = profile->name;
    run.result_machine.profile = std::filesystem::absolute(profile->file).string();
    run.result_writable = true;
    run.machine_line = "Machine: " + profile->name + " (" + std::filesystem::absolute(profile->file).string() + ")";
    run.journal_machine = std::filesystem::absolute(profile->file).lexically_normal().parent_path().string();
    machine::EmulatedMachineOptions emulated;
    emulated.trace = run.options.trace;
    emulated.realtime = run.options.realtime;
    emulated.power_failed = [&run] {
        // The power is gone: the machine's files are written as the cut left
        // them, and the run ends with no exit procedure.
        Result<void> saved = run.pc->SaveState();
        ReportChangedOutside(*run.pc, [&run](const std::string& error) { run.ReportAtEnd(error); });
        if (run.options.screen_dump) (void)host::WriteScreenDump(run.screen, *run.options.screen_dump);
        run.renderer.Stop();
        std::fprintf(stderr, "romsmith: the emulated machine lost its power\n");
        if (!saved.ok()) {
            std::fprintf(stderr,
                         "romsmith: %s\nromsmith: the machine's state as the cut left it was not written back\n",
                         saved.message().c_str());
        }
        const int code = saved.ok() ? exit_code::kPowerFailed : exit_code::kStateNotSaved;
        (void)run.WriteResult(code);
        run.ShowEnd(code);
        std::fflush(nullptr);
        ::_exit(code);
    };
    Result<std::unique_ptr<machine::EmulatedMachine>> assembled = machine::AssembleEmulatedMachine(*profile, emulated);
    if (!assembled.ok()) return assembled.error();
    run.emulated = std::move(assembled).value();
    run.pc = run.emulated->pc.get();
    run.machine = run.pc;
    return {};
}

// The journal of this machine's flashes, read before the program starts;
// none when there is no data folder to keep it in.
void OpenFlashJournal(HostRun& run) {
    Result<std::filesystem::path> folder = FlashJournalFolder();
    if (!folder.ok()) return;
    run.journal = std::make_unique<host::FlashJournalFolder>(*folder, run.journal_machine);
    run.journal->OnEntryWritten([&run](const std::string& entry) { run.summary.SetFlashJournalEntry(entry); });
}

// NO_COLOR (no-color.org): present and not empty.
bool ColourRefused() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color != nullptr && *no_color != '\0';
}

// The screen trace, and the terminal or the plain transcript.
Result<void> SetUpScreen(HostRun& run, const std::vector<std::string>& program_words) {
    if (run.options.screen_trace) {
        TRY(run.screen_trace.Open(*run.options.screen_trace, host::ScreenTrace::Start::Truncate, run.OutputPolicy()));
    }
    const bool stdin_tty = ::isatty(STDIN_FILENO), stdout_tty = ::isatty(STDOUT_FILENO);
    run.terminal = run.options.screen == host::ScreenMode::Terminal ||
                   (run.options.screen == host::ScreenMode::Automatic && stdin_tty && stdout_tty);
    run.plain = run.options.screen == host::ScreenMode::Plain ||
                (run.options.screen == host::ScreenMode::Automatic && !stdout_tty);
    // A pipe sees each line as it is shown, progress included.
    if (run.plain) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (ColourRefused() || AsksForMonochrome(program_words)) run.renderer.ForbidColour();
    if (!run.terminal) return {};
    TRY(run.renderer.Start());
    run.screen.OnBell([&run] { run.renderer.Bell(); });
    // The PC speaker has no sound card to play on: a tone rings the
    // terminal's bell when it starts. A real machine's speaker sounds.
    if (run.pc) {
        run.pc->SetSpeakerListener([&run](const machine::SpeakerEvent& event) {
            if (event.on) run.renderer.Bell();
        });
    }
    return {};
}

// The keys: a script, the terminal, or standard input.
Result<void> SetUpKeys(HostRun& run) {
    auto before_wait = [&run] { run.BeforeKeyWait(); };
    if (run.options.keys) {
        Result<std::vector<host::Key>> script = host::LoadKeyScript(*run.options.keys);
        if (!script.ok()) return script.error();
        run.keys = std::make_unique<host::ScriptKeySource>(std::move(script).value(), before_wait);
    } else if (run.terminal) {
        auto terminal_keys = std::make_unique<host::TerminalKeySource>(run.renderer, before_wait);
        run.terminal_keys = terminal_keys.get();
        run.keys = std::move(terminal_keys);
    } else {
        run.keys = std::make_unique<host::StdinKeySource>(STDIN_FILENO, before_wait,
                                                          [] { return g_end_requested != 0; });
    }
    if (run.pc) {
        run.pc->SetKeySource(run.keys.get());
        // Only a terminal shows waits, and without --realtime only the long ones.
        if (run.terminal) {
            run.pc->SetWaitListener([&run](dos_runtime::VirtualClock::Picoseconds waited) { run.AfterWait(waited); },
                                    run.options.realtime ? 0 : HostRun::kReadingWait);
        }
    }
    if (run.native) run.native->SetKeySource(run.keys.get());
    return {};
}

void SetUpSignals(HostRun& run) {
    g_interrupted_machine = run.pc;
    g_interrupted_native = run.native.get();
    TakeEndSignals();
}

// The exit chain, whose last step is the host's: every way out of the
// program from here on passes through it.
ExitChain& SetUpExits(HostRun& run) {
    static ExitChain exits([&run](int code) { std::exit(run.Finish(code)); });
    // A run-time error still leaves the machine as orderly as a normal end:
    // the exit procedures close the write gates and the log.
    std::set_terminate([] {
        static bool ending = false;
        if (ending) std::abort();
        ending = true;
        std::fprintf(stderr, "romsmith: %s; ending through the exit procedures\n", EndReason());
        exits.End(exit_code::kFatal);
    });
    // A restart through the reset entry ends the run as a reset would: no
    // exit procedures, the machine's files kept.
    if (run.pc) run.pc->SetRestartHandler([] { exits.EndWithoutProcedures(exit_code::kSuccess); });
    // A real machine restarts for real, after the host's own last step.
    if (run.native) {
        run.native->SetBeforeRestart([&run] { (void)run.Finish(exit_code::kSuccess); });
        // A restart that is refused or fails ends as any other fatal end.
        run.native->SetRestartFailed([] { exits.End(exit_code::kFatal); });
    }
    return exits;
}

// What the program is given of the host: the machine, the screen, the
// files, the options that shape the run, and the guards around writes.
void SetUpProgram(shell::ProgramHost& program, HostRun& run, const char* program_path) {
    program.redirected_stdout = ::isatty(STDOUT_FILENO) && !run.plain ? nullptr : stdout;
    if (run.plain) program.transcript = host::PlainLineWriter(stdout);
    program.version = ROMSMITH_VERSION;
    program.real_machine = run.native != nullptr;
    // A run that only compares opens the write access for detection alone.
    program.write_gate = run.options.verify ? shell::WriteGatePolicy::DetectionOnly
                         : run.native || run.options.write_gate == host::WriteGateMode::PerWrite
                             ? shell::WriteGatePolicy::PerWrite
                             : shell::WriteGatePolicy::Session;
    program.verify_file = run.options.verify;
    program.program_path = program_path;
    program.machine_line = run.native ? "Machine: this real machine" : run.machine_line;
    program.warn = [&run](std::string_view text) {
        std::fprintf(stderr, "romsmith: warning: %.*s\n", int(text.size()), text.data());
        run.summary.AddWarning(text);
    };
    program.outcome = [&run](std::string_view text) { run.summary.AddOutcome(text); };
    program.note_warning = [&run](std::string_view text) { run.summary.AddWarning(text); };
    program.verify_detail = [&run](const VerifyDetail& detail) { run.summary.AttachVerify(detail); };
    program.facts_source = [&run](std::function<RunFacts()> source) { run.summary.SetFactsSource(std::move(source)); };
    program.break_cause = [&run] { return BreakCause(run.keys.get()); };
    run.summary.SetMachine(program.machine_line);
    program.lenient = run.options.lenient;
    program.assume = run.options.assume == host::Assume::Yes  ? shell::AssumedAnswer::Yes
                     : run.options.assume == host::Assume::No ? shell::AssumedAnswer::No
                                                              : shell::AssumedAnswer::None;
    program.mono = ColourRefused();
    program.safety.accept_image = run.options.accept_image;
    program.safety.other_board = run.options.other_board;
    if (run.options.archive) {
        program.safety.archive = [&run](const shell::ArchiveRequest& request) {
            Result<std::string> stored = StoreInArchive(request);
            if (stored.ok()) run.summary.SetArchive(*stored);
            return stored;
        };
    }
    program.safety.dry_run = run.options.dry_run;
    program.safety.all_blocks = run.options.all_blocks;
    program.safety.known_risk = run.options.known_risk;
    program.safety.journal = run.journal.get();
    program.safety.restore = run.options.restore;
    program.safety.twin = [&run](uint16_t jedec_id, std::vector<uint8_t> contents, HardwareAccess& hardware) {
        // On the emulated PC the twin of its own chip has that chip's faults
        // and follows the machine's clock.
        machine::FlashFaults faults;
        if (run.pc && run.pc->profile().flash.id == jedec_id) faults = run.pc->profile().flash.faults;
        return app::MakeModelTwin(jedec_id, std::move(contents), faults, hardware, run.pc ? &run.pc->Clock() : nullptr);
    };
}

// Until the exit procedures exist, nothing has been touched that they
// would put right: an uncaught exception only says why the run ends.
void SetUpProcess() {
    std::set_terminate([] {
        std::fprintf(stderr, "romsmith: %s\n", EndReason());
        std::_Exit(exit_code::kFatal);
    });
    g_memory_reserve = new (std::nothrow) char[kMemoryReserve];
    for (int signal_number : kIgnoredSignals) std::signal(signal_number, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    SetUpProcess();
    std::vector<std::string> words(argv + 1, argv + argc);
#ifdef ROMSMITH_TEST_HOOKS
    const std::vector<PortWrite> test_port_writes = TakeTestPortWrites(words);
    const bool test_config_readback = TakeTestConfigReadback(words);
#endif
    Result<host::ParsedCommandLine> read = host::ParseHostOptions(words);
    if (!read.ok()) {
        std::fprintf(stderr,
                     "romsmith: %s\nTry 'romsmith --help' for the host options, 'romsmith -H' for the program's.\n",
                     read.message().c_str());
        return exit_code::kHostUsage;
    }
    const host::ParsedCommandLine& parsed = *read;
    if (parsed.host.help) {
        std::fputs(host::HostHelpText().c_str(), stdout);
        return exit_code::kSuccess;
    }
    if (parsed.host.version) {
        std::printf("RomSmith %s\n", ROMSMITH_VERSION);
        return exit_code::kSuccess;
    }
    if (parsed.host.chips) return ListChipsWithRecord();
    if (Result<void> alone = CheckVerifyWritesNothing(parsed.host, parsed.program_words); !alone.ok())
        return HostFailure(alone.error());
    if (Result<void> alone = CheckRestoreAlone(parsed.host, parsed.program_words); !alone.ok())
        return HostFailure(alone.error());
    static HostRun run;
    run.options = parsed.host;
    const bool native = run.options.backend == host::Backend::Native;
    // A refusal after the outputs were checked is a result too.
    const auto refused = [](const Error& error) {
        const int code = HostFailure(error);
        (void)run.WriteResult(code);
        return code;
    };
    if (Result<void> opened = native ? OpenNativeBackend(run, parsed.program_words)
                                     : OpenEmulatedBackend(run, parsed.program_words);
        !opened.ok()) {
        return refused(opened.error());
    }
#ifdef ROMSMITH_TEST_HOOKS
    if (run.native) RunTestPortWrites(*run.native, test_port_writes);
    if (run.native && test_config_readback) ReportRomRegisterWrites(*run.native);
#endif
    OpenFlashJournal(run);
    if (Result<void> ready = SetUpScreen(run, parsed.program_words); !ready.ok()) return refused(ready.error());
    if (Result<void> ready = SetUpKeys(run); !ready.ok()) {
        run.renderer.Stop();
        return refused(ready.error());
    }
    SetUpSignals(run);
    ExitChain& exits = SetUpExits(run);

    static host::DosFileLayer files;
    files.SetReplacePolicy(run.native ? host::ReplacePolicy::RealMachine() : host::ReplacePolicy::Emulated());
    files.SetRunInputs(&run.inputs);
    shell::ProgramHost program{*run.machine, run.screen, exits, files};
    SetUpProgram(program, run, argv[0]);
    shell::RunProgram(program, parsed.program_words);
}
