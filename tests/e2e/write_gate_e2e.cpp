// When the chipset's flash write access is on, read from the bus trace: the
// test board's gate is bit 18 of register 4Ch of its PIIX4E (00:07.0).
// Every write cycle to the chip must find the gate open; with the gate per
// write no key wait may find it open, while the session gate stays open
// through the menus as it always did.
#include <gtest/gtest.h>

#include "support/gate_watch.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr size_t kChipSize = 256 * 1024;

struct GateCase {
    const char* name;
    const char* gate;  // the --write-gate value
    std::vector<std::string> words;
    bool flashes;                  // the chip ends holding new.bin
    bool key_waits_see_it;         // some key wait finds the gate open
    const char* flash_lines = "";  // the chip's faults
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

class WriteGateTiming : public ::testing::TestWithParam<GateCase> {};

TEST_P(WriteGateTiming, ChipWritesFindItOpenAndKeyWaitsAsThePolicySays) {
    const GateCase& c = GetParam();
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6", c.flash_lines);
    WriteFile(FlashFileOf(profile, "BFB6"), RandomImage(kChipSize, 1));
    const std::string image = RandomImage(kChipSize, 2);
    WriteFile(box.Work() / "new.bin", image);

    std::vector<std::string> args{"--screen=headless", std::string("--write-gate=") + c.gate, "-LOG"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    GateWatch watch;
    const Result r = RunTraced(box, On(profile, args), std::ref(watch));

    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(watch.narrow_gate_writes, 0u);
    EXPECT_GT(watch.chip_writes_open, 0u);
    EXPECT_EQ(watch.closed_chip_write, "") << "a write cycle reached the chip with the gate closed";
    EXPECT_EQ(watch.key_reads_open > 0, c.key_waits_see_it);
    EXPECT_FALSE(watch.open()) << "the run ended with the gate open";
    EXPECT_EQ(ReadFile(FlashFileOf(profile, "BFB6")) == image, c.flashes);
}

const std::vector<std::string> kMenuFlash{"--keys=@HOME DOWN ENTER \"new.bin\" ENTER Y ESC"};
// The menu flash, then the backup flash (the old image back), then Escape.
const std::vector<std::string> kMenuFlashTwice{
    "--keys=@HOME DOWN ENTER \"new.bin\" ENTER Y HOME DOWN DOWN ENTER Y ESC"};
// A flash that fails its verification: N to the retry question, then Escape
// and Y to quit anyhow.
const std::vector<std::string> kMenuFlashFailing{"--keys=@HOME DOWN ENTER \"new.bin\" ENTER Y N ESC Y"};
// Redetect Flash ROM, then Escape.
const std::vector<std::string> kMenuRedetect{"--keys=@HOME DOWN DOWN DOWN ENTER ESC"};

INSTANTIATE_TEST_SUITE_P(Policies, WriteGateTiming,
                         ::testing::Values(GateCase{"SessionMenus", "session", kMenuFlash, true, true},
                                           GateCase{"PerWriteMenus", "per-write", kMenuFlash, true, false},
                                           GateCase{"PerWriteTwoFlashes", "per-write", kMenuFlashTwice, false, false},
                                           GateCase{"PerWriteRetryQuestion", "per-write", kMenuFlashFailing, false,
                                                    false, "program_fails_at = [0x100]\n"},
                                           GateCase{"PerWriteRedetect", "per-write", kMenuRedetect, false, false},
                                           GateCase{"PerWriteBatch", "per-write", {"-E", "new.bin"}, true, false},
                                           GateCase{"PerWriteUnlock", "per-write", {"-UNLOCK"}, false, false}),
                         [](const ::testing::TestParamInfo<GateCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace romsmith::e2e
