// Every chip fault of a machine profile, against every way the program
// writes the chip, on one chip of each organisation. Whatever the fault, the
// flash ends verified or with the failure on the screen and in the log (a
// chip that shows at the first command that it takes none stops there); the
// chip holds what a chip with that fault can hold; the backup saved before
// is untouched; the write gate is closed at exit and the log is complete
// (except after a power failure, which no program survives).
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "support/log_lines.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr uint32_t kBootBlock = 8192;
// The models lock the top 16 KB as a boot block.
constexpr uint32_t kLockedBootBlock = 16384;
// Fault places: one low in the chip, one in the boot block, so every way of
// writing meets at least one of them.
constexpr uint32_t kLowFault = 0x100;
constexpr uint32_t kHighFaultFromTop = 0x100;
// The byte the images hold at the fault places: neither erased nor zero.
constexpr char kFaultByte = char(0xA5);

enum class Fault { ProgramFails, EraseFails, StuckBits, WriteProtect, BootBlockLocked, PowerFail };
enum class Method { Emergency, MenuIncluding, MenuWithout, BootBlockFile, BackupImage };

struct ChipCase {
    const char* name;
    const char* id;
    uint32_t size;
    uint32_t erase_unit;  // from the datasheet: what one erase clears
    bool whole_chip;      // no Advanced submenu (the boot block cannot be written alone)
    // From the datasheet: an erase command makes the chip toggle bit 6 from
    // read to read at once, so a chip that takes no write cycle is seen at
    // the first command and the range stops there.
    bool toggles_at_once;
};

const ChipCase kChips[] = {
    {"sectored", "BFB6", 256 * 1024, 4096, false, true},
    {"page_write", "BF07", 128 * 1024, 128, false, false},
    {"whole_chip", "DA8C", 256 * 1024, 256 * 1024, true, true},
    {"whole_chip_zero_first", "89B4", 128 * 1024, 128 * 1024, true, false},
    {"sector_write", "BF22", 128 * 1024, 128, false, true},
};

// Parts that have a boot block lockout, one per organisation that has such
// parts (neither the 12-volt bulk-erase parts nor the SST sector-write parts
// have one). Their erase units play no part in a lock.
const ChipCase kLockableChips[] = {
    {"sectored", "DA0B", 256 * 1024, 0, false, true},     // W49F002U
    {"page_write", "DA45", 256 * 1024, 0, false, false},  // W29C020
    {"whole_chip", "DA8C", 256 * 1024, 0, true, true},    // W49F020
};

const char* FaultName(Fault f) {
    switch (f) {
        case Fault::ProgramFails: return "program_fails_at";
        case Fault::EraseFails: return "erase_fails_at";
        case Fault::StuckBits: return "stuck_zero_bits";
        case Fault::WriteProtect: return "write_protect";
        case Fault::BootBlockLocked: return "boot_block_locked";
        case Fault::PowerFail: return "power_fail_after_writes";
    }
    return "";
}

const char* MethodName(Method m) {
    switch (m) {
        case Method::Emergency: return "emergency";
        case Method::MenuIncluding: return "menu_including";
        case Method::MenuWithout: return "menu_without";
        case Method::BootBlockFile: return "boot_block";
        case Method::BackupImage: return "backup";
    }
    return "";
}

struct Cell {
    Fault fault;
    Method method;
    const ChipCase* chip;
};

void PrintTo(const Cell& c, std::ostream* out) {
    *out << FaultName(c.fault) << " / " << MethodName(c.method) << " / " << c.chip->name;
}

std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    for (Fault f : {Fault::ProgramFails, Fault::EraseFails, Fault::StuckBits, Fault::WriteProtect,
                    Fault::BootBlockLocked, Fault::PowerFail})
        for (Method m : {Method::Emergency, Method::MenuIncluding, Method::MenuWithout, Method::BootBlockFile,
                         Method::BackupImage})
            for (const ChipCase& c : f == Fault::BootBlockLocked ? std::span<const ChipCase>(kLockableChips)
                                                                 : std::span<const ChipCase>(kChips)) {
                bool advanced = m == Method::MenuWithout || m == Method::BootBlockFile;
                if (advanced && c.whole_chip) continue;
                cells.push_back({f, m, &c});
            }
    return cells;
}

struct Span {
    uint32_t start, end;
    bool Holds(uint32_t o) const { return o >= start && o < end; }
};

// What a fault does to the cells it covers.
enum class Damage {
    EachByteWrong,  // every covered byte ends other than written
    UnitWrong,      // the covered unit as a whole ends other than written
    ReadsWrong,     // the cells may hold the data, but it never reads back
    KeepsOld,       // every covered byte keeps what it held before
    Anything,       // left as the program gave up (the rest of a chunk)
};

struct Damaged {
    Damage kind;
    Span span;
};

// The byte-program routines give up on a chunk at its first byte that
// fails: the rest of that chunk is not programmed.
constexpr uint32_t kChunk = 128;

uint32_t HighFault(const ChipCase& c) { return c.size - kHighFaultFromTop; }

// source: what is written, over the whole chip.
std::vector<Damaged> DamageOf(Fault f, const ChipCase& c, const std::string& source) {
    std::vector<Damaged> d;
    for (uint32_t o : {kLowFault, HighFault(c)}) {
        // A byte left erased is skipped; zero is what the stuck bits read.
        if (f == Fault::ProgramFails && uint8_t(source[o]) == 0xFF) continue;
        if (f == Fault::StuckBits && source[o] == 0) {
            // It reads right whatever the cell holds, so the program cannot
            // tell how far the cell was programmed.
            d.push_back({Damage::Anything, {o, o + 1}});
            continue;
        }
        Span rest{o + 1, (o / kChunk + 1) * kChunk};
        switch (f) {
            case Fault::ProgramFails:
                d.insert(d.end(), {{Damage::EachByteWrong, {o, o + 1}}, {Damage::Anything, rest}});
                break;
            case Fault::EraseFails: {
                uint32_t unit = o / c.erase_unit * c.erase_unit;
                d.push_back({Damage::UnitWrong, {unit, unit + c.erase_unit}});
                break;
            }
            case Fault::StuckBits:
                d.insert(d.end(), {{Damage::ReadsWrong, {o, o + 1}}, {Damage::Anything, rest}});
                break;
            case Fault::WriteProtect:
            case Fault::BootBlockLocked:
            case Fault::PowerFail: break;
        }
    }
    if (f == Fault::WriteProtect) d.push_back({Damage::KeepsOld, {0, c.size}});
    if (f == Fault::BootBlockLocked) d.push_back({Damage::KeepsOld, {c.size - kLockedBootBlock, c.size}});
    return d;
}

const Damaged* DamageAt(const std::vector<Damaged>& d, uint32_t o) {
    for (const Damaged& x : d)
        if (x.span.Holds(o)) return &x;
    return nullptr;
}

std::string FaultLines(Fault f, const ChipCase& c, uint64_t cut) {
    std::string low = std::to_string(kLowFault), high = std::to_string(HighFault(c));
    switch (f) {
        case Fault::ProgramFails: return "program_fails_at = [" + low + ", " + high + "]\n";
        case Fault::EraseFails: return "erase_fails_at = [" + low + ", " + high + "]\n";
        case Fault::StuckBits: return "stuck_zero_bits = [[" + low + ", 0xFF], [" + high + ", 0xFF]]\n";
        case Fault::WriteProtect: return "write_protect = true\n";
        case Fault::BootBlockLocked: return "boot_block_locked = true\n";
        case Fault::PowerFail: return "power_fail_after_writes = " + std::to_string(cut) + "\n";
    }
    return "";
}

Span RangeOf(Method m, const ChipCase& c) {
    switch (m) {
        case Method::MenuWithout: return {0, c.size - kBootBlock};
        case Method::BootBlockFile: return {c.size - kBootBlock, c.size};
        case Method::Emergency:
        case Method::MenuIncluding:
        case Method::BackupImage: return {0, c.size};
    }
    return {0, c.size};
}

// The chip's contents before, the new image (same boot block, so the
// operation without it asks nothing), and a new boot block.
struct Images {
    std::string old_chip, image, boot_block;
    // The old contents as the chip reads them, and so as the backup holds them.
    std::string old_read;
};

Images MakeImages(Fault f, const ChipCase& c) {
    Images im;
    im.old_chip = RandomImage(c.size, 31);
    im.image = RandomImage(c.size, 32);
    im.image.replace(c.size - kBootBlock, kBootBlock, im.old_chip.substr(c.size - kBootBlock));
    im.boot_block = RandomImage(kBootBlock, 33);
    for (std::string* s : {&im.old_chip, &im.image}) {
        (*s)[kLowFault] = kFaultByte;
        (*s)[HighFault(c)] = kFaultByte;
    }
    im.boot_block[kBootBlock - kHighFaultFromTop] = kFaultByte;
    im.old_read = im.old_chip;
    if (f == Fault::StuckBits) im.old_read[kLowFault] = im.old_read[HighFault(c)] = 0;
    return im;
}

// The bytes the chip must hold in the range after writing source there.
std::string SourceOf(Method m, const ChipCase& c, const Images& im) {
    switch (m) {
        case Method::BootBlockFile: {
            std::string s = im.image;
            s.replace(c.size - kBootBlock, kBootBlock, im.boot_block);
            return s;
        }
        case Method::BackupImage: return im.old_read;
        case Method::Emergency:
        case Method::MenuIncluding:
        case Method::MenuWithout: return im.image;
    }
    return im.image;
}

// Whether a unit that never erases ends other than the source after method:
// programming can only clear bits, so it does whenever the unit had to change.
bool UnitWrongAfter(Method m, const ChipCase& c, const Images& im, Span unit) {
    uint32_t from = unit.start, count = unit.end - unit.start;
    if (m == Method::BackupImage) return im.image.compare(from, count, im.old_chip, from, count) != 0;
    return SourceOf(m, c, im).compare(from, count, im.old_chip, from, count) != 0;
}

// Whether the program's verification of the range must fail, from what the
// fault does to the chip's cells: the oracle of the whole matrix.
bool MustFail(Fault f, Method m, const ChipCase& c, const Images& im) {
    Span range = RangeOf(m, c);
    std::string source = SourceOf(m, c, im);
    for (const Damaged& d : DamageOf(f, c, source)) {
        uint32_t from = std::max(d.span.start, range.start), to = std::min(d.span.end, range.end);
        if (from >= to) continue;
        switch (d.kind) {
            case Damage::EachByteWrong:
            case Damage::ReadsWrong: return true;
            case Damage::Anything: break;
            case Damage::KeepsOld:
                if (source.compare(from, to - from, im.old_chip, from, to - from) != 0) return true;
                break;
            case Damage::UnitWrong:
                // A unit that cannot be erased keeps its bits cleared: it
                // holds the source only when nothing had to change. Before a
                // backup flash, the image flash has changed it.
                if (UnitWrongAfter(m, c, im, d.span)) return true;
                break;
        }
    }
    return false;
}

// A write-protected chip that shows at its first command that it took
// none: every flash stops there, with no retry question.
bool StopsAtFirstCommand(Fault f, const ChipCase& c) { return f == Fault::WriteProtect && c.toggles_at_once; }

// The keys of one run. first_fails: the image flash made before a backup
// flash fails; fails: the flash under test fails; asks: a failed flash asks
// whether to retry.
std::string KeysFor(Method m, Fault f, bool first_fails, bool fails, bool asks = true) {
    std::string k;
    auto answer_retry = [&](bool failed) {
        if (failed && asks) k += " N";
    };
    switch (m) {
        case Method::Emergency: answer_retry(fails); return k.empty() ? "" : "@" + k.substr(1);
        case Method::MenuIncluding:
            k = "DOWN ENTER \"img.bin\" ENTER Y";
            answer_retry(fails);
            k += " ESC";
            break;
        case Method::MenuWithout:
            k = "DOWN DOWN DOWN DOWN DOWN ENTER ENTER \"img.bin\" ENTER";
            // Stuck bits in the boot block make the chip's boot block read
            // other than the file's: proceed anyway, without the boot block.
            if (f == Fault::StuckBits) k += " Y N";
            answer_retry(fails);
            k += " ESC ESC";
            break;
        case Method::BootBlockFile:
            k = "DOWN DOWN DOWN DOWN DOWN ENTER DOWN DOWN ENTER \"bb.bin\" ENTER Y";
            answer_retry(fails);
            k += " ESC ESC";
            break;
        case Method::BackupImage:
            k = "DOWN ENTER \"img.bin\" ENTER Y";
            answer_retry(first_fails);
            k += " DOWN ENTER Y";
            answer_retry(fails);
            k += " ESC";
            break;
    }
    // Leaving after a failed write asks once more.
    if (fails) k += " Y";
    return "@" + k;
}

// The log line with which the flash under test begins.
std::string StartLineOf(Method m) {
    switch (m) {
        case Method::Emergency:
        case Method::MenuIncluding: return "Flashing BIOS including BootBlock";
        case Method::MenuWithout: return "Flashing BIOS without BootBlock";
        case Method::BootBlockFile: return "Flashing BootBlock from bb.bin";
        case Method::BackupImage: return "Flashing backup BIOS to Flash ROM";
    }
    return "";
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    struct Run {
        Result result;
        TraceSummary trace;
        std::string log, screens, dump;
    };

    void SetUp() override {
        const Cell& cell = GetParam();
        const ChipCase& c = *cell.chip;
        images_ = MakeImages(cell.fault, c);
        WriteFile(box_.Work() / "img.bin", images_.image);
        WriteFile(box_.Work() / "bb.bin", images_.boot_block);
    }

    fs::path Machine(const std::string& flash_lines) {
        const ChipCase& c = *GetParam().chip;
        fs::path profile = MachineWithChip(box_, c.id, flash_lines);
        WriteFile(FlashFileOf(profile, c.id), images_.old_chip);
        return profile;
    }

    Run RunCell(const fs::path& profile, const std::string& keys) {
        const Cell& cell = GetParam();
        const ChipCase& c = *cell.chip;
        fs::remove(box_.Work() / "ROMSMITH.LOG");
        fs::remove(box_.Work() / "old.bin");
        fs::path screens = box_.Root() / "screens.txt", dump = box_.Root() / "dump.txt";
        fs::remove(screens);
        std::vector<std::string> words = {"-LOG", "-SAVE", "old.bin"};
        // A chip that ignores every write cannot be put into ID mode: it is
        // written as a forced chip.
        if (cell.fault == Fault::WriteProtect) words.insert(words.begin(), {"-FORCE", c.id});
        if (cell.method == Method::Emergency) words.insert(words.end(), {"-E", "img.bin"});
        if (!keys.empty()) words.push_back("--keys=" + keys);
        // Every unit of the range is written, those the chip already holds
        // too, so each fault place meets the write (the changed-blocks
        // write has its own tests).
        words.push_back("--all-blocks");
        words.push_back("--screen-trace=" + screens.string());
        words.push_back("--screen-dump=" + dump.string());
        Run run;
        run.trace.window_start = uint32_t(0x100000000ull - c.size);
        run.result = RunTraced(box_, On(profile, words), std::ref(run.trace));
        run.log = ReadFile(box_.Work() / "ROMSMITH.LOG");
        run.screens = ReadFile(screens);
        run.dump = ReadFile(dump);
        return run;
    }

    // Chip write cycles of a fault-free run of this cell; with first_only,
    // of the image flash a backup flash follows.
    Run AGoodRun(bool first_only) {
        fs::path profile = Machine("");
        Method m = GetParam().method;
        std::string keys = first_only ? "@DOWN ENTER \"img.bin\" ENTER Y ESC"
                                      : KeysFor(m, Fault::PowerFail, false, false);
        Run good = RunCell(profile, keys);
        EXPECT_EQ(good.result.exit_code, 0) << good.result.err << good.log;
        return good;
    }

    Sandbox box_;
    Images images_;
};

TEST_P(FaultMatrix, EndsVerifiedOrWithAClearFailure) {
    const Cell& cell = GetParam();
    const ChipCase& c = *cell.chip;
    const bool power = cell.fault == Fault::PowerFail;

    uint64_t cut = 0;
    std::vector<std::string> good_log;
    if (power) {
        // The middle of the flash under test.
        uint64_t before = cell.method == Method::BackupImage ? AGoodRun(true).trace.chip_writes : 0;
        Run good = AGoodRun(false);
        good_log = LogLines(good.log);
        cut = (before + good.trace.chip_writes) / 2;
        ASSERT_GT(cut, 1000u);
    }
    const bool stops = StopsAtFirstCommand(cell.fault, c);
    const bool first_fails = stops || (!power && MustFail(cell.fault, Method::MenuIncluding, c, images_));
    const bool fails = stops || (!power && MustFail(cell.fault, cell.method, c, images_));
    fs::path profile = Machine(FaultLines(cell.fault, c, cut));
    Run run = RunCell(profile, power ? KeysFor(cell.method, cell.fault, false, false)
                                     : KeysFor(cell.method, cell.fault, first_fails, fails, !stops));
    std::vector<std::string> log = LogLines(run.log);
    while (!log.empty() && log.back().empty()) log.pop_back();
    SCOPED_TRACE(run.result.err + run.dump);

    // The old BIOS is saved whatever happens next.
    EXPECT_TRUE(ReadFile(box_.Work() / "old.bin") == images_.old_read) << "the backup file is intact";
    EXPECT_TRUE(Contains(log, "BIOS image saved to file old.bin"));

    std::string chip = ReadFile(FlashFileOf(profile, c.id));
    ASSERT_EQ(chip.size(), c.size) << "the chip's file is whole";
    std::string state;
    EXPECT_TRUE(FolderHoldsOnly(
        profile.parent_path(),
        {profile.filename().string(), FlashFileOf(profile, c.id).filename().string(), "cmos.bin"}, &state))
        << state;

    if (power) {
        EXPECT_EQ(run.result.exit_code, 4);
        // The log holds every line up to the cut: those of a good run,
        // ending in the flash under way.
        ASSERT_FALSE(log.empty());
        ASSERT_LE(log.size(), good_log.size());
        EXPECT_TRUE(std::equal(log.begin(), log.end(), good_log.begin())) << run.log;
        // The first write of the run follows the archive of the backup and,
        // for a part of the chip, the line that says what the rest keeps.
        std::vector<std::string> started = log;
        if (started.back().rfind("Chip offsets ", 0) == 0) started.pop_back();
        if (started.back().rfind("Backup image archived to ", 0) == 0) started.pop_back();
        EXPECT_EQ(started.back(), StartLineOf(cell.method));
        EXPECT_TRUE(run.log.size() >= 2 && run.log.compare(run.log.size() - 2, 2, "\r\n") == 0)
            << "the last line was written whole";
        // Nothing outside the range under way was touched.
        Span range = RangeOf(cell.method, c);
        EXPECT_TRUE(chip.substr(0, range.start) == images_.old_chip.substr(0, range.start));
        EXPECT_TRUE(chip.substr(range.end) == images_.old_chip.substr(range.end));
        return;
    }

    // The verdict: on the screen, in the log and in the exit code.
    size_t questions = CountOf(run.screens, "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
    size_t expected_questions = stops ? 0
                                      : size_t(fails) + (cell.method == Method::BackupImage ? size_t(first_fails) : 0);
    EXPECT_EQ(questions, expected_questions);
    const size_t stopped_flashes = CountOf(run.log, "No chip answers at FFF");
    EXPECT_EQ(stopped_flashes, stops ? (cell.method == Method::BackupImage ? 2u : 1u) : 0u) << run.log;
    if (stops) {
        EXPECT_NE(run.log.find("the status read after the first command is the byte that was there before"),
                  std::string::npos)
            << "the window holds data: something is there that takes no command";
    }
    ASSERT_FALSE(log.empty());
    const auto verdict = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
        return line == "Flashing completed successfully" || line == "Flashing failed";
    });
    ASSERT_NE(verdict, log.rend()) << run.log;
    EXPECT_EQ(*verdict, fails ? "Flashing failed" : "Flashing completed successfully");
    if (cell.method == Method::Emergency) {
        EXPECT_EQ(run.result.exit_code, stops ? 1 : fails ? 3 : 0);
        // A good end is heard: three rising beeps (500, 1000, 1500 Hz).
        std::vector<uint16_t> rising = {1193182 / 500, 1193182 / 1000, 1193182 / 1500};
        bool beeped = std::search(run.trace.tone_divisors.begin(), run.trace.tone_divisors.end(), rising.begin(),
                                  rising.end()) != run.trace.tone_divisors.end();
        EXPECT_EQ(beeped, !fails);
    } else {
        EXPECT_EQ(run.result.exit_code, 0);
        bool row8_failed = cell.method == Method::BackupImage ? first_fails : fails;
        EXPECT_NE(run.dump.find(std::string("Last write status: ") + (row8_failed ? "ERROR" : "SUCCESS")),
                  std::string::npos);
        EXPECT_EQ(CountOf(run.screens, "LAST FLASH WRITE WAS UNSUCCESFULL. QUIT ANYHOW [Y/N]?"), size_t(fails));
    }
    if (cell.method == Method::BackupImage) {
        EXPECT_TRUE(Contains(log, "Flashing backup BIOS to Flash ROM"));
    }

    // The chip: the range holds the source except where the fault is, and
    // nothing outside the range changed.
    Span range = RangeOf(cell.method, c);
    std::string source = SourceOf(cell.method, c, images_);
    std::vector<Damaged> damage = DamageOf(cell.fault, c, source);
    EXPECT_TRUE(chip.substr(0, range.start) == images_.old_chip.substr(0, range.start)) << "below the range";
    EXPECT_TRUE(chip.substr(range.end) == images_.old_chip.substr(range.end)) << "above the range";
    size_t wrong = 0;
    for (uint32_t o = range.start; o < range.end; ++o) {
        const Damaged* at = DamageAt(damage, o);
        bool ok = true;
        if (!at) {
            ok = chip[o] == source[o];
        } else {
            switch (at->kind) {
                case Damage::EachByteWrong: ok = chip[o] != source[o]; break;
                case Damage::KeepsOld: ok = chip[o] == images_.old_chip[o]; break;
                case Damage::UnitWrong:
                case Damage::ReadsWrong:
                case Damage::Anything: break;
            }
        }
        if (!ok && ++wrong <= 5) {
            ADD_FAILURE() << "chip offset " << o << ": " << int(uint8_t(chip[o])) << ", written "
                          << int(uint8_t(source[o])) << ", before " << int(uint8_t(images_.old_chip[o]));
        }
    }
    EXPECT_EQ(wrong, 0u);
    for (const Damaged& d : damage) {
        uint32_t from = std::max(d.span.start, range.start), to = std::min(d.span.end, range.end);
        if (d.kind == Damage::UnitWrong && from < to) {
            EXPECT_EQ(chip.compare(from, to - from, source, from, to - from) != 0,
                      UnitWrongAfter(cell.method, c, images_, d.span))
                << "unit at " << d.span.start;
        }
    }

    // The machine is left closed and the log complete.
    EXPECT_TRUE(run.trace.GateOpenedAndClosed()) << "the BIOS write enable is put back at exit";
    EXPECT_EQ(log.back(), kLogEndLine);
    EXPECT_TRUE(Contains(log, "Exiting RomSmith..."));
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(AllCells()), [](const auto& instance) {
    return std::string(FaultName(instance.param.fault)) + "__" + MethodName(instance.param.method) + "__" +
           instance.param.chip->name;
});

}  // namespace
}  // namespace romsmith::e2e
