// An emergency flash on one chip of every command family and every
// organisation: the program's own erase and program routines against the
// emulated parts, verified by the program and checked in the chip's file.
// Two families have no part that works the way the program's rows say (the
// SST 28SF040A sector write, the AT49LH register-pair hubs): there the
// program has to fail loudly.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_program.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

struct FamilyCase {
    const char* family;
    const char* chip_id;
    uint32_t size_kb;
};

class EveryFamily : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(EveryFamily, EmergencyFlashWritesAndVerifiesTheWholeChip) {
    const FamilyCase& c = GetParam();
    Sandbox box;
    std::vector<std::string> base;
    fs::path profile;
    if (c.size_kb > 1024) {
        // The 440BX board decodes at most the top 1 MB: larger parts sit on a
        // board without PCI, placed with -BASE.
        profile = box.Root() / "machine" / "big.toml";
        fs::create_directories(profile.parent_path());
        WriteFile(profile,
                  std::string("[flash]\nid = \"") + c.chip_id + "\"\ncontents = \"flash-" + c.chip_id + ".bin\"\n");
        char base_text[16];
        std::snprintf(base_text, sizeof base_text, "%08X", uint32_t(0x100000000ull - c.size_kb * 1024ull));
        base = {"-BASE", base_text};
    } else {
        profile = MachineWithChip(box, c.chip_id);
    }
    fs::path flash_file = profile.parent_path() / (std::string("flash-") + c.chip_id + ".bin");

    std::vector<std::string> quit = base;
    quit.push_back("-QUIT");
    ASSERT_EQ(box.Run(On(profile, quit)).exit_code, 0);
    ASSERT_EQ(fs::file_size(flash_file), c.size_kb * 1024u);

    // Twice: the second write has to erase what the first one programmed.
    for (unsigned pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        std::string image = RandomImage(c.size_kb * 1024, c.size_kb * 10 + pass);
        WriteFile(box.Work() / "new.bin", image);
        fs::remove(box.Work() / "ROMSMITH.LOG");
        std::vector<std::string> flash = base;
        for (const char* w : {"-LOG", "-E", "new.bin"}) flash.push_back(w);
        fs::path dump = box.Root() / "screen.txt";
        flash.push_back("--screen-dump=" + dump.string());
        Result run = box.Run(On(profile, flash));
        std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        EXPECT_EQ(run.exit_code, 0) << run.err << ReadFile(dump) << log;
        EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
        EXPECT_TRUE(ReadFile(flash_file) == image) << "the chip holds the image";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, EveryFamily,
    ::testing::Values(FamilyCase{"jedec_sectors", "0120", 128}, FamilyCase{"jedec_chip_erase", "DA8C", 256},
                      FamilyCase{"intel", "8994", 128}, FamilyCase{"twelve_volt_pulse", "89B4", 128},
                      FamilyCase{"twelve_volt_embedded", "0129", 256}, FamilyCase{"page_write", "BF01", 128},
                      FamilyCase{"sharp", "B0C9", 1024}, FamilyCase{"intel_hub_locks", "89AD", 512},
                      FamilyCase{"jedec_hub_locks", "BF1B", 384}, FamilyCase{"winbond_hub_locks", "DA34", 512},
                      FamilyCase{"winbond_blocks", "DA31", 128}, FamilyCase{"macronix_12v", "C211", 128},
                      FamilyCase{"macronix_sectors", "C2F6", 2048}, FamilyCase{"macronix_chip", "C26B", 2048},
                      FamilyCase{"sst29_sector_write", "BF13", 512}, FamilyCase{"atmel_chip_erase", "1F03", 64},
                      FamilyCase{"atmel_page_write", "1F35", 128}),
    [](const auto& instance) { return std::string(instance.param.family); });

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

class PartialWrite : public ::testing::TestWithParam<FamilyCase> {};

// A file smaller than the chip ends at the chip's last byte; every byte
// below it keeps what the chip held, whichever way the chip is written:
// blocks, pages and sectors below the file untouched, and the whole-chip
// parts whose blanking step would otherwise zero the rest. The file is one
// 32 KB piece, the smallest that can be read.
TEST_P(PartialWrite, ASmallFileKeepsTheRestOfTheChip) {
    const FamilyCase& c = GetParam();
    Sandbox box;
    fs::path profile = MachineWithChip(box, c.chip_id);
    fs::path flash_file = FlashFileOf(profile, c.chip_id);
    std::string before = RandomImage(c.size_kb * 1024, 77);
    WriteFile(flash_file, before);
    const size_t top_size = 32 * 1024;
    std::string top = RandomImage(top_size, 78);
    WriteFile(box.Work() / "top.bin", top);
    Result run = box.Run(On(profile, {"-E", "top.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string after = ReadFile(flash_file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after.substr(after.size() - top_size) == top) << "the file sits at the top";
    EXPECT_TRUE(after.substr(0, after.size() - top_size) == before.substr(0, before.size() - top_size))
        << "the rest keeps its contents";
}

INSTANTIATE_TEST_SUITE_P(Organisations, PartialWrite,
                         ::testing::Values(FamilyCase{"sectored", "BFB6", 256}, FamilyCase{"whole_chip", "DA8C", 256},
                                           FamilyCase{"whole_chip_zero_first", "89B4", 128},
                                           FamilyCase{"page_write", "BF01", 128},
                                           FamilyCase{"sector_write", "BF13", 512}),
                         [](const auto& instance) { return std::string(instance.param.family); });

// A 12-volt part that pulses its erase needs every byte at 00h before the
// erase, or the cells programmed least erase past zero; a part with an
// embedded erase programs them itself, and is given none. Read from the bus
// trace: each program set-up (40h) followed by 00h at an address, up to the
// first erase command (20h 20h or 30h 30h).
struct ZeroFirstCase {
    const char* name;
    const char* chip_id;
    bool zeroed_first;
};

void PrintTo(const ZeroFirstCase& c, std::ostream* out) { *out << c.name; }

class ZeroBeforeErase : public ::testing::TestWithParam<ZeroFirstCase> {};

TEST_P(ZeroBeforeErase, PulseErasePartsAreZeroedFirstAndEmbeddedOnesAreNot) {
    const ZeroFirstCase& c = GetParam();
    constexpr uint32_t kSize = 128 * 1024;
    constexpr uint32_t kWindow = uint32_t(0x100000000ull - kSize);
    Sandbox box;
    const fs::path profile = MachineWithChip(box, c.chip_id);
    WriteFile(FlashFileOf(profile, c.chip_id), RandomImage(kSize, 31));
    const std::string image = RandomImage(kSize, 32);
    WriteFile(box.Work() / "new.bin", image);

    std::vector<bool> zeroed(kSize);
    bool erase_started = false;
    uint32_t previous = 0x100;  // the chip write before, none yet
    const Result run = RunTraced(box, On(profile, {"-E", "new.bin"}), [&](std::string_view line) {
        const TraceLine t = ParseTraceLine(line);
        if (t.kind != "MW8" || t.address < kWindow || erase_started) return;
        if (previous == 0x40 && t.value == 0x00) zeroed[t.address - kWindow] = true;
        erase_started = (t.value == 0x20 || t.value == 0x30) && previous == t.value;
        previous = t.value;
    });

    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, c.chip_id)) == image);
    EXPECT_TRUE(erase_started) << "the chip was never erased";
    const auto count = size_t(std::count(zeroed.begin(), zeroed.end(), true));
    EXPECT_EQ(count, c.zeroed_first ? kSize : 0u) << "bytes set to 00h before the erase";
}

INSTANTIATE_TEST_SUITE_P(TwelveVolt, ZeroBeforeErase,
                         ::testing::Values(ZeroFirstCase{"PulseErase28F010", "89B4", true},
                                           ZeroFirstCase{"EmbeddedErase28F010A", "01A2", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

class PartDisagrees : public ::testing::TestWithParam<FamilyCase> {};

// The part follows the record of the real chip where the program's row
// disagrees with it: a flash over an older BIOS is refused by the program's
// own verify and never reported as done (the write the program refuses
// for a half-written chip is asked for with --known-risk).
TEST_P(PartDisagrees, AFlashOverAnOldBiosFailsLoudly) {
    const FamilyCase& c = GetParam();
    Sandbox box;
    fs::path profile = MachineWithChip(box, c.chip_id);
    WriteFile(FlashFileOf(profile, c.chip_id), RandomImage(c.size_kb * 1024, 5));
    WriteFile(box.Work() / "new.bin", RandomImage(c.size_kb * 1024, 6));
    Result run = box.Run(On(profile, {"--known-risk", "-LOG", "-E", "new.bin"}));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(run.exit_code, 0) << log;
    EXPECT_NE(log.find("Flashing failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Flashing completed successfully"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Families, PartDisagrees,
                         ::testing::Values(FamilyCase{"sst28_sector_write", "BF04", 512},
                                           FamilyCase{"atmel_register_pairs", "1FE9", 256}),
                         [](const auto& instance) { return std::string(instance.param.family); });

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// The W39V040A as it was tested on real hardware: erased by 80h/30h, one
// command per 64 KB block, and no 50h block commands, which it does not have.
TEST(W39V040A, EachSixtyFourKilobyteBlockIsErasedBy30hAndTheImageVerifies) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "DA3D");
    WriteFile(FlashFileOf(profile, "DA3D"), RandomImage(512 * 1024, 30));
    const std::string image = RandomImage(512 * 1024, 31);
    WriteFile(box.Work() / "new.bin", image);
    std::vector<std::pair<uint32_t, uint32_t>> cycles;  // the chip's write cycles in order
    std::vector<uint32_t> erased_at;
    size_t other_erases = 0;
    Result run = RunTraced(box, On(profile, {"-LOG", "-E", "new.bin"}), [&](std::string_view text) {
        const TraceLine line = ParseTraceLine(text);
        if (line.kind != "MW8" || line.address < 0xFFF80000) return;
        cycles.push_back({line.address & 0x7FFFF, line.value});
        const size_t n = cycles.size();
        if (n < 6) return;
        const bool setup = cycles[n - 6] == std::pair<uint32_t, uint32_t>{0x5555, 0xAA} &&
                           cycles[n - 5] == std::pair<uint32_t, uint32_t>{0x2AAA, 0x55} &&
                           cycles[n - 4] == std::pair<uint32_t, uint32_t>{0x5555, 0x80} &&
                           cycles[n - 3] == std::pair<uint32_t, uint32_t>{0x5555, 0xAA} &&
                           cycles[n - 2] == std::pair<uint32_t, uint32_t>{0x2AAA, 0x55};
        if (!setup) return;
        if (cycles[n - 1].second == 0x30) {
            erased_at.push_back(cycles[n - 1].first);
        } else {
            ++other_erases;
        }
    });
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(run.exit_code, 0) << run.err << log;
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
    const std::vector<uint32_t> blocks = {0x00000, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000};
    std::vector<uint32_t> sorted = erased_at;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, blocks) << "one 30h erase at the start of each 64 KB block";
    EXPECT_EQ(other_erases, 0u) << "no 50h or other erase commands";
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "DA3D")) == image) << "the chip holds the image";
}

}  // namespace
}  // namespace romsmith::e2e
