// --verify=FILE compares the chip with an image and writes nothing: exit 0
// when the chip holds it, 7 when not, with a failed flash's verify detail.
// On a board whose chipset gates flash writes, the gate opens for detection
// alone; the bus trace shows no erase or program cycle.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/gate_watch.h"
#include "support/log_lines.h"
#include "support/run_program.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr size_t kChipSize = 256 * 1024;  // the SST 39SF020A of both boards
constexpr uint32_t kChipBase = 0xFFFC0000;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool NothingArchived(const Sandbox& box) { return !fs::exists(box.Data() / "romsmith" / "backups"); }

// The JEDEC commands that change a cell: A0h (program) and 80h (erase
// set-up), each the third cycle at 5555h.
struct ChipCommandWatch {
    uint64_t chip_writes = 0;
    uint64_t programs = 0;
    uint64_t erases = 0;

    void operator()(std::string_view line) {
        const TraceLine t = ParseTraceLine(line);
        if ((t.kind != "MW8" && t.kind != "MWB") || t.address < kChipBase) return;
        ++chip_writes;
        if (t.kind == "MW8" && t.address - kChipBase == 0x5555) {
            programs += t.value == 0xA0 ? 1 : 0;
            erases += t.value == 0x80 ? 1 : 0;
        }
    }
};

std::string StartDefaultMachine(const Sandbox& box) {
    EXPECT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    return ReadFile(box.DefaultMachine() / "flash.bin");
}

TEST(VerifyOnly, AnImageTheChipHoldsEndsWithZeroAndOneThatDiffersWithSeven) {
    Sandbox box;
    const std::string chip = StartDefaultMachine(box);
    std::string changed = chip;
    for (size_t i = 0x1234; i < 0x1234 + 76; ++i) changed[i] = char(~changed[i]);
    WriteFile(box.Work() / "same.bin", chip);
    WriteFile(box.Work() / "changed.bin", changed);

    const Result same = box.Run({"-LOG", "--verify=same.bin"});
    EXPECT_EQ(same.exit_code, 0) << same.err;
    EXPECT_TRUE(Has(same.out, "Verifying data: 100%")) << same.out;
    EXPECT_TRUE(Has(same.out, "Verification passed"));
    EXPECT_TRUE(Has(same.out, "The chip holds same.bin"));
    EXPECT_TRUE(Contains(ReadLogLines(box.Work() / "ROMSMITH.LOG"), "The chip holds same.bin"));

    const Result differs = box.Run({"-LOG", "--verify=changed.bin"});
    EXPECT_EQ(differs.exit_code, 7) << differs.err;
    EXPECT_TRUE(Has(differs.out, "Verification failed: 1 of 32 parts differ")) << differs.out;
    EXPECT_TRUE(Has(differs.out, "The chip does not hold changed.bin"));
    // The detail of a failed flash's verification: where, what, how many.
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Verify FAILED at 00001234 (FFFC1234)")) << log;
    EXPECT_TRUE(Has(log, "76 bytes differ in blocks 00001000-00001FFF")) << log;

    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == chip) << "the chip is as it was";
    EXPECT_TRUE(NothingArchived(box)) << "a compare is no write: nothing to archive";
}

// A smaller image is compared with the chip's top, as -E would place it.
TEST(VerifyOnly, ASmallerImageIsComparedWithTheChipsTop) {
    Sandbox box;
    const std::string chip = StartDefaultMachine(box);
    constexpr size_t kPiece = 64 * 1024;
    WriteFile(box.Work() / "top.bin", chip.substr(kChipSize - kPiece));
    WriteFile(box.Work() / "bottom.bin", chip.substr(0, kPiece));

    const Result top = box.Run({"--verify=top.bin"});
    EXPECT_EQ(top.exit_code, 0) << top.out << top.err;
    const Result bottom = box.Run({"--verify=bottom.bin"});
    EXPECT_EQ(bottom.exit_code, 7) << bottom.out << bottom.err;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == chip);
}

// The files -E refuses, --verify refuses the same way: exit 1, the reason
// said, the chip untouched. Its content is not checked: nothing is written.
TEST(VerifyOnly, FilesThatEWouldRefuseAreRefused) {
    struct Case {
        const char* name;
        std::string contents;  // empty with make false: no file
        bool make;
        const char* said;
    };
    const Case cases[] = {
        {"missing.bin", "", false, "missing.bin"},
        {"empty.bin", "", true, "Image file empty.bin is empty: nothing compared"},
        {"large.bin", std::string(kChipSize + 32768, 'x'), true, "FILE SIZE DOES NOT MATCH FLASH ROM CHIP SIZE!"},
        {"odd.bin", std::string(200000, 'x'), true, "its size is not a multiple of 32768 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const std::string chip = StartDefaultMachine(box);
        if (c.make) WriteFile(box.Work() / c.name, c.contents);
        const Result run = box.Run({"-LOG", std::string("--verify=") + c.name});
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_TRUE(Has(run.out + ReadFile(box.Work() / "ROMSMITH.LOG"), c.said)) << run.out;
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == chip);
    }
    // An all-FFh image fails the image checks of a flash, but it is what an
    // erased chip holds: a compare takes it.
    Sandbox box;
    StartDefaultMachine(box);
    WriteFile(box.Work() / "erased.bin", std::string(kChipSize, '\xFF'));
    EXPECT_EQ(box.Run({"--verify=erased.bin"}).exit_code, 7);
}

// The words that write the chip cannot go with --verify: refused before
// anything runs. The file compared is an input: no save may land on it.
TEST(VerifyOnly, WordsThatWriteAreRefusedAndTheFileIsKept) {
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"-E", "x.bin"}, {"--write=x.bin"}, {"-repair"}, {"/UNLOCK"}}) {
        SCOPED_TRACE(words[0]);
        Sandbox box;
        std::vector<std::string> args{"--verify=x.bin"};
        args.insert(args.end(), words.begin(), words.end());
        const Result run = box.Run(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(Has(run.err, "--verify writes nothing: ")) << run.err;
        EXPECT_FALSE(fs::exists(box.DefaultMachine())) << "nothing ran";
    }
    Sandbox box;
    const std::string chip = StartDefaultMachine(box);
    std::string other = chip;
    other[100] = char(~other[100]);
    WriteFile(box.Work() / "x.bin", other);
    const Result saved_over = box.Run({"--verify=x.bin", "-SAVE", "x.bin"});
    EXPECT_NE(saved_over.exit_code, 0) << saved_over.out;
    EXPECT_TRUE(ReadFile(box.Work() / "x.bin") == other) << "the file compared was not written over";
}

// On a board that gates flash writes, the gate opens once, for detection,
// whose ID commands are writes, and is closed before the compare; no cycle
// erases or programs, whatever the gate policy asked for.
TEST(VerifyOnly, OnAGatedBoardTheGateOpensForDetectionAloneAndNothingIsWritten) {
    for (const char* policy : {"--write-gate=session", "--write-gate=per-write"}) {
        for (bool equal : {true, false}) {
            SCOPED_TRACE(std::string(policy) + (equal ? " equal" : " differing"));
            Sandbox box;
            const fs::path profile = MachineWithChip(box, "BFB6");
            const std::string chip = RandomImage(kChipSize, 21);
            WriteFile(FlashFileOf(profile, "BFB6"), chip);
            WriteFile(box.Work() / "image.bin", equal ? chip : RandomImage(kChipSize, 22));

            GateWatch gate;
            ChipCommandWatch commands;
            const Result run = RunTraced(box, On(profile, {"--screen=plain", policy, "-LOG", "--verify=image.bin"}),
                                         [&](std::string_view line) {
                                             gate(line);
                                             commands(line);
                                         });
            EXPECT_EQ(run.exit_code, equal ? 0 : 7) << run.out << run.err;
            EXPECT_EQ(gate.openings, 1) << "once, for detection";
            EXPECT_FALSE(gate.open()) << "the run ended with the gate open";
            EXPECT_EQ(gate.closed_chip_write, "");
            EXPECT_GT(gate.chip_writes_open, 0u) << "detection's ID commands";
            EXPECT_EQ(commands.programs, 0u);
            EXPECT_EQ(commands.erases, 0u);
            EXPECT_EQ(commands.chip_writes, gate.chip_writes_open) << "every chip write was detection's";
            const std::vector<std::string> log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
            EXPECT_EQ(Count(log, "Flash write access on"), 1u) << LogText(log);
            EXPECT_TRUE(LoggedInOrder(
                log, {"Flash write access on", "Flash write access off", "Comparing the chip with image.bin"}))
                << LogText(log);
            EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == chip);
            EXPECT_TRUE(NothingArchived(box));
        }
    }
}

}  // namespace
}  // namespace romsmith::e2e
