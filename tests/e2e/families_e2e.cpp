// An emergency flash on one chip of every command family and every
// organisation: the program's own erase and program routines against the
// emulated parts, verified by the program and checked in the chip's file.
#include <gtest/gtest.h>

#include "run_program.h"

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
        WriteFile(profile, std::string("[flash]\nid = \"") + c.chip_id + "\"\ncontents = \"flash-" + c.chip_id +
                               ".bin\"\n");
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
                      FamilyCase{"atmel_register_pairs", "1FE9", 256}, FamilyCase{"jedec_hub_locks", "BF1B", 384},
                      FamilyCase{"winbond_hub_locks", "DA34", 512}, FamilyCase{"winbond_blocks", "DA31", 128},
                      FamilyCase{"macronix_12v", "C211", 128}, FamilyCase{"macronix_sectors", "C2F6", 2048},
                      FamilyCase{"macronix_chip", "C26B", 2048}, FamilyCase{"sst28_sector_write", "BF04", 512},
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

INSTANTIATE_TEST_SUITE_P(
    Organisations, PartialWrite,
    ::testing::Values(FamilyCase{"sectored", "BFB6", 256}, FamilyCase{"whole_chip", "DA8C", 256},
                      FamilyCase{"whole_chip_zero_first", "89B4", 128}, FamilyCase{"page_write", "BF01", 128},
                      FamilyCase{"sector_write", "BF13", 512}, FamilyCase{"sst28_sector_write", "BF04", 512}),
    [](const auto& instance) { return std::string(instance.param.family); });

}  // namespace
}  // namespace romsmith::e2e
