/*
 * Checks how memory above 1 MB is claimed, sized, handed out and given back on an emulated PC.
 * Calls run from ExtendedMemory through HardwareAccess to an observer, which records or spoils
 * some of them and forwards the rest to the PC; the tests then compare the recorded calls, the
 * port trace and the allocator's state. The normal order is initialise, enter flat real mode,
 * probe, then allocate. With an XMS driver the size is known after the first step; without one it
 * stays marked as not probed until the probe runs, or as unreachable when the A20 gate will not
 * open.
 */
#include "platform/extended_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exit_chain.h"
#include "support/emulated_pc_fixture.h"
#include "support/forwarding_machine.h"

namespace romsmith {
namespace {

using dos_runtime::A20State;
using dos_runtime::CpuClass;
using dos_runtime::CpuMode;
using machine::EmulatedPc;
using machine::Profile;
using testing_pc::ForwardingMachine;
using testing_pc::MakePc;
using testing_pc::TraceCapture;

// These two markers stand in ExtendedFree in place of a byte count. The allocator must treat both
// as no room, and a failed request must leave them as they are.
constexpr int32_t kUnreachable = ExtendedMemoryState::kUnreachable;
constexpr int32_t kNotProbed = ExtendedMemoryState::kNotProbed;

// Watches the services and ports an emulated PC is asked for; a test can also
// take port 92h or the keyboard controller away.
class Observer : public ForwardingMachine {
public:
    using ForwardingMachine::ForwardingMachine;

    // An XMS driver is entered by a far call with its function number in AH, so the recorded AH
    // values give the sequence of driver functions.
    CpuRegs FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) override {
        xms_functions.push_back(regs.ah());
        return inner_.FarCall(segment, offset, regs);
    }
    CpuRegs Interrupt(uint8_t vector, CpuRegs regs) override {
        // BX = FFFFh is the usual way to ask DOS for the size of its largest free block. That
        // query still passes through, so memory looks available and the failure comes at the
        // allocation itself.
        if (vector == 0x21 && regs.ah() == 0x48 && regs.bx() != 0xFFFF && fail_dos_allocation) {
            regs.set_ax(8);  // insufficient memory
            regs.carry = true;
            return regs;
        }
        return inner_.Interrupt(vector, regs);
    }
    uint8_t In8(Port port) override {
        if (port.value == 0x64) {
            ++status_polls;
            // Status 00h says that the input buffer is empty and the output buffer too: the
            // controller seems ready for a command, but its answer does not come.
            if (dead_controller) return 0x00;
        }
        // A missing port reads as FFh, in which bit 1, the A20 bit, is set. The port's own value
        // therefore cannot show whether the gate opened; comparing memory can.
        if (port.value == 0x92 && no_port_92) return 0xFF;
        return inner_.In8(port);
    }
    void Out8(Port port, uint8_t value) override {
        if ((port.value == 0x92 && no_port_92) || (port.value == 0x60 && dead_controller) ||
            (port.value == 0x64 && dead_controller)) {
            return;
        }
        inner_.Out8(port, value);
    }

    std::vector<uint8_t> xms_functions;
    bool fail_dos_allocation = false;
    bool no_port_92 = false;
    bool dead_controller = false;  // never fills its output buffer
    uint64_t status_polls = 0;
};

// The members are built in the order they are declared: the observer needs the PC, the hardware
// layer needs the observer, and the log must exist before the memory object whose callback fills
// it. Tests look at the machine through pc, which bypasses the observer and so adds nothing to its
// records.
struct Rig {
    explicit Rig(const testing_pc::ProfileChange& change = {})
        : pc(MakePc(change)),
          observer(*pc),
          hardware(observer),
          memory(hardware, [this](std::string_view text) { log.emplace_back(text); }) {}

    // The start sequence of the program: memory, flat real mode, the probe.
    void Start() {
        memory.InitExtendedMemory();
        // A failed ASSERT leaves just this helper, not the calling test, so the probe is skipped
        // and the test's own checks go on. Flat mode comes first because the probe reaches past
        // the 64 KB limit of a real-mode segment.
        ASSERT_TRUE(memory.EnterFlatRealMode());
        memory.ProbeRawExtendedMemory();
    }
    const ExtendedMemoryState& state() const { return memory.State(); }

    std::unique_ptr<EmulatedPc> pc;
    Observer observer;
    HardwareAccess hardware;
    std::vector<std::string> log;
    ExtendedMemory memory;
};

void NoXms(Profile& p) { p.dos.xms = false; }

// --- With an XMS driver -----------------------------------------------------------

TEST(ExtendedMemoryXms, TakesTheLargestBlockAndSwitchesA20On) {
    Rig rig;
    rig.memory.InitExtendedMemory();
    // 08h asks for the free memory, 09h allocates a block, 0Ch locks it and returns its physical
    // address, and 03h switches A20 on.
    EXPECT_EQ(rig.observer.xms_functions, (std::vector<uint8_t>{0x08, 0x09, 0x0C, 0x03}));
    EXPECT_TRUE(rig.state().XmsBlockHeld);
    EXPECT_EQ(rig.state().ExtendedFree, 2048 * 1024);
    EXPECT_GE(rig.state().ExtendedNext, 0x110000u) << "above the high memory area";
    EXPECT_TRUE(rig.pc->A20Enabled());
    EXPECT_FALSE(rig.memory.IsA20Disabled());
    EXPECT_EQ(rig.pc->Faults().count, 0u) << rig.pc->Faults().last;
}

TEST(ExtendedMemoryXms, ReleaseUnlocksFreesAndSwitchesA20OffOnce) {
    Rig rig;
    rig.memory.InitExtendedMemory();
    // Drops the calls made by the initialisation, so that the comparison below sees the release
    // alone.
    rig.observer.xms_functions.clear();
    rig.memory.ReleaseExtendedMemory();
    // The reverse of the way in: 0Dh unlocks, 0Ah frees and 04h switches A20 off. The unlock has
    // to precede the free, since an XMS driver refuses to free a locked block.
    EXPECT_EQ(rig.observer.xms_functions, (std::vector<uint8_t>{0x0D, 0x0A, 0x04}));
    EXPECT_FALSE(rig.state().XmsBlockHeld);
    rig.memory.ReleaseExtendedMemory();
    EXPECT_EQ(rig.observer.xms_functions.size(), 3u) << "nothing held, nothing released";
}

TEST(ExtendedMemoryXms, NoFreeXmsMemoryStillEnablesA20AndServesConventionalMemory) {
    Rig rig([](Profile& p) {
        p.dos.xms_free_kb = 0;
        p.dos.conventional_free_kb = 100;
    });
    rig.Start();
    // With nothing free there is no allocate (09h) and no lock (0Ch), but A20 is still switched
    // on.
    EXPECT_EQ(rig.observer.xms_functions, (std::vector<uint8_t>{0x08, 0x03}));
    EXPECT_FALSE(rig.state().XmsBlockHeld);
    // Zero is a known size, unlike the not-probed marker, so the probe in Start does not go
    // looking for memory behind the driver's back.
    EXPECT_EQ(rig.state().ExtendedFree, 0);
    EXPECT_TRUE(rig.pc->A20Enabled());
    const uint32_t small = rig.memory.AllocateMemoryBlock(64 * 1024);
    EXPECT_NE(small, 0u);
    EXPECT_LT(small, 0xA0000u);
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(256 * 1024), 0u) << "a chip-sized block fits nowhere";
}

TEST(ExtendedMemoryXms, ReleaseIsArrangedOnTheExitChainOnceAndRunsAfterTheShellsHandler) {
    struct Ended {};
    // The chain's final step throws instead of ending the process, which brings control back to
    // the test after the handlers have run.
    ExitChain chain([](int) { throw Ended{}; });
    auto pc = MakePc();
    Observer observer(*pc);
    HardwareAccess hardware(observer);
    ExtendedMemory memory(hardware, {}, &chain);
    memory.InitExtendedMemory();
    std::vector<std::string> order;
    chain.Add([&] {
        order.push_back("shell");
        // This check covers both order and count. The shell's handler was added after the first
        // initialisation and runs before the release. Had the second initialisation added another
        // release, that one would be newer than the shell's handler, would run before it, and the
        // block would already be gone here.
        EXPECT_TRUE(memory.State().XmsBlockHeld);
    });
    // A restart: leave and release, then start again.
    memory.ReleaseExtendedMemory();
    memory.InitExtendedMemory();
    observer.xms_functions.clear();
    EXPECT_THROW(chain.End(0), Ended);
    EXPECT_EQ(order, std::vector<std::string>{"shell"});
    EXPECT_EQ(observer.xms_functions, (std::vector<uint8_t>{0x0D, 0x0A, 0x04}));
    EXPECT_FALSE(memory.State().XmsBlockHeld);
}

TEST(ExtendedMemoryXms, RestartCarvesFromTheNewBlockAgain) {
    // Without conventional memory the allocator has to carve from the extended block, which makes
    // the addresses comparable.
    Rig rig([](Profile& p) { p.dos.conventional_free_kb = 0; });
    rig.Start();
    const uint32_t first = rig.memory.AllocateMemoryBlock(0x40000);
    // Blocks are cut from the low end upwards: ExtendedNext was the returned address and has moved
    // on by the 40000h bytes handed out.
    EXPECT_EQ(first, rig.state().ExtendedNext - 0x40000);
    rig.memory.LeaveFlatRealMode();
    rig.memory.ReleaseExtendedMemory();
    rig.Start();
    EXPECT_EQ(rig.state().ExtendedFree, 2048 * 1024);
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(0x40000), first);
}

// --- Without an XMS driver -----------------------------------------------------------

TEST(ExtendedMemoryRaw, A20AlreadyOnTouchesNoPortAndTheProbeSizesMemory) {
    Rig rig([](Profile& p) {
        NoXms(p);
        p.dos.a20 = A20State::On;
        // The 4 KB beyond a whole number of megabytes show that the probe's steps are fine enough:
        // 3076 KB must be found, not 3072.
        p.dos.extended_kb = 3 * 1024 + 4;
    });
    TraceCapture trace(*rig.pc);
    rig.memory.InitExtendedMemory();
    // The gate is tested before it is switched, so a machine with A20 already on sees no port
    // access during the initialisation.
    EXPECT_TRUE(trace.PortLines().empty());
    EXPECT_EQ(rig.state().ExtendedFree, kNotProbed);
    EXPECT_TRUE(rig.observer.xms_functions.empty());

    ASSERT_TRUE(rig.memory.EnterFlatRealMode());
    rig.memory.ProbeRawExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, (3 * 1024 + 4) * 1024);
    EXPECT_EQ(rig.state().ExtendedNext, 0x100000u);
    // The probed bytes are left holding AAh.
    EXPECT_EQ(rig.hardware.ReadPhysByte(PhysAddr(0x100000)), 0xAA);
    EXPECT_EQ(rig.hardware.ReadPhysByte(PhysAddr(0x100FFF)), 0xAA);
    EXPECT_EQ(rig.pc->Faults().count, 0u) << rig.pc->Faults().last;
}

TEST(ExtendedMemoryRaw, ProbeActsOnlyWhenTheSizeIsUnknown) {
    Rig rig;  // with XMS
    rig.Start();
    const ExtendedMemoryState before = rig.state();
    // A second probe must do nothing once a size is known. Here it would otherwise write its test
    // bytes into memory that the XMS driver manages and replace the size of the held block.
    rig.memory.ProbeRawExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, before.ExtendedFree);
    EXPECT_EQ(rig.state().ExtendedNext, before.ExtendedNext);
}

TEST(ExtendedMemoryRaw, Port92hSwitchesA20OnWithoutTheKeyboardController) {
    Rig rig(NoXms);
    ASSERT_TRUE(rig.memory.IsA20Disabled());
    TraceCapture trace(*rig.pc);
    rig.memory.InitExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, kNotProbed);
    EXPECT_TRUE(rig.pc->A20Enabled());
    const std::vector<std::string> writes = trace.LinesStartingWith("OUT8 0092");
    ASSERT_EQ(writes.size(), 1u);
    // The trace line reads "OUT8 0092 xx", so the value starts at character 10.
    const auto value = unsigned(std::stoul(writes[0].substr(10), nullptr, 16));
    // Bit 1 opens the gate. Bit 0 resets the processor when it is set, so it has to be written as
    // 0 whatever was read.
    EXPECT_EQ(value & 0x03, 0x02) << "A20 on, no fast reset";
    // The keyboard controller is the second choice and is left alone once port 92h has worked.
    EXPECT_TRUE(trace.LinesStartingWith("OUT8 0064").empty());
    EXPECT_TRUE(rig.pc->InterruptsEnabled());
}

TEST(ExtendedMemoryRaw, KeyboardControllerSwitchesA20OnWherePort92hIsMissing) {
    Rig rig(NoXms);
    rig.observer.no_port_92 = true;
    TraceCapture trace(*rig.pc);
    rig.memory.InitExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, kNotProbed);
    EXPECT_TRUE(rig.pc->A20Enabled());

    // D0h, read the output port, D1h, the output port with A20 set.
    std::vector<std::string> commands;
    for (const std::string& line : trace.PortLines()) {
        // Keeps the commands and the data bytes and drops the status reads of port 64h, whose
        // number depends on the polling.
        if (line.rfind("OUT8 0064", 0) == 0 || line.rfind("IN8 0060", 0) == 0 || line.rfind("OUT8 0060", 0) == 0) {
            commands.push_back(line);
        }
    }
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], "OUT8 0064 D0");
    EXPECT_EQ(commands[2], "OUT8 0064 D1");
    const auto read = unsigned(std::stoul(commands[1].substr(9), nullptr, 16));
    char expected[32];
    // The output port is written back as it was read, with bit 1 added: a read of DDh, for
    // example, gives a write of DFh.
    std::snprintf(expected, sizeof expected, "OUT8 0060 %02X", read | 0x02);
    EXPECT_EQ(commands[3], expected);
    // Bit 0 of the output port is the processor's reset line, active when low. Writing a 0 there
    // would restart the machine, which is why the value is read first and not made up.
    EXPECT_EQ(read & 0x01, 0x01) << "the reset line stays inactive";
    EXPECT_TRUE(rig.pc->InterruptsEnabled());
}

TEST(ExtendedMemoryRaw, StuckGateGivesUpAfterThreeAttempts) {
    Rig rig([](Profile& p) {
        NoXms(p);
        p.dos.a20 = A20State::Stuck;
    });
    TraceCapture trace(*rig.pc);
    rig.memory.InitExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, kUnreachable);
    // Each of the three attempts tries port 92h and then the keyboard controller, so both ways
    // appear three times in the trace.
    EXPECT_EQ(trace.LinesStartingWith("OUT8 0092").size(), 3u);
    EXPECT_EQ(trace.LinesStartingWith("OUT8 0064 D0").size(), 3u);
    EXPECT_EQ(trace.LinesStartingWith("OUT8 0064 D1").size(), 3u);
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(0x100000), 0u);
}

TEST(ExtendedMemoryRaw, ControllerThatNeverAnswersCannotHangTheStart) {
    Rig rig(NoXms);
    rig.observer.no_port_92 = true;
    rig.observer.dead_controller = true;
    TraceCapture trace(*rig.pc);
    rig.memory.InitExtendedMemory();
    EXPECT_EQ(rig.state().ExtendedFree, kUnreachable);
    // The polls of the three attempts together come to exactly three budgets. This bounds the time
    // lost on a controller that gives no answer, and the check fails if a wait without a limit, or
    // with a budget of its own, is added.
    EXPECT_EQ(rig.observer.status_polls, 3 * uint64_t(ExtendedMemory::kControllerPollBudget));
    EXPECT_TRUE(rig.pc->InterruptsEnabled());
}

TEST(ExtendedMemoryRaw, WrapTestLeavesBothBytesAsTheyWere) {
    for (A20State a20 : {A20State::Off, A20State::On}) {
        SCOPED_TRACE(int(a20));
        Rig rig([&](Profile& p) {
            NoXms(p);
            p.dos.a20 = a20;
        });
        rig.hardware.WritePhysByte(PhysAddr(0), 0x12);
        // With A20 off this address is the same byte as address 0, and the write would replace the
        // 12h stored above. So it is made just when the two bytes are separate.
        if (a20 == A20State::On) rig.hardware.WritePhysByte(PhysAddr(0x100000), 0x34);
        EXPECT_EQ(rig.memory.IsA20Disabled(), a20 == A20State::Off);
        EXPECT_EQ(rig.hardware.ReadPhysByte(PhysAddr(0)), 0x12);
        if (a20 == A20State::On) {
            EXPECT_EQ(rig.hardware.ReadPhysByte(PhysAddr(0x100000)), 0x34);
        }
        EXPECT_TRUE(rig.pc->InterruptsEnabled());
    }
}

// --- Flat real mode ---------------------------------------------------------------------

TEST(FlatRealMode, NeedsA486InRealMode) {
    struct Case {
        CpuClass cpu_class;
        CpuMode mode;
        bool entered;
    };
    const Case cases[] = {
        {CpuClass::I286, CpuMode::Real, false},   {CpuClass::I386, CpuMode::Real, false},
        {CpuClass::I486, CpuMode::Real, true},    {CpuClass::Pentium, CpuMode::Real, true},
        {CpuClass::Pentium, CpuMode::V86, false}, {CpuClass::I486, CpuMode::V86, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cpu_class) << (c.mode == CpuMode::V86 ? " v86" : ""));
        Rig rig([&](Profile& p) {
            p.cpu.cpu_class = c.cpu_class;
            p.cpu.mode = c.mode;
        });
        const uint32_t flags = rig.pc->ReadFlags();
        EXPECT_EQ(rig.memory.EnterFlatRealMode(), c.entered);
        EXPECT_EQ(rig.pc->Cpu().FlatDataSegment(), c.entered);
        EXPECT_EQ(rig.pc->ReadFlags(), flags) << "flags restored, interrupts on";
        // The refused cases count here too: on a 286 or in V86 mode the method has to decline
        // without running into an instruction that faults.
        EXPECT_EQ(rig.pc->Faults().count, 0u) << rig.pc->Faults().last;
    }
}

TEST(FlatRealMode, LeavingRestoresThe64KbLimit) {
    Rig rig;
    rig.memory.InitExtendedMemory();
    ASSERT_TRUE(rig.memory.EnterFlatRealMode());
    // 300000h lies far beyond the 64 KB limit, so without the flat segment this access would be
    // counted as a fault. The initialisation before it has opened A20, which this address needs
    // because its bit 20 is set.
    rig.hardware.WritePhysByte(PhysAddr(0x300000), 0x77);
    EXPECT_EQ(rig.hardware.ReadPhysByte(PhysAddr(0x300000)), 0x77);
    EXPECT_EQ(rig.pc->Faults().count, 0u);
    rig.memory.LeaveFlatRealMode();
    EXPECT_FALSE(rig.pc->Cpu().FlatDataSegment());
    EXPECT_TRUE(rig.pc->InterruptsEnabled());
}

// --- The allocator ---------------------------------------------------------------------

TEST(AllocateMemoryBlock, LogsTheRequestAndRoundsUpToFourBytes) {
    Rig rig([](Profile& p) { p.dos.conventional_free_kb = 0; });
    rig.Start();
    const uint32_t next = rig.state().ExtendedNext;
    const int32_t free = rig.state().ExtendedFree;
    // Requests of 5, 5 and 8 bytes each take 8, so the blocks start at 0, 8 and 16 from the old
    // start, and 24 bytes are gone. The log shows the sizes as requested, before rounding.
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(5), next);
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(5), next + 8);
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(8), next + 16);
    EXPECT_EQ(rig.state().ExtendedFree, free - 24);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"Allocating memory block 00000005", "Allocating memory block 00000005",
                                                 "Allocating memory block 00000008"}));
}

TEST(AllocateMemoryBlock, ConventionalMemoryFirstWheneverItFits) {
    Rig rig([](Profile& p) { p.dos.conventional_free_kb = 64; });
    rig.Start();
    const int32_t free = rig.state().ExtendedFree;
    const uint32_t a = rig.memory.AllocateMemoryBlock(32 * 1024);
    // The two requests leave 16 of the 64 KB, the one paragraph that DOS takes for the control
    // block in front of a memory block.
    const uint32_t b = rig.memory.AllocateMemoryBlock(32 * 1024 - 16);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_LT(a, 0xA0000u);
    EXPECT_LT(b, 0xA0000u);
    EXPECT_EQ(a % 16, 0u);
    // Which block lies lower is left open. The distance must be at least the size of the smaller
    // one.
    EXPECT_GE(std::max(a, b) - std::min(a, b), 32u * 1024 - 16) << "the blocks do not overlap";
    EXPECT_EQ(rig.state().ExtendedFree, free);
    // Conventional memory is used up: the next block comes from above 1 MB.
    EXPECT_GE(rig.memory.AllocateMemoryBlock(32 * 1024), 0x100000u);
}

TEST(AllocateMemoryBlock, ExactFitLeavesZeroAndOneByteMoreDoesNotFit) {
    for (uint32_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        Rig rig([](Profile& p) { p.dos.conventional_free_kb = 0; });
        rig.Start();
        const uint32_t free = uint32_t(rig.state().ExtendedFree);
        const uint32_t next = rig.state().ExtendedNext;
        // The free size is a multiple of four, so one byte more is rounded up to four more:
        // 2097153 becomes 2097156, which does not fit in 2097152.
        const uint32_t got = rig.memory.AllocateMemoryBlock(free + extra);
        if (extra == 0) {
            EXPECT_EQ(got, next);
            EXPECT_EQ(rig.state().ExtendedFree, 0);
            EXPECT_EQ(rig.memory.AllocateMemoryBlock(1), 0u);
        } else {
            EXPECT_EQ(got, 0u);
            EXPECT_EQ(rig.state().ExtendedFree, int32_t(free));
        }
    }
}

TEST(AllocateMemoryBlock, UnreachableOrUnprobedMemoryNeverFits) {
    struct Case {
        const char* name;
        A20State a20;
        int32_t free;
    };
    const Case cases[] = {{"A20 stuck", A20State::Stuck, kUnreachable}, {"not probed", A20State::On, kNotProbed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig([&](Profile& p) {
            NoXms(p);
            p.dos.a20 = c.a20;
            p.dos.conventional_free_kb = 0;
        });
        rig.memory.InitExtendedMemory();
        EXPECT_EQ(rig.state().ExtendedFree, c.free);
        // The two large sizes are negative when taken as signed 32-bit numbers, 80000000h being
        // the lowest of them. A signed comparison with the marker could let them pass as fitting.
        for (uint32_t size : {1u, 4u, 0x80000000u, 0xFFFFFFF0u}) {
            EXPECT_EQ(rig.memory.AllocateMemoryBlock(size), 0u) << size;
        }
        EXPECT_EQ(rig.state().ExtendedFree, c.free);
    }
}

TEST(AllocateMemoryBlock, RequestsNear4GbFitNowhere) {
    Rig rig;
    rig.Start();
    const ExtendedMemoryState before = rig.state();
    // Rounding up is the trap here: FFFFFFFDh + 3 wraps to 0, a size that would seem to fit, and
    // 7FFFFFFFh becomes 80000000h, which is negative as a signed number.
    for (uint32_t size : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFDu, 0xFFFFFFFFu}) {
        EXPECT_EQ(rig.memory.AllocateMemoryBlock(size), 0u) << size;
    }
    EXPECT_EQ(rig.state().ExtendedNext, before.ExtendedNext);
    EXPECT_EQ(rig.state().ExtendedFree, before.ExtendedFree);
}

TEST(AllocateMemoryBlock, FailedDosAllocationFallsBackInsteadOfReturningTheErrorCode) {
    Rig rig;
    rig.Start();
    rig.observer.fail_dos_allocation = true;
    const uint32_t next = rig.state().ExtendedNext;
    // DOS reports the error as AX = 8. Taken for a segment, that would be address 80h, which is
    // not zero and would look like a good block, so the carry flag has to be checked.
    EXPECT_EQ(rig.memory.AllocateMemoryBlock(1024), next);
}

}  // namespace
}  // namespace romsmith
