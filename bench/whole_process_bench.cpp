// The built program as a user runs it, one process per run: a save of the
// whole chip (-SAVE x -QUIT), an emergency flash (-E new.bin) and the
// start-up to the first key wait of the interactive mode, each with its
// peak memory; and cp of the same chip file as the yardstick of what
// reading and writing that many bytes costs on this machine.
//
// The program is the one built beside this benchmark (bin/romsmith next
// to it), or the one ROMSMITH_BINARY names.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_machine.h"

namespace romsmith::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRepetitions = 5;

fs::path ProgramPath() {
    if (const char* named = std::getenv("ROMSMITH_BINARY")) return named;
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "bin" / "romsmith";
}

struct ProcessRun {
    double seconds = 0;
    int exit_code = -1;
};

// One process from fork to its end; standard input, output and error are
// /dev/null.
ProcessRun Run(const std::vector<std::string>& words, const fs::path& folder, const fs::path& data_home) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        std::vector<std::string> copy = words;
        std::vector<char*> argv;
        argv.reserve(copy.size() + 1);
        for (std::string& w : copy) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

constexpr const char* kGnuTime = "/usr/bin/time";

// The peak resident memory of one more run, in MB, as GNU time reports it
// (0 without it). Not from this process's own wait: a child forked from
// the benchmark starts out holding the benchmark's memory, and the kernel
// counts that as the child's peak.
double PeakMegabytes(const std::vector<std::string>& words, const fs::path& folder, const fs::path& data_home) {
    if (!fs::exists(kGnuTime)) return 0;
    const fs::path report = folder / ".peak";
    std::vector<std::string> timed{kGnuTime, "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), words.begin(), words.end());
    if (Run(timed, folder, data_home).exit_code != 0) return 0;
    double kilobytes = 0;
    std::ifstream(report) >> kilobytes;
    fs::remove(report);
    return kilobytes / 1024.0;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chip of a size for whole-process runs: the Intel family, whose
// 28F128J3A is the 16 MB chip of the figures; 64 KB, which it lacks, from
// the JEDEC family.
uint16_t ProcessChip(int64_t size_kb) {
    if (uint16_t id = ChipOfSize(kIntelFamily, size_kb)) return id;
    return ChipOfSize(kJedecFamily, size_kb);
}

void ProcessSizes(benchmark::internal::Benchmark* b) {
    for (int64_t kb = 64; kb <= 16384; kb *= 2) b->Arg(kb);
    WithLeastOfRepetitions(b);
}

// A machine of its own for one benchmark: a board without PCI carrying the
// chip (placed with -BASE, as chips above 1 MB need), its flash file
// holding an image, a working folder and a data folder.
class Sandbox {
public:
    explicit Sandbox(int64_t size_kb) : size_(uint32_t(size_kb) * 1024), id_(ProcessChip(size_kb)) {
        fs::create_directories(Machine());
        fs::create_directories(Work());
        fs::create_directories(Data());
        char id[8];
        std::snprintf(id, sizeof id, "%04X", id_);
        std::ofstream(Profile()) << "[flash]\nid = \"" << id << "\"\ncontents = \"flash.bin\"\n";
        WriteFile(FlashFile(), OldContents());
        char base[16];
        std::snprintf(base, sizeof base, "%08X", uint32_t(0x100000000ull - size_));
        base_ = base;
    }

    bool Valid() const { return id_ != 0; }
    // What the chip holds before a run.
    std::vector<uint8_t> OldContents() const { return BiosImageWithoutErasedBytes(size_, 7); }
    void RestoreOldContents() const { WriteFile(FlashFile(), OldContents()); }
    uint32_t Size() const { return size_; }
    fs::path Machine() const { return folder_.path() / "machine"; }
    fs::path Profile() const { return Machine() / "chip.toml"; }
    fs::path FlashFile() const { return Machine() / "flash.bin"; }
    fs::path Work() const { return folder_.path() / "work"; }
    fs::path Data() const { return folder_.path() / "data"; }

    // The program on this machine with the program's own words after the chip's base.
    std::vector<std::string> Program(std::vector<std::string> words) const {
        words.insert(words.begin(), {ProgramPath().string(), "--machine=" + Profile().string(), "-BASE", base_});
        return words;
    }
    // Each timed run starts from a file system with nothing left to write
    // back: what one run left dirty is not flushed in the next one's time.
    ProcessRun RunInWork(const std::vector<std::string>& words) const {
        (void)Run({"/bin/sync", "-f", Work().string()}, Work(), Data());
        return Run(words, Work(), Data());
    }
    double PeakInWork(const std::vector<std::string>& words) const { return PeakMegabytes(words, Work(), Data()); }

private:
    TempFolder folder_;
    uint32_t size_;
    uint16_t id_;
    std::string base_;
};

// Runs one process per iteration, timed from fork to its end.
template <typename Body>
bool TimeProcesses(benchmark::State& state, Body body) {
    if (!fs::exists(ProgramPath())) {
        state.SkipWithError("the built program is missing; set ROMSMITH_BINARY");
        return false;
    }
    for (auto _ : state) {
        const ProcessRun run = body();
        if (run.exit_code != 0) {
            state.SkipWithError(("a run ended with exit code " + std::to_string(run.exit_code)).c_str());
            return false;
        }
        state.SetIterationTime(run.seconds);
    }
    return true;
}

void BM_Process_SaveQuit(benchmark::State& state) {
    Sandbox box(state.range(0));
    if (!box.Valid()) return state.SkipWithError("no chip of that size");
    const auto words = box.Program({"-SAVE", "x.bin", "-QUIT"});
    if (!TimeProcesses(state, [&] { return box.RunInWork(words); })) return;
    state.counters["peak_MB"] = box.PeakInWork(words);
    if (ReadFile(box.Work() / "x.bin") != ReadFile(box.FlashFile()))
        state.SkipWithError("the saved file differs from the chip");
    state.SetBytesProcessed(int64_t(state.iterations()) * box.Size());
}
BENCHMARK(BM_Process_SaveQuit)
    ->Apply(ProcessSizes)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Process_CopyFile(benchmark::State& state) {
    Sandbox box(state.range(0));
    const std::vector<std::string> words{"/bin/cp", box.FlashFile().string(), (box.Work() / "y.bin").string()};
    if (!TimeProcesses(state, [&] { return box.RunInWork(words); })) return;
    state.counters["peak_MB"] = box.PeakInWork(words);
    state.SetBytesProcessed(int64_t(state.iterations()) * box.Size());
}
BENCHMARK(BM_Process_CopyFile)
    ->Apply(ProcessSizes)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The save, cp, and cp followed by a flush of the copy and its folder (as
// durable as the program's backup file), in turn, so that all three see the
// same machine: the time is the save's, cp_ms and cp_sync_ms the others',
// save_over_cp and save_over_cp_sync the save against each.
void BM_Process_SaveQuitAgainstCopy(benchmark::State& state) {
    Sandbox box(state.range(0));
    if (!box.Valid()) return state.SkipWithError("no chip of that size");
    const auto save = box.Program({"-SAVE", "x.bin", "-QUIT"});
    const fs::path copy = box.Work() / "y.bin";
    const std::vector<std::string> cp{"/bin/cp", box.FlashFile().string(), copy.string()};
    const std::vector<std::string> sync{"/bin/sync", copy.string(), box.Work().string()};
    double saving = 0, copying = 0, copying_durably = 0;
    const bool ran = TimeProcesses(state, [&] {
        const ProcessRun copied = box.RunInWork(cp);
        const ProcessRun copied_durably = box.RunInWork(cp);
        const ProcessRun flushed = Run(sync, box.Work(), box.Data());
        ProcessRun saved = box.RunInWork(save);
        copying += copied.seconds;
        copying_durably += copied_durably.seconds + flushed.seconds;
        saving += saved.seconds;
        for (const ProcessRun* other : {&copied, &copied_durably, &flushed}) {
            if (saved.exit_code == 0) saved.exit_code = other->exit_code;
        }
        return saved;
    });
    if (!ran) return;
    state.counters["cp_ms"] = 1e3 * copying / double(state.iterations());
    state.counters["cp_sync_ms"] = 1e3 * copying_durably / double(state.iterations());
    state.counters["save_over_cp"] = saving / copying;
    state.counters["save_over_cp_sync"] = saving / copying_durably;
    state.counters["peak_MB"] = box.PeakInWork(save);
}
BENCHMARK(BM_Process_SaveQuitAgainstCopy)
    ->Arg(16384)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every run starts from the same old contents of the chip, so every run
// erases and programs the whole chip.
void BM_Process_EmergencyFlash(benchmark::State& state) {
    Sandbox box(state.range(0));
    if (!box.Valid()) return state.SkipWithError("no chip of that size");
    const std::vector<uint8_t> image = BiosImageWithoutErasedBytes(box.Size(), 8);
    WriteFile(box.Work() / "new.bin", image);
    const auto words = box.Program({"-E", "new.bin"});
    if (!TimeProcesses(state, [&] {
            box.RestoreOldContents();
            return box.RunInWork(words);
        })) {
        return;
    }
    if (ReadFile(box.FlashFile()) != image) return state.SkipWithError("the chip does not hold the image");
    box.RestoreOldContents();
    state.counters["peak_MB"] = box.PeakInWork(words);
    state.SetBytesProcessed(int64_t(state.iterations()) * box.Size());
}
BENCHMARK(BM_Process_EmergencyFlash)
    ->Apply(ProcessSizes)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// -E beside its yardstick, in turn so that both see the same machine:
// flashrom's own emulated chip (its dummy programmer emulating a 16 MB
// Winbond W25Q128FV, kept in a file) written with the same new image. Both
// start every run from the same old contents; flashrom reads the chip,
// erases and writes what differs and verifies, as -E does. The time is
// -E's, flashrom_ms flashrom's and flash_over_flashrom the one against the
// other; flashrom_peak_MB its peak memory.
constexpr const char* kFlashrom = "/usr/sbin/flashrom";

void BM_Process_EmergencyFlashAgainstFlashrom(benchmark::State& state) {
    if (!fs::exists(kFlashrom)) return state.SkipWithError("flashrom is not installed");
    Sandbox box(state.range(0));
    if (!box.Valid()) return state.SkipWithError("no chip of that size");
    const std::vector<uint8_t> image = BiosImageWithoutErasedBytes(box.Size(), 8);
    WriteFile(box.Work() / "new.bin", image);
    const auto flash = box.Program({"-E", "new.bin"});
    const fs::path chip = box.Work() / "w25q128fv.bin";
    const std::vector<std::string> flashrom{kFlashrom, "-p", "dummy:emulate=W25Q128FV,image=" + chip.string(), "-w",
                                            (box.Work() / "new.bin").string()};
    double flashing = 0, flashroming = 0;
    const bool ran = TimeProcesses(state, [&] {
        WriteFile(chip, box.OldContents());
        const ProcessRun peer = box.RunInWork(flashrom);
        if (peer.exit_code != 0) return peer;
        box.RestoreOldContents();
        const ProcessRun own = box.RunInWork(flash);
        flashroming += peer.seconds;
        flashing += own.seconds;
        return own;
    });
    if (!ran) return;
    if (ReadFile(box.FlashFile()) != image) return state.SkipWithError("the chip does not hold the image");
    if (ReadFile(chip) != image) return state.SkipWithError("flashrom's chip does not hold the image");
    state.counters["flashrom_ms"] = 1e3 * flashroming / double(state.iterations());
    state.counters["flash_over_flashrom"] = flashing / flashroming;
    WriteFile(chip, box.OldContents());
    state.counters["flashrom_peak_MB"] = box.PeakInWork(flashrom);
    box.RestoreOldContents();
    state.counters["peak_MB"] = box.PeakInWork(flash);
}
// The W25Q128FV is 16 MB, the only size this runs at.
BENCHMARK(BM_Process_EmergencyFlashAgainstFlashrom)
    ->Arg(16384)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The default machine without a terminal: the program starts, shows the
// main menu and takes the first key (Esc) from the script.
void BM_Process_StartToKeyWait(benchmark::State& state) {
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data);
    const std::vector<std::string> words{ProgramPath().string(), "--screen=headless", "--keys=@ESC"};
    // The first run creates the default machine; the runs timed find it.
    Run(words, folder.path(), data);
    if (!TimeProcesses(state, [&] { return Run(words, folder.path(), data); })) return;
    state.counters["peak_MB"] = PeakMegabytes(words, folder.path(), data);
}
BENCHMARK(BM_Process_StartToKeyWait)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace romsmith::bench

namespace romsmith::bench {
namespace {

// A key script of the argument's length that walks the main menu (Down,
// Up, ... then Esc): the time per key, which must not grow with the
// script's length.
void BM_Process_KeyScript(benchmark::State& state) {
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data);
    std::string script;
    for (int64_t key = 0; key + 1 < state.range(0); key += 2) script += "DOWN UP ";
    script += "ESC\n";
    const fs::path keys = folder.path() / "keys.txt";
    std::ofstream(keys) << script;
    const std::vector<std::string> words{ProgramPath().string(), "--screen=headless", "--keys=" + keys.string()};
    Run(words, folder.path(), data);
    if (!TimeProcesses(state, [&] { return Run(words, folder.path(), data); })) return;
    state.counters["keys"] = double(state.range(0));
}
BENCHMARK(BM_Process_KeyScript)
    ->Arg(1000)
    ->Arg(50000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace romsmith::bench
