// The main batch and menu flows under both write-gate policies: the session
// gate of the emulated PC and the real machine's gate per write. Each flow
// ends with the same chip, files and log lines either way; only the gate's
// openings differ, read from the bus trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gate_watch.h"
#include "support/log_lines.h"
#include "support/menu_bench.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

enum class Policy { Session, PerWrite };

// What one flow leaves behind, for the checks of its case.
struct FlowRun {
    Result result;
    GateWatch gate;
    std::vector<std::string> log;
    std::string chip;
};

// A flow on the test board: kOldImage on the chip, new.bin and boot.boo in
// the working folder.
struct Flow {
    const char* name;
    std::vector<std::string> words;
    std::string keys;  // a key script; empty: a batch run
    int write_ranges;  // the ranges written: each opens the gate per write
    std::function<void(const FlowRun&, const Sandbox&)> check;
};

const std::string kOldImage = RandomImage(kChipSize, 11);
const std::string kNewImage = RandomImage(kChipSize, 12);
const std::string kBootBlockFile = RandomImage(kBootBlock, 13);

std::string Archived(const Sandbox& box) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(box.Data() / "romsmith" / "backups", ec))
        return ReadFile(entry.path());
    return {};
}

const Flow kFlows[] = {
    {"BatchEmergencyFlash",
     {"-E", "new.bin"},
     {},
     1,
     [](const FlowRun& run, const Sandbox& box) {
         EXPECT_TRUE(run.chip == kNewImage) << "the chip holds new.bin";
         EXPECT_TRUE(Archived(box) == kOldImage) << "the chip as it was is archived";
         EXPECT_TRUE(LoggedInOrder(run.log, {"Entering emergency mode", "Flashing 262144b long BIOS image to 0",
                                             "Flashing completed successfully", "Exiting RomSmith..."}))
             << LogText(run.log);
     }},
    {"BatchSave",
     {"-SAVE", "saved.bin", "-QUIT"},
     {},
     0,
     [](const FlowRun& run, const Sandbox& box) {
         EXPECT_TRUE(run.chip == kOldImage);
         EXPECT_TRUE(ReadFile(box.Work() / "saved.bin") == kOldImage) << "the saved image is the chip's contents";
         EXPECT_TRUE(Archived(box).empty()) << "nothing was written, so nothing is archived";
         EXPECT_TRUE(LoggedInOrder(run.log, {"BIOS image saved to file saved.bin", "Exiting RomSmith..."}))
             << LogText(run.log);
     }},
    {"MenuFlashIncluding",
     {},
     Keys().Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y ESC").Script(),
     1,
     [](const FlowRun& run, const Sandbox& box) {
         EXPECT_TRUE(run.chip == kNewImage) << "the chip holds new.bin";
         EXPECT_TRUE(Archived(box) == kOldImage);
         EXPECT_TRUE(LoggedInOrder(
             run.log,
             {"RomSmith running in interactive mode", "Flashing BIOS including BootBlock",
              "Flashing 262144b long BIOS image to 0", "Flashing completed successfully", "Exiting RomSmith..."}))
             << LogText(run.log);
     }},
    {"MenuFlashBootBlock",
     {},
     Keys()
         .Choose(main_item::kAdvanced)
         .Choose(advanced_item::kFlashBootBlock)
         .Type("boot.boo")
         .Press("ENTER Y ESC ESC")
         .Script(),
     1,
     [](const FlowRun& run, const Sandbox& box) {
         EXPECT_TRUE(run.chip.substr(kChipSize - kBootBlock) == kBootBlockFile) << "the top 8 KB hold boot.boo";
         EXPECT_TRUE(run.chip.substr(0, kChipSize - kBootBlock) == kOldImage.substr(0, kChipSize - kBootBlock))
             << "the rest of the chip keeps its contents";
         EXPECT_TRUE(Archived(box) == kOldImage);
         EXPECT_TRUE(
             LoggedInOrder(run.log, {"Flashing BootBlock from boot.boo", "Flashing 8192b long BIOS image to 253952",
                                     "Flashing completed successfully", "Exiting RomSmith..."}))
             << LogText(run.log);
     }},
};

struct GateFlowCase {
    const Flow* flow;
    Policy policy;
};

void PrintTo(const GateFlowCase& c, std::ostream* out) {
    *out << c.flow->name << (c.policy == Policy::Session ? " with the session gate" : " with the gate per write");
}

class GatePolicies : public ::testing::TestWithParam<GateFlowCase> {};

TEST_P(GatePolicies, TheFlowEndsAsWithEitherGateAndTheGateOpensAsThePolicySays) {
    const Flow& flow = *GetParam().flow;
    const bool per_write = GetParam().policy == Policy::PerWrite;
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6");
    WriteFile(FlashFileOf(profile, "BFB6"), kOldImage);
    WriteFile(box.Work() / "new.bin", kNewImage);
    WriteFile(box.Work() / "boot.boo", kBootBlockFile);

    std::vector<std::string> args{"--screen=headless", per_write ? "--write-gate=per-write" : "--write-gate=session",
                                  "-LOG"};
    if (!flow.keys.empty()) args.push_back("--keys=" + flow.keys);
    args.insert(args.end(), flow.words.begin(), flow.words.end());
    FlowRun run;
    run.result = RunTraced(box, On(profile, args), std::ref(run.gate));
    run.log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    run.chip = ReadFile(FlashFileOf(profile, "BFB6"));

    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    flow.check(run, box);

    // Every write cycle finds the gate open (detection's commands too, so
    // even a save has some), and the run leaves it closed.
    EXPECT_EQ(run.gate.closed_chip_write, "") << "a write cycle reached the chip with the gate closed";
    EXPECT_EQ(run.gate.narrow_gate_writes, 0u);
    EXPECT_GT(run.gate.chip_writes_open, 0u);
    EXPECT_FALSE(run.gate.open()) << "the run ended with the gate open";
    // Per write: once for detection and the backup read, then once for each
    // range written. The session gate opens once, at the chip's selection.
    const int openings = per_write ? 1 + flow.write_ranges : 1;
    EXPECT_EQ(run.gate.openings, openings);
    if (per_write) {
        EXPECT_EQ(Count(run.log, "Flash write access on"), size_t(openings)) << LogText(run.log);
        EXPECT_EQ(Count(run.log, "Flash write access off"), size_t(openings));
        EXPECT_EQ(run.gate.key_reads_open, 0u) << "a key wait found the gate open";
    } else {
        EXPECT_FALSE(Contains(run.log, "Flash write access on")) << LogText(run.log);
    }
}

std::vector<GateFlowCase> AllCases() {
    std::vector<GateFlowCase> cases;
    for (const Flow& flow : kFlows) {
        for (Policy policy : {Policy::Session, Policy::PerWrite}) cases.push_back({&flow, policy});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Flows, GatePolicies, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<GateFlowCase>& param) {
                             return std::string(param.param.flow->name) +
                                    (param.param.policy == Policy::Session ? "_Session" : "_PerWrite");
                         });

}  // namespace
}  // namespace romsmith::e2e
