// A chip whose program row is known to leave it half-written (the SST
// 28SF040A: the program erases 256-byte sectors, the part 128-byte ones) is
// refused before anything is archived or erased, naming the disagreement;
// --known-risk writes it anyway, and the part then fails as its record says.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/log_lines.h"
#include "support/menu_bench.h"
#include "support/run_program.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr size_t kSst28Size = 512 * 1024;
constexpr uint32_t kChipBase = 0xFFF80000;
const std::string kDisagreement =
    "SST 28x040(A) series (5V/3V/2.7V) (BF04): the program erases 256-byte sectors, the record has 128-byte ones";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool NothingArchived(const Sandbox& box) { return !fs::exists(box.Data() / "romsmith" / "backups"); }

// The sector erase of the SST 28SF parts: 20h then D0h to the sector.
struct SectorEraseWatch {
    uint64_t erases = 0;
    bool set_up = false;

    void operator()(std::string_view line) {
        const TraceLine t = ParseTraceLine(line);
        if (t.kind != "MW8" || t.address < kChipBase) return;
        if (set_up && t.value == 0xD0) ++erases;
        set_up = t.value == 0x20;
    }
};

TEST(KnownRisk, AWriteToTheSst28sf040aIsRefusedBeforeItsFirstErase) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BF04");
    const std::string old_bios = RandomImage(kSst28Size, 31);
    WriteFile(FlashFileOf(profile, "BF04"), old_bios);
    WriteFile(box.Work() / "new.bin", RandomImage(kSst28Size, 32));

    SectorEraseWatch watch;
    const Result run = RunTraced(box, On(profile, {"-LOG", "-E", "new.bin"}), std::ref(watch));
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "Write refused, nothing was written: " + kDisagreement)) << run.out;
    EXPECT_TRUE(Has(run.out, "--known-risk writes it anyway"));
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), kDisagreement));
    EXPECT_EQ(watch.erases, 0u);
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BF04")) == old_bios) << "the chip is as it was";
    EXPECT_TRUE(NothingArchived(box)) << "refused before the archive";
}

TEST(KnownRisk, KnownRiskWritesItAndTheRecordedFaultShows) {
    struct Case {
        const char* name;
        std::string chip;  // before the run
        int exit_code;
        const char* said;
    };
    const Case cases[] = {
        // An erased chip needs no erase: the write takes.
        {"erased chip", std::string(kSst28Size, '\xFF'), 0, "Flashing completed successfully"},
        // Over an older BIOS half of each 256 bytes stays unerased.
        {"older BIOS", RandomImage(kSst28Size, 31), 3, "Verification failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const fs::path profile = MachineWithChip(box, "BF04");
        WriteFile(FlashFileOf(profile, "BF04"), c.chip);
        const std::string image = RandomImage(kSst28Size, 32);
        WriteFile(box.Work() / "new.bin", image);
        const Result run = box.Run(On(profile, {"--known-risk", "--assume=no", "-E", "new.bin"}));
        EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
        EXPECT_TRUE(Has(run.out, "Written with --known-risk although " + kDisagreement)) << run.out;
        EXPECT_TRUE(Has(run.out, c.said)) << run.out;
        EXPECT_FALSE(NothingArchived(box)) << "the chip as it was is archived first";
        if (c.exit_code == 0) {
            EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BF04")) == image);
        }
    }
}

// From the menus the refusal returns to the menu, the chip as it was.
TEST(KnownRisk, TheMenusFlashIsRefusedAndTheMenuComesBack) {
    Bench bench("BF04");
    const std::string old_bios = RandomImage(kSst28Size, 31);
    bench.SetChip(old_bios);
    WriteFile(bench.Work() / "new.bin", RandomImage(kSst28Size, 32));
    const MenuRun run = bench.Run(Keys().Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y ESC"), {});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Contains(run.log, "Write refused, nothing was written: " + kDisagreement)) << LogText(run.log);
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BIOS including BootBlock", "Exiting RomSmith..."}))
        << LogText(run.log);
    EXPECT_TRUE(bench.Chip() == old_bios);
    EXPECT_TRUE(NothingArchived(bench.Box()));
}

// A chip whose disagreement leaves it as it was (it is not detected, or
// every program step fails) is not refused: the write fails loudly by
// itself. The SST 39SF020A has no disagreement at all.
TEST(KnownRisk, OnlyAHalfWritingDisagreementIsRefused) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6");
    WriteFile(FlashFileOf(profile, "BFB6"), RandomImage(kChipSize, 33));
    WriteFile(box.Work() / "new.bin", RandomImage(kChipSize, 34));
    const Result run = box.Run(On(profile, {"-E", "new.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_FALSE(Has(run.out, "known-risk")) << run.out;
}

}  // namespace
}  // namespace romsmith::e2e
