/*
 * Runs port, memory and wait operations on an emulated PC and compares the whole trace text, so an
 * extra line fails as surely as a malformed one. One test captures the trace in a string stream;
 * the other sends it to a file and reads that back once saving the state has flushed it.
 */
#include "dos_runtime/bus_trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "machine/state_file.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

TEST(BusTrace, LinesHaveTheContractsForms) {
    auto pc = MakePc();
    pc->Out8(Port(0x92), 0x02);  // A20 on, or bit 20 of every address is 0
    std::ostringstream out;
    // Tracing starts after the port 92h write, which therefore has no line in the expected text.
    pc->SetTrace(&out);

    pc->Out8(Port(0x70), 0x10);
    pc->In8(Port(0x71));
    pc->Out16(Port(0xC000), 0xABCD);
    pc->Out32(Port(0x0CF8), 0x80000000);
    pc->In32(Port(0x0CFC));  // nobody answers
    // The FFFCxxxxh addresses lie far above 10FFEFh, the real-mode limit, and need the flat
    // segment.
    pc->LoadFlatDataSegment(true);
    pc->Write8(PhysAddr(0xFFFC5555), 0xAA);
    pc->Read8(PhysAddr(0xFFFC0000));
    std::vector<uint8_t> block(0x100);
    pc->ReadBlock(PhysAddr(0xFFFC0000), block);
    pc->WriteBlock(PhysAddr(0xFFFF0000), block);
    pc->Write8(PhysAddr(0x1000), 0x12);  // RAM: not traced
    pc->Copy(PhysAddr(0x1000), PhysAddr(0x2000), 0x10);
    // Waits are traced in microseconds, so 2 ms appears as 2000.
    pc->WaitMilliseconds(2);
    pc->RunDelayLoop(4500);  // 10 us at 450 MHz
    // The stream is declared after the PC and destroyed before it, so it is detached here.
    pc->SetTrace(nullptr);

    EXPECT_EQ(out.str(),
              "OUT8 0070 10\n"
              "IN8 0071 00\n"
              "OUT16 C000 ABCD\n"
              "OUT32 0CF8 80000000\n"
              "IN32 0CFC FFFFFFFF\n"
              "MW8 FFFC5555 AA\n"
              "MR8 FFFC0000 FF\n"
              "MRB FFFC0000 00000100\n"
              "MWB FFFF0000 00000100\n"
              "WAIT 2000\n"
              "WAIT 10\n");
}

TEST(BusTrace, TraceFileReceivesTheLines) {
    testing::ScratchFolder folder;
    auto pc = MakePc();
    ASSERT_TRUE(pc->SetTraceFile(folder / "bus.txt").ok());
    pc->Out8(Port(0x80), 0x55);
    pc->WaitMilliseconds(1);
    ASSERT_TRUE(pc->SaveState().ok());  // flushes the trace
    const Result<std::vector<uint8_t>> text = dos_runtime::ReadWholeFile(folder / "bus.txt");
    EXPECT_EQ(std::string(text->begin(), text->end()), "OUT8 0080 55\nWAIT 1000\n");
    EXPECT_FALSE(pc->SetTraceFile(folder / "no" / "bus.txt").ok());
}

}  // namespace
}  // namespace romsmith::machine
