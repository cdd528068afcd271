/*
 * Builds emulated PCs whose A20 gate starts off, on or stuck, works the gate through port 92h and
 * the keyboard controller, and judges the outcome by whether FFFF:0010 and 0000:0000 are one
 * memory cell. The controller path polls the status port between a command and its data byte. The
 * last test pulls the reset line through the same ports and catches the exception its restart
 * handler throws.
 */
#include "dos_runtime/a20_gate.h"

#include <gtest/gtest.h>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

std::unique_ptr<EmulatedPc> PcWithA20(dos_runtime::A20State state) {
    Profile profile = MemoryProfile();
    profile.dos.xms = false;
    profile.dos.a20 = state;
    return MakePc(profile);
}

// The wrap test: a byte written at FFFF:0010 shows at 0000:0000 when the
// two are the same cell. Leaves both bytes as they were.
bool A20Disabled(EmulatedPc& pc) {
    // FFFF:0010 is FFFF0h + 10h = 100000h, where only bit 20 is set, so masking that bit gives
    // address 0.
    const PhysAddr low = RealModeAddress(0, 0), high = RealModeAddress(0xFFFF, 0x10);
    const uint8_t b0 = pc.Read8(low), b1 = pc.Read8(high);
    // The XOR makes a value that differs from the low byte whatever it holds: 00h becomes 55h, so
    // a match can only come from aliasing.
    pc.Write8(high, b0 ^ 0x55);
    const bool wrapped = pc.Read8(low) == uint8_t(b0 ^ 0x55);
    pc.Write8(low, b0);
    pc.Write8(high, b1);
    return wrapped;
}

void WaitForStatus(EmulatedPc& pc, uint8_t mask, bool set) {
    for (int i = 0; i < 1000; ++i)
        if (((pc.In8(Port(0x64)) & mask) != 0) == set) return;
    ADD_FAILURE() << "status bit " << int(mask) << " never became " << set;
}

void KeyboardControllerA20On(EmulatedPc& pc) {
    pc.Out8(Port(0x64), 0xD0);
    WaitForStatus(pc, 0x01, true);
    const uint8_t output_port = pc.In8(Port(0x60));
    pc.Out8(Port(0x64), 0xD1);
    WaitForStatus(pc, 0x02, false);
    // Writing back the value just read keeps bit 0, the reset line, high; 01h becomes 03h. A byte
    // with bit 0 clear would restart the machine.
    pc.Out8(Port(0x60), output_port | 0x02);
}

TEST(A20, OffAtStartWrapsAndNoPortIsNeededWhenOn) {
    auto off = PcWithA20(dos_runtime::A20State::Off);
    EXPECT_TRUE(A20Disabled(*off));
    auto on = PcWithA20(dos_runtime::A20State::On);
    EXPECT_FALSE(A20Disabled(*on));
    EXPECT_EQ(on->Faults().count, 0u) << "FFFF:0010 is within real-mode reach";
}

TEST(A20, Port92hBitOneOpensTheGate) {
    auto pc = PcWithA20(dos_runtime::A20State::Off);
    pc->Out8(Port(0x92), uint8_t(pc->In8(Port(0x92)) | 0x02));
    EXPECT_FALSE(A20Disabled(*pc));
    EXPECT_EQ(pc->In8(Port(0x92)) & 0x02, 0x02);
    pc->Out8(Port(0x92), 0x00);
    EXPECT_TRUE(A20Disabled(*pc));
}

TEST(A20, KeyboardControllerOutputPortOpensTheGate) {
    auto pc = PcWithA20(dos_runtime::A20State::Off);
    pc->Out8(Port(0x64), 0xD0);
    WaitForStatus(*pc, 0x01, true);
    EXPECT_EQ(pc->In8(Port(0x60)) & 0x03, 0x01) << "reset line high, A20 low";
    KeyboardControllerA20On(*pc);
    EXPECT_FALSE(A20Disabled(*pc));
    pc->Out8(Port(0x64), 0xD0);
    WaitForStatus(*pc, 0x01, true);
    EXPECT_EQ(pc->In8(Port(0x60)) & 0x02, 0x02);
    EXPECT_EQ(pc->In8(Port(0x64)) & 0x01, 0) << "the answer was taken";
}

TEST(A20, StuckGateNeverOpens) {
    auto pc = PcWithA20(dos_runtime::A20State::Stuck);
    for (int attempt = 0; attempt < 3; ++attempt) {
        pc->Out8(Port(0x92), uint8_t(pc->In8(Port(0x92)) | 0x02));
        pc->WaitMilliseconds(10);
        KeyboardControllerA20On(*pc);
        pc->WaitMilliseconds(10);
    }
    EXPECT_TRUE(A20Disabled(*pc));
    EXPECT_FALSE(pc->A20Enabled());
}

TEST(A20, ResetLinesCallTheRestartHandler) {
    struct Restarted {};
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type.
    for (auto action :
         {+[](EmulatedPc& pc) { pc.Out8(Port(0x92), 0x01); }, +[](EmulatedPc& pc) { pc.Out8(Port(0x64), 0xFE); },
          +[](EmulatedPc& pc) {
              pc.Out8(Port(0x64), 0xD1);
              pc.Out8(Port(0x60), 0xDC);
          }}) {
        auto pc = PcWithA20(dos_runtime::A20State::Off);
        pc->SetRestartHandler([] { throw Restarted{}; });
        EXPECT_THROW(action(*pc), Restarted);
    }
}

}  // namespace
}  // namespace romsmith::machine
