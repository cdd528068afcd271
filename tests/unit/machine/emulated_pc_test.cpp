/*
 * Checks the emulated PC as a whole: what answers where in the address space, how devices, ports
 * and handlers are plugged in, and how waits move the virtual clock and reach whoever listens.
 * Tests that compare bytes above 1 MB first write 02h to port 92h, which opens the A20 line, and
 * load the flat data segment. A missing flash file comes into being on SaveState, not on
 * construction, so those tests save before they read it. The wait tests compare clock, trace and
 * faults between two machines, or attach a hearer between two equal waits.
 */
#include "machine/emulated_pc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "machine/emulated_machine.h"
#include "machine/rom_device.h"
#include "machine/state_file.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;
using testing::ScratchFolder;

// The product repeats every 256 bytes and the shift adds one per 64 KB, so the same offset in
// another block reads differently: offset 0 holds 00h, 10000h holds 01h and 70000h holds 07h.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + (i >> 16));
    return bytes;
}

TEST(Layout, FlashFileSitsBelowFourGigabytesAndShadowsTheBiosSegment) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.flash.contents = folder / "flash.bin";
    profile.flash.id = 0x1234;  // no chip model: a plain ROM as long as its file
    const std::vector<uint8_t> flash = Pattern(512 * 1024);
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(profile.flash.contents, flash).ok());
    auto pc = MakePc(profile);
    // Bit 1 opens the A20 line. With it closed, address bit 20 reads as 0 and FFF80000h would turn
    // into FFE80000h, below the chip.
    pc->Out8(Port(0x92), 0x02);
    pc->LoadFlatDataSegment(true);

    // 512 KB that end at 4 GB start at 100000000h - 80000h = FFF80000h; the byte before that
    // belongs to nothing.
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFF80000)), flash[0]);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFFFFF0)), flash[0x7FFF0]);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFF7FFFF)), 0xFF) << "below the chip nothing answers";
    // F000:1234 is address F1234h. The segment shows the last 64 KB of the chip, which start at
    // 80000h - 10000h = 70000h.
    EXPECT_EQ(pc->Read8(RealModeAddress(0xF000, 0x1234)), flash[0x70000 + 0x1234]);
    pc->Write8(RealModeAddress(0xF000, 0x1234), 0x00);
    EXPECT_EQ(pc->Read8(RealModeAddress(0xF000, 0x1234)), flash[0x71234]) << "read-only";
    // Compares all 64 KB of both views, where the reads above only sample single bytes.
    EXPECT_TRUE(pc->Compare(PhysAddr(0xFFFF0000), PhysAddr(0xF0000), 0x10000));
}

// A chip read is refused only where the processor itself would refuse it
// (a fault): above its real-mode reach until the flat data segment is
// loaded. A window where nothing answers is on the bus, as on a DOS PC.
TEST(Layout, ReadsThatWouldFaultAreNotReadable) {
    auto pc = MakePc(MemoryProfile());
    EXPECT_TRUE(pc->Readable(PhysAddr(0xF0000), 0x10000).ok());
    // The same kind of request as above fails only for its address: all 256 KB lie above 1 MB, and
    // the message has to name where they start.
    Result<void> high = pc->Readable(PhysAddr(0xFFFC0000), 0x40000);
    ASSERT_FALSE(high.ok());
    EXPECT_NE(high.message().find("FFFC0000 lies beyond the real-mode reach"), std::string::npos) << high.message();
    pc->LoadFlatDataSegment(true);
    EXPECT_TRUE(pc->Readable(PhysAddr(0xFFFC0000), 0x40000).ok());
    EXPECT_TRUE(pc->Readable(PhysAddr(0xFF000000), 0x40000).ok()) << "no chip there: the bus reads FFh";
}

// The machine of the profile put together, whose missing state files its
// first save makes: none exists before.
std::unique_ptr<EmulatedMachine> AssembledAndSaved(const Profile& profile) {
    auto assembled = AssembleEmulatedMachine(profile, {});
    EXPECT_TRUE(assembled.ok()) << assembled.message();
    EXPECT_FALSE(std::filesystem::exists(profile.flash.contents)) << "made by the first save";
    EXPECT_TRUE((*assembled)->pc->SaveState().ok());
    return std::move(assembled).value();
}

TEST(Layout, MissingFlashFileIsCreatedAs256KbOfFF) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.flash.contents = folder / "flash.bin";
    auto machine = AssembledAndSaved(profile);
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value(), std::vector<uint8_t>(256 * 1024, 0xFF));
}

TEST(Layout, MissingFlashFileIsMadeAsTheBoardLeavesTheFactory) {
    struct Case {
        const char* what;
        uint16_t chip;
        std::string award_id;
        size_t size;
    };
    // The chip model decides the size of the new file. An ID without a model falls back to 256 KB,
    // as the last case shows.
    const Case cases[] = {
        {"a 512 KB chip", 0xDA3D, "", 512 * 1024},
        {"a 128 KB chip with the board's ID", 0xBFB5, "2A69KA1U", 128 * 1024},
        {"a chip of no model", 0x1234, "A7V266", 256 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        Profile profile = MemoryProfile();
        profile.flash.id = c.chip;
        profile.flash.contents = folder / "flash.bin";
        profile.bios.award_id = c.award_id;
        auto machine = AssembledAndSaved(profile);
        std::vector<uint8_t> expected(c.size, 0xFF);
        std::string id = c.award_id;
        // The ID fills a field of eight bytes, so A7V266 is followed by two zero bytes. With no ID
        // nothing is copied and the field stays FFh.
        if (!id.empty()) id.resize(8, '\0');
        // The field starts 18h bytes before the end of the chip. At 128 KB that is offset 20000h -
        // 18h = 1FFE8h, seen at FFFFFFE8h in memory.
        std::copy(id.begin(), id.end(), expected.end() - 0x18);
        EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value(), expected);
    }
}

TEST(Layout, AnExistingFlashFileKeepsItsBytesAtTheAwardId) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.flash.contents = folder / "flash.bin";
    // The ID goes only into a file that the machine makes itself. Here one exists, so the setting
    // must not touch it.
    profile.bios.award_id = "2A69KA1U";
    const std::vector<uint8_t> flash = Pattern(256 * 1024);
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(profile.flash.contents, flash).ok());
    auto pc = MakePc(profile);
    pc->Out8(Port(0x92), 0x02);
    pc->LoadFlatDataSegment(true);
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value(), flash);
    // This is the first byte of the ID field, chip offset 40000h - 18h = 3FFE8h. The pattern holds
    // 5Bh there, while the ID would have put 32h, the digit 2.
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFFFFE8)), flash[0x3FFE8]);
}

TEST(Layout, EmptyFlashFileIsRefused) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.flash.contents = folder / "flash.bin";
    // An empty file is not a missing one: it exists, so no new contents are made for it, and
    // creation fails instead.
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(profile.flash.contents, {}).ok());
    auto created = EmulatedPc::Create(profile);
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.message().find("flash.bin"), std::string::npos) << created.message();
}

TEST(Layout, ConventionalVideoAndOptionRomAreas) {
    auto pc = MakePc();
    // The first and last byte of the 640 KB of conventional memory and the starts of two video
    // windows; all of them have to keep what is written.
    for (uint32_t address : {0x0u, 0x9FFFFu, 0xA0000u, 0xB8000u}) {
        pc->Write8(PhysAddr(address), 0x3C);
        EXPECT_EQ(pc->Read8(PhysAddr(address)), 0x3C) << std::hex << address;
    }
    pc->Write8(PhysAddr(0xC8000), 0x3C);
    EXPECT_EQ(pc->Read8(PhysAddr(0xC8000)), 0xFF) << "no option ROM mapped";
}

// The raw probe: 55h and AAh at the first and last byte of each 4 KB page
// from 1 MB up until a page does not keep them. Extended memory is placed
// so that the XMS pool starts on a 2 MB boundary; its last byte and the
// first below it stay reachable at every size.
TEST(Layout, ExtendedRamEndsWhereTheProfileSays) {
    // The expected size is given apart from the two settings, because either of them can decide
    // where memory ends.
    struct Case {
        const char* what;
        bool xms;
        uint32_t extended_kb;
        uint32_t xms_free_kb;
        uint32_t reachable_kb;  // whole 4 KB pages
    };
    // Where memory ends is the larger of two limits, cut to whole pages. In the third case the 64
    // KB below the pool and its 3070 KB make 3134 KB, cut to 3132, well past the 1024 of the
    // profile. In the fourth the pool ends at 1088 KB, so the profile's 4100 wins.
    const Case cases[] = {
        {"2 MB without XMS", false, 2048, 0, 2048},
        {"not whole pages", false, 2049, 0, 2048},
        {"the XMS pool past the profile's size", true, 1024, 3070, 3132},
        {"the profile's size past the XMS pool", true, 4100, 1024, 4100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile = MemoryProfile();
        profile.dos.xms = c.xms;
        profile.dos.extended_kb = c.extended_kb;
        profile.dos.xms_free_kb = c.xms_free_kb;
        auto pc = MakePc(profile);
        pc->Out8(Port(0x92), 0x02);
        pc->LoadFlatDataSegment(true);
        uint32_t found = 0;
        // The loop has no limit of its own; it ends at the first page that does not keep a value,
        // which the end of memory provides.
        for (uint32_t page = 0x100000;; page += 0x1000) {
            bool good = true;
            // Both ends are tested so that a page backed only in part does not count: 2049 KB
            // leave 1 KB of a last page, and the result must stay at 2048.
            for (uint32_t at : {page, page + 0xFFF}) {
                // An empty bus reads FFh, which equals neither value, so a page without memory
                // cannot pass.
                for (uint8_t v : std::initializer_list<uint8_t>{uint8_t(0x55), uint8_t(0xAA)}) {
                    pc->Write8(PhysAddr(at), v);
                    good = good && pc->Read8(PhysAddr(at)) == v;
                }
            }
            if (!good) break;
            found += 0x1000;
        }
        EXPECT_EQ(found, c.reachable_kb * 1024);
    }
}

TEST(Plugging, MappedDevicesAndPortsAnswer) {
    auto pc = MakePc();
    pc->MapDevice(PhysAddr(0xCC000), 0x2000, std::make_unique<RomDevice>(std::vector<uint8_t>(0x2000, 0x42)));
    EXPECT_EQ(pc->Read8(PhysAddr(0xCDFFF)), 0x42);

    struct Latch : dos_runtime::PortDevice {
        uint32_t value = 0;
        // The latch keeps one value and ignores port and width, so a 32-bit write has to arrive as
        // one access to read back whole.
        uint32_t In(uint16_t, unsigned) override { return value; }
        void Out(uint16_t, uint32_t v, unsigned) override { value = v; }
    } latch;
    pc->MapPorts(Port(0x300), Port(0x303), latch);
    pc->Out32(Port(0x300), 0x12345678);
    EXPECT_EQ(pc->In32(Port(0x300)), 0x12345678u);
    // The mapped range includes its last port, so 304h is the first one outside it and reads as an
    // empty bus.
    EXPECT_EQ(pc->In8(Port(0x304)), 0xFF);
    // The range given has to be the one that was mapped. Afterwards 300h reads FFFFh, although the
    // latch still holds its value.
    pc->UnmapPorts(Port(0x300), Port(0x303));
    EXPECT_EQ(pc->In16(Port(0x300)), 0xFFFF);

    // The flash ROM can be taken out for a chip model.
    pc->Out8(Port(0x92), 0x02);
    pc->LoadFlatDataSegment(true);
    pc->UnmapDevice(pc->FlashRom());
    // The count covers the whole test, so reads from ports where nothing answers are no faults
    // either.
    EXPECT_EQ(pc->Faults().count, 0u);
}

TEST(Plugging, InterruptAndFarCallHandlersTakeOver) {
    auto pc = MakePc();
    // The handler gets the registers by value and hands back a set of its own, so a change reaches
    // the caller only through the return value.
    pc->SetInterruptHandler(0x16, [](CpuRegs regs) {
        regs.carry = false;
        regs.set_ax(0x1234);
        return regs;
    });
    CpuRegs regs;
    regs.set_ax(0xE000);
    EXPECT_EQ(pc->Interrupt(0x16, regs).ax(), 0x1234);
    // The handler stands in for code at F000:1000, so the call needs no ROM contents there and
    // must not count as a fault.
    pc->SetFarCallHandler(0xF000, 0x1000, [](CpuRegs r) {
        r.set_bx(7);
        return r;
    });
    EXPECT_EQ(pc->FarCall(0xF000, 0x1000, regs).bx(), 7);
    EXPECT_EQ(pc->Faults().count, 0u);
}

TEST(Waits, TheListenerHearsOfEveryWaitAtLeastItsShortestLong) {
    using dos_runtime::VirtualClock;
    auto pc = MakePc();
    std::vector<dos_runtime::VirtualClock::Picoseconds> heard;
    // The limit of 2 ms is inclusive: the 1 ms wait and the delay loop stay below it, and the 2 ms
    // wait is reported.
    pc->SetWaitListener([&](dos_runtime::VirtualClock::Picoseconds waited) { heard.push_back(waited); },
                        2 * dos_runtime::VirtualClock::kPerMillisecond);
    pc->WaitMilliseconds(1);
    pc->WaitMilliseconds(2);
    pc->RunDelayLoop(1000);
    pc->WaitMilliseconds(3);
    EXPECT_EQ(heard,
              (std::vector<dos_runtime::VirtualClock::Picoseconds>{2 * dos_runtime::VirtualClock::kPerMillisecond,
                                                                   3 * dos_runtime::VirtualClock::kPerMillisecond}));

    heard.clear();
    // No shortest wait is given this time, so the 1 ms wait that went unheard before is now
    // reported.
    pc->SetWaitListener([&](dos_runtime::VirtualClock::Picoseconds waited) { heard.push_back(waited); });
    pc->WaitMilliseconds(1);
    EXPECT_EQ(heard, std::vector<dos_runtime::VirtualClock::Picoseconds>{dos_runtime::VirtualClock::kPerMillisecond})
        << "by default every wait";
}

// The one-call time-stamp wait leaves the machine as the read and the spin
// it stands for do: the same time, the same trace lines, the same faults,
// with the other waits of a flash run in between.
TEST(Waits, ATimeStampWaitInOneCallEqualsTheReadAndTheSpin) {
    struct Case {
        const char* name;
        dos_runtime::CpuClass cpu;
        uint32_t mhz;
    };
    const Case cases[] = {
        {"Pentium at 133 MHz", dos_runtime::CpuClass::Pentium, 133},
        {"Pentium at 200 MHz", dos_runtime::CpuClass::Pentium, 200},
        {"486 without a time-stamp counter", dos_runtime::CpuClass::I486, 66},
    };
    for (const Case& c : cases) {
        Profile profile = MemoryProfile();
        profile.cpu.cpu_class = c.cpu;
        profile.cpu.mhz = c.mhz;
        // Two machines of the same profile run side by side, one for each way of waiting, so any
        // difference comes from the calls.
        auto one_call = MakePc(profile);
        auto two_calls = MakePc(profile);
        std::ostringstream one_call_trace, two_calls_trace;
        one_call->SetTrace(&one_call_trace);
        two_calls->SetTrace(&two_calls_trace);
        for (int round = 0; round < 6; ++round) {
            // Ten microseconds in ticks, which is 1330 at 133 MHz. Round 3 takes 7 ticks instead,
            // so the run of equal waits is broken by a far shorter one.
            const uint64_t ticks = round == 3 ? 7 : uint64_t(10) * c.mhz;
            one_call->SpinForTimeStampTicks(ticks);
            two_calls->SpinUntilTimeStamp(two_calls->ReadTimeStampCounter() + ticks);
            // These other waits move both clocks between two equal time-stamp waits, so a result
            // carried over from an earlier round must still fit.
            if (round == 1) {
                one_call->WaitMilliseconds(1);
                two_calls->WaitMilliseconds(1);
            }
            if (round == 4) {
                one_call->RunDelayLoop(3);
                two_calls->RunDelayLoop(3);
            }
            // Compared in each round, so a failure names the first one where the clocks part.
            EXPECT_EQ(one_call->Clock().Now(), two_calls->Clock().Now()) << c.name << ", round " << round;
        }
        // The counts have to agree, not be zero: a 486 without the counter may fault on reading
        // it, and the single call has to report the same.
        EXPECT_EQ(one_call->Faults().count, two_calls->Faults().count) << c.name;
        EXPECT_EQ(one_call->Faults().last, two_calls->Faults().last) << c.name;
        // The streams were declared after the machines and are destroyed before them, so the
        // machines must let go of them first.
        one_call->SetTrace(nullptr);
        two_calls->SetTrace(nullptr);
        EXPECT_EQ(one_call_trace.str(), two_calls_trace.str()) << c.name;
        // Two empty traces would be equal as well, so one of them has to hold something.
        EXPECT_NE(one_call_trace.str(), "") << c.name;
    }
}

// A wait asks only once whether anything hears of it; whatever comes
// between two equal waits (the second one the remembered step from the
// first) hears of the second.
TEST(Waits, WhateverComesBetweenTwoWaitsHearsOfTheSecond) {
    using Picoseconds = dos_runtime::VirtualClock::Picoseconds;
    enum class Hearer { Trace, TraceFile, Listener, Realtime };
    for (Hearer hearer : {Hearer::Trace, Hearer::TraceFile, Hearer::Listener, Hearer::Realtime}) {
        ScratchFolder folder;
        Profile profile = MemoryProfile();
        profile.cpu.mhz = 200;
        auto pc = MakePc(profile);
        // 10 us; 400 ms for --realtime, which then has to take wall time.
        const uint64_t ticks = hearer == Hearer::Realtime ? 80'000'000 : 2'000;
        // This wait runs before anything listens. The second one has the same length, which is
        // when an answer remembered from here could wrongly be used again.
        pc->SpinForTimeStampTicks(ticks);

        // Declared outside the switch because the machine writes to them later, during the second
        // wait.
        std::ostringstream trace;
        std::vector<Picoseconds> heard;
        switch (hearer) {
            case Hearer::Trace: pc->SetTrace(&trace); break;
            case Hearer::TraceFile: ASSERT_TRUE(pc->SetTraceFile(folder / "bus.trace").ok()); break;
            case Hearer::Listener: pc->SetWaitListener([&](Picoseconds waited) { heard.push_back(waited); }); break;
            case Hearer::Realtime: pc->SetRealtime(true); break;
        }
        const auto wall = std::chrono::steady_clock::now();
        pc->SpinForTimeStampTicks(ticks);
        const auto wall_taken = std::chrono::steady_clock::now() - wall;

        switch (hearer) {
            case Hearer::Trace:
                pc->SetTrace(nullptr);
                // One line and no more, since the first wait came before the trace was set. 2000
                // ticks at 200 MHz are 10 microseconds.
                EXPECT_EQ(trace.str(), "WAIT 10\n");
                break;
            case Hearer::TraceFile: {
                // The file is closed before it is read, so that its lines are sure to have been
                // written out.
                ASSERT_TRUE(pc->CloseTraceFile().ok());
                std::ifstream in(folder / "bus.trace");
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "WAIT 10\n");
                break;
            }
            case Hearer::Listener:
                EXPECT_EQ(heard, std::vector<Picoseconds>{10 * dos_runtime::VirtualClock::kPerMicrosecond});
                break;
            // The wait is 400 ms, and 300 leave room for inexact timing. There is no upper limit,
            // because a busy host may take longer.
            case Hearer::Realtime: EXPECT_GE(wall_taken, std::chrono::milliseconds(300)); break;
        }
    }
}

TEST(RestartDeathTest, WithoutAHandlerTheProcessAborts) {
    auto pc = MakePc();
    // The call runs in a child process, so the abort does not end the test program. The text is
    // searched for in what the child writes to standard error.
    EXPECT_DEATH(pc->Restart(), "restarted");
}

// A plain ROM compares its bytes and, past its end, the FFh the bus reads.
TEST(RomDevice, ABlockCompareSeesTheBytesAndFFhPastTheEnd) {
    RomDevice rom(std::vector<uint8_t>{1, 2, 3, 4});
    struct Case {
        uint32_t offset;
        std::vector<uint8_t> with;
        bool equal;
    };
    // At offset 2 four bytes reach two cells past the end, and both must be FFh to match. Offset 4
    // is the first one outside and 9 lies wholly beyond, where FFh matches and 00h does not.
    const Case cases[] = {
        {0, {1, 2, 3, 4}, true},  {1, {2, 3}, true}, {2, {3, 4, 0xFF, 0xFF}, true}, {2, {3, 4, 0xFF, 0xFE}, false},
        {0, {1, 2, 3, 5}, false}, {4, {0xFF}, true}, {9, {0xFF, 0xFF}, true},       {9, {0x00}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rom.CompareBlock(c.offset, c.with), c.equal)
            << "at " << c.offset << ", " << c.with.size() << " bytes";
    }
}

}  // namespace
}  // namespace romsmith::machine
