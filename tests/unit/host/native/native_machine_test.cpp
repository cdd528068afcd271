#include "host/native/native_machine.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "host/key.h"
#include "host/key_script.h"
#include "host/key_sources.h"
#include "host/native/busy_wait.h"
#include "platform/cmos_ram.h"
#include "platform/extended_memory.h"
#include "platform/hardware_access.h"
#include "platform/keyboard.h"
#include "support/native_fakes.h"

namespace romsmith::host {
namespace {

using testing::FakeMachine;
using testing::MakeFakeMachine;

TEST(NativeMachine, StartsWithTheAllowListGrantedAndTheWindowsMapped) {
    FakeMachine fake = MakeFakeMachine();
    ASSERT_TRUE(fake.created.ok()) << fake.created.message();
    // The configuration address and data ports are served through sysfs,
    // never granted.
    EXPECT_EQ(
        fake.ports->granted,
        (std::vector<PortRange>{{0x2E, 0x2F}, {0x42, 0x43}, {0x4E, 0x4F}, {0x61, 0x61}, {0x70, 0x73}, {0xCFB, 0xCFB}}));
    // Nothing is read or written while starting: the program decides what
    // reaches the hardware.
    EXPECT_TRUE(fake.ports->accesses.empty());
    for (const char* name :
         {"BIOS segment", "c't Flasher window", "flash window", "lock registers", "second lock registers"}) {
        EXPECT_NE(fake.memory->Find(name), nullptr) << name;
    }
    EXPECT_EQ(fake.memory->Find("BIOS segment")->access, WindowAccess::ReadOnly);
    EXPECT_EQ(fake.memory->Find("c't Flasher window")->access, WindowAccess::ReadOnly);
}

TEST(NativeMachine, RefusesToStart) {
    // Ports the kernel does not grant.
    FakeMachine no_ports = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, [](NativeSetup& s) {
        static_cast<testing::FakePortIo&>(*s.ports).refusal = "the kernel does not allow port access";
    });
    ASSERT_FALSE(no_ports.created.ok());
    EXPECT_EQ(no_ports.created.message(), "the kernel does not allow port access");

    // A memory map that hides its addresses.
    FakeMachine hidden = MakeFakeMachine("00000000-00000000 : System RAM\n");
    ASSERT_FALSE(hidden.created.ok());
    EXPECT_NE(hidden.created.message().find("/proc/iomem"), std::string::npos);

    // A BIOS segment that the kernel calls RAM is never mapped.
    std::vector<MemoryWindow> mapped;
    FakeMachine ram = MakeFakeMachine("00000000-0fffffff : System RAM\n", CtFlasherTarget::No, [&](NativeSetup& s) {
        static_cast<testing::FakePhysicalMemory&>(*s.memory).also_record = &mapped;
    });
    ASSERT_FALSE(ram.created.ok());
    EXPECT_NE(ram.created.message().find("System RAM"), std::string::npos) << ram.created.message();
    EXPECT_TRUE(mapped.empty());

    // The flash window is required; a failing map refuses the start.
    FakeMachine no_flash = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, [](NativeSetup& s) {
        static_cast<testing::FakePhysicalMemory&>(*s.memory).refused["flash window"] = true;
    });
    ASSERT_FALSE(no_flash.created.ok());
    EXPECT_NE(no_flash.created.message().find("flash window"), std::string::npos);
}

TEST(NativeMachine, AnOptionalWindowThatCannotBeMappedIsLeftOut) {
    // RAM below 896 KB takes the c't window away; the rest stays.
    FakeMachine fake = MakeFakeMachine(
        "00000000-000dffff : System RAM\n000f0000-000fffff : System ROM\n20000000-febfffff : PCI Bus 0000:00\n");
    ASSERT_TRUE(fake.created.ok()) << fake.created.message();
    EXPECT_EQ(fake.memory->Find("c't Flasher window"), nullptr);
    ASSERT_EQ((*fake.created)->Notes().size(), 1u);
    EXPECT_NE((*fake.created)->Notes()[0].find("c't Flasher window"), std::string::npos);
}

TEST(NativeMachine, PortsOffTheAllowListNeverReachTheHardware) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    fake.ports->inputs[0x71] = 0x26;
    EXPECT_EQ(m.In8(Port(0x71)), 0x26);
    fake.ports->inputs[0xCFB] = 0x00;
    EXPECT_EQ(m.In8(Port(0xCFB)), 0x00);  // the mechanism test's byte is the real port

    fake.ports->accesses.clear();
    EXPECT_EQ(m.In8(Port(0x92)), 0xFF);
    EXPECT_EQ(m.In16(Port(0x20)), 0xFFFF);
    m.Out8(Port(0x92), 0x01);   // would reset the machine
    m.Out8(Port(0xCF9), 0x06);  // would reset it too
    m.Out8(Port(0xCF8), 0x00);  // the address register takes doublewords only
    m.Out8(Port(0x22), 0x03);   // no method has named the chipset's pair
    EXPECT_TRUE(fake.ports->accesses.empty());
    EXPECT_EQ(m.Faults().count, 6u);
    EXPECT_NE(m.Faults().last.find("0022"), std::string::npos) << m.Faults().last;
}

// An access the port layer refuses (made from a thread the kernel did not
// grant the ports to) is not made: a read gives all ones, and each refusal
// is counted with its reason among the faults the host reports at the end.
TEST(NativeMachine, AnAccessThePortLayerRefusesIsCountedNotMade) {
    FakeMachine fake = MakeFakeMachine();
    ASSERT_TRUE(fake.created.ok()) << fake.created.message();
    NativeMachine& m = **fake.created;
    fake.ports->inputs[0x71] = 0x26;
    fake.ports->access_refusal = "port I/O from a thread that was not granted the ports";
    fake.ports->accesses.clear();
    EXPECT_EQ(m.In8(Port(0x71)), 0xFF);
    EXPECT_EQ(m.In16(Port(0x70)), 0xFFFF);
    m.Out8(Port(0x70), 0x10);
    EXPECT_TRUE(fake.ports->accesses.empty());
    EXPECT_EQ(m.Faults().count, 3u);
    EXPECT_EQ(m.Faults().last, "port I/O from a thread that was not granted the ports");

    fake.ports->access_refusal.clear();
    EXPECT_EQ(m.In8(Port(0x71)), 0x26);
    EXPECT_EQ(m.Faults().count, 3u);
}

TEST(NativeMachine, ConfigurationCyclesGoThroughTheKernel) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    using testing::FakeConfigSpace;
    const DevFn isa = DevFn::Of(7, 0), card = DevFn::Of(3, 0);
    fake.config->registers[FakeConfigSpace::Key(0, isa, 0x00)] = 0x70008086;
    fake.config->registers[FakeConfigSpace::Key(0, isa, 0x4C)] = 0x0003004D;
    fake.config->registers[FakeConfigSpace::Key(0, card, 0x30)] = 0;
    fake.config->registers[FakeConfigSpace::Key(0, isa, 0x50)] = 0x11;
    auto select = [&](DevFn at, uint8_t reg) { m.Out32(Port(0xCF8), 0x80000000u | uint32_t(at.value) << 8 | reg); };

    select(isa, 0x00);
    EXPECT_EQ(m.In32(Port(0xCF8)), 0x80003800u);
    EXPECT_EQ(m.In32(Port(0xCFC)), 0x70008086u);
    EXPECT_EQ(m.In16(Port(0xCFE)), 0x7000u);
    select(isa, 0x4C);
    EXPECT_EQ(m.In8(Port(0xCFD)), 0x00u);
    EXPECT_EQ(m.In8(Port(0xCFE)), 0x03u);
    select(DevFn::Of(9, 0), 0x00);
    EXPECT_EQ(m.In32(Port(0xCFC)), 0xFFFFFFFFu);  // no such function
    m.Out32(Port(0xCF8), 0x00003800);             // no enable bit: no cycle
    EXPECT_EQ(m.In32(Port(0xCFC)), 0xFFFFFFFFu);

    // Writes reach only the registers named for them.
    m.OpenConfigRegister(0, isa, 0x4E);  // names the doubleword at 4Ch
    m.OpenConfigRegister(0, card, 0x30);
    select(isa, 0x4C);
    m.Out32(Port(0xCFC), 0x0043004D);
    select(card, 0x30);
    m.Out32(Port(0xCFC), 0x80000001);
    select(isa, 0x50);
    m.Out32(Port(0xCFC), 0xFFFFFFFF);  // named by nobody
    select(card, 0x04);
    m.Out16(Port(0xCFC), 0x0007);
    using Written = FakeConfigSpace::Written;
    EXPECT_EQ(fake.config->writes, (std::vector<Written>{{FakeConfigSpace::Key(0, isa, 0x4C), 0x0043004D, 4},
                                                         {FakeConfigSpace::Key(0, card, 0x30), 0x80000001, 4}}));
    EXPECT_EQ(fake.config->registers[FakeConfigSpace::Key(0, isa, 0x50)], 0x11u);
    EXPECT_EQ(m.Faults().count, 2u);
    EXPECT_NE(m.Faults().last.find("00:03.0 register 04"), std::string::npos) << m.Faults().last;
    // Not one raw configuration cycle.
    EXPECT_FALSE(fake.ports->Touched(0xCF8));
    EXPECT_FALSE(fake.ports->Touched(0xCFC));
    EXPECT_FALSE(fake.ports->Touched(0xCFE));
}

TEST(NativeMachine, AMethodOpensOnlyThePortsSuchStepsUse) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    // An ALi host bridge: its chipsets' index/data pair is 22h/23h.
    fake.config->registers[testing::FakeConfigSpace::Key(0, DevFn::Of(0, 0), 0x00)] = 0x154110B9;
    const size_t granted = fake.ports->granted.size();
    m.OpenPorts(Port(0x22), 1);
    m.OpenPorts(Port(0x23), 1);
    m.OpenPorts(Port(0x22), 1);  // open already: nothing more to grant
    EXPECT_EQ(fake.ports->granted.size(), granted + 2);
    EXPECT_EQ(fake.ports->granted.back(), (PortRange{0x23, 0x23}));
    fake.ports->inputs[0x23] = 0x11;
    EXPECT_EQ(m.In8(Port(0x23)), 0x11);
    EXPECT_EQ(m.Faults().count, 0u);

    // Ports no step uses stay closed, and asking for them is recorded.
    struct Case {
        uint16_t first;
        uint16_t count;
        const char* recorded;
    };
    const Case refused[] = {
        {0x0092, 1, "0092-0092"}, {0x0CF9, 1, "0CF9-0CF9"},          {0x6134, 5, "6134-6138"},
        {0x0300, 1, "0300-0300"}, {0xFFFF, 2, "past the last port"},
    };
    for (const Case& c : refused) {
        const uint64_t faults = m.Faults().count;
        m.OpenPorts(Port(c.first), c.count);
        EXPECT_EQ(m.Faults().count, faults + 1) << c.recorded;
        EXPECT_NE(m.Faults().last.find(c.recorded), std::string::npos) << m.Faults().last;
    }
    EXPECT_EQ(fake.ports->granted.size(), granted + 2);
    EXPECT_EQ(m.In8(Port(0x92)), 0xFF);
}

// On an Intel machine 22h/23h is the interrupt mode register of the APIC,
// and no ALi, SiS or Cypress method is there to use them.
TEST(NativeMachine, AMethodsPortsStayClosedOnAnotherVendorsChipset) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    fake.config->registers[testing::FakeConfigSpace::Key(0, DevFn::Of(0, 0), 0x00)] = 0x29C08086;
    fake.config->registers[testing::FakeConfigSpace::Key(0, DevFn::Of(0x1F, 0), 0x00)] = 0x29188086;
    const size_t granted = fake.ports->granted.size();
    for (uint16_t port :
         {uint16_t(0x22), uint16_t(0x23), uint16_t(0xA8), uint16_t(0x24), uint16_t(0xC6F), uint16_t(0x370)}) {
        m.OpenPorts(Port(port), 1);
        EXPECT_NE(m.Faults().last.find("no chipset method or board step of this machine uses"), std::string::npos)
            << m.Faults().last;
    }
    EXPECT_EQ(fake.ports->granted.size(), granted);
    m.Out8(Port(0x22), 0x70);
    EXPECT_FALSE(fake.ports->Touched(0x22));
}

// An ICH LPC bridge at 1Fh.0 with its general-purpose outputs at 500h,
// the board step's output byte at 50Eh reading 3Ch.
void PlaceIchOutputs(FakeMachine& fake) {
    using testing::FakeConfigSpace;
    const DevFn lpc = DevFn::Of(0x1F, 0);
    fake.config->registers[FakeConfigSpace::Key(0, lpc, 0x00)] = 0x24C08086;
    fake.config->registers[FakeConfigSpace::Key(0, lpc, 0x08)] = 0x06010002;
    fake.config->registers[FakeConfigSpace::Key(0, lpc, 0x58)] = 0x00000501;
    fake.config->registers[FakeConfigSpace::Key(0, lpc, 0x5C)] = 0x00000010;
    fake.ports->inputs[0x50E] = 0x3C;
}

TEST(NativeMachine, ABoardPortWhoseBaseTheChipsetHoldsOpensWhenTheStepNamesIt) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    PlaceIchOutputs(fake);
    EXPECT_EQ(m.In8(Port(0x50E)), 0xFF);  // closed until the step names it
    m.Out32(Port(0xCF8), 0x8000F85C);
    m.OpenPorts(Port(0x50E), 1);
    EXPECT_EQ(m.In8(Port(0x50E)), 0x3C);
    EXPECT_EQ(m.In32(Port(0xCF8)), 0x8000F85Cu);  // the program's address stays
    m.OpenPorts(Port(0x50F), 1);                  // the next port is not the board's
    EXPECT_EQ(m.In8(Port(0x50F)), 0xFF);
}

// The outputs a board step drives are refused while a driver claims them
// in /proc/ioports; the bridge's own reservation of its block is none.
TEST(NativeMachine, ABoardPortThatADriverClaimsStaysClosed) {
    struct Case {
        const char* ioports;
        const char* refusal;  // empty: opened
    };
    const Case cases[] = {
        {"0000-0cf7 : PCI Bus 0000:00\n  0500-053f : 0000:00:1f.0\n    0500-053f : gpio_ich\n", "gpio_ich"},
        {"0000-0cf7 : PCI Bus 0000:00\n  0500-057f : pnp 00:07\n    0500-050f : ACPI GPE0_BLK\n", "ACPI GPE0_BLK"},
        {"0000-0cf7 : PCI Bus 0000:00\n  0500-053f : 0000:00:1f.0\n", ""},
        {"0000-0cf7 : PCI Bus 0000:00\n  0500-057f : pnp 00:07\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ioports);
        FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No,
                                           [&](NativeSetup& s) { s.ioports = ParseIomem(c.ioports).value(); });
        NativeMachine& m = **fake.created;
        PlaceIchOutputs(fake);
        m.OpenPorts(Port(0x50E), 1);
        if (*c.refusal) {
            EXPECT_EQ(m.In8(Port(0x50E)), 0xFF);
            EXPECT_FALSE(fake.ports->Touched(0x50E));
            EXPECT_EQ(m.Faults().count, 2u);
        } else {
            EXPECT_EQ(m.In8(Port(0x50E)), 0x3C);
            EXPECT_EQ(m.Faults().count, 0u) << m.Faults().last;
        }
    }
}

TEST(NativeMachine, ThePiix4StepIsRefusedWhileAcpiUsesThePowerManagementPorts) {
    using testing::FakeConfigSpace;
    const DevFn pm = DevFn::Of(7, 3);
    for (bool acpi : {true, false}) {
        SCOPED_TRACE(acpi ? "ACPI claims the ports" : "no ACPI");
        FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, [acpi](NativeSetup& s) {
            s.ioports = ParseIomem(acpi ? "0000-0cf7 : PCI Bus 0000:00\n"
                                          "0cf8-0cff : PCI conf1\n"
                                          "0d00-ffff : PCI Bus 0000:00\n"
                                          "  b000-b03f : 0000:00:07.3\n"
                                          "    b000-b003 : ACPI PM1a_EVT_BLK\n"
                                        : "0000-0cf7 : PCI Bus 0000:00\n")
                            .value();
        });
        NativeMachine& m = **fake.created;
        fake.config->registers[FakeConfigSpace::Key(0, pm, 0x00)] = 0x71138086;
        fake.config->registers[FakeConfigSpace::Key(0, pm, 0x40)] = 0x0000B001;
        m.OpenConfigRegister(0, pm, 0x40);
        m.Out32(Port(0xCF8), 0x80003B40);
        m.Out32(Port(0xCFC), 0x00006101);
        m.OpenPorts(Port(0x6134), 4);
        EXPECT_EQ(fake.config->registers[FakeConfigSpace::Key(0, pm, 0x40)], acpi ? 0x0000B001u : 0x00006101u);
        EXPECT_EQ(m.Faults().count, acpi ? 3u : 0u);
        EXPECT_EQ(m.In8(Port(0x6134)) == 0xFF && !fake.ports->Touched(0x6134), acpi);
    }
}

// A gate change reads the register, sets a bit and writes it back: after
// a failed read that would write all ones into the chipset. The write is
// not made, and the gate's record keeps nothing, until a read succeeds.
TEST(NativeMachine, AFailedConfigurationReadWritesNothing) {
    using testing::FakeConfigSpace;
    struct MemoryRecord final : GateRecordStore {
        std::optional<std::string> Load() override { return text; }
        Result<void> Store(std::string_view t) override {
            text = std::string(t);
            return {};
        }
        void Remove() override { text.reset(); }
        std::optional<std::string> text;
    };
    auto* record = new MemoryRecord;
    FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, [&](NativeSetup& s) {
        s.gate_record = std::unique_ptr<GateRecordStore>(record);
    });
    NativeMachine& m = **fake.created;
    const DevFn isa = DevFn::Of(7, 0);
    const uint32_t key = FakeConfigSpace::Key(0, isa, 0x4C);
    fake.config->registers[key] = 0x0003004D;
    fake.config->failing.insert(key);
    m.OpenConfigRegister(0, isa, 0x4C);
    m.Out32(Port(0xCF8), 0x80003800u | 0x4C);
    const uint32_t read = m.In32(Port(0xCFC));
    EXPECT_EQ(read, 0xFFFFFFFFu);
    EXPECT_NE(m.Faults().last.find("cannot read"), std::string::npos) << m.Faults().last;
    ASSERT_NE(m.GateRecord(), nullptr);
    const Result<void> kept = m.GateRecord()->Store("4C 0003004D");
    ASSERT_FALSE(kept.ok());
    EXPECT_NE(kept.message().find("could not be read"), std::string::npos) << kept.message();
    EXPECT_FALSE(record->text);
    m.Out32(Port(0xCFC), read | 0x00C00000);
    EXPECT_TRUE(fake.config->writes.empty());
    EXPECT_EQ(fake.config->registers[key], 0x0003004Du);
    EXPECT_NE(m.Faults().last.find("register 4C not made: its last read failed"), std::string::npos) << m.Faults().last;

    // Once the register reads again, the step goes on as usual.
    fake.config->failing.clear();
    EXPECT_EQ(m.In32(Port(0xCFC)), 0x0003004Du);
    EXPECT_TRUE(m.GateRecord()->Store("4C 0003004D").ok());
    m.Out32(Port(0xCFC), 0x00C3004D);
    EXPECT_EQ(fake.config->registers[key], 0x00C3004Du);
}

TEST(NativeMachine, FixedPortsTakeOnlyTheirWidth) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    fake.ports->accesses.clear();
    m.Out32(Port(0x70), 0);
    EXPECT_EQ(m.Faults().last, "output to port 0070 as a doubleword, a width it is not open for");
    m.Out16(Port(0x42), 0);
    EXPECT_EQ(m.Faults().last, "output to port 0042 as a word, a width it is not open for");
    EXPECT_EQ(m.In16(Port(0x2E)), 0xFFFF);
    EXPECT_EQ(m.Faults().last, "input from port 002E as a word, a width it is not open for");
    EXPECT_TRUE(fake.ports->accesses.empty());
    m.Out8(Port(0x70), 0x10);
    EXPECT_EQ(fake.ports->accesses.size(), 1u);
}

// The CMOS size probe writes cells the BIOS checksums and puts them back:
// no signal is taken in between.
TEST(NativeMachine, TheCmosSizeProbeRunsWithSignalsHeld) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    auto blocked = [] {
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        return sigismember(&now, SIGTERM) == 1 && sigismember(&now, SIGINT) == 1 && sigismember(&now, SIGTSTP) == 1;
    };
    ASSERT_FALSE(blocked());
    std::vector<bool> held;
    fake.ports->on_output = [&](const testing::PortAccess& access) {
        if (access.port == 0x71 || access.port == 0x73) held.push_back(blocked());
    };
    fake.ports->inputs[0x71] = 0x26;
    fake.ports->inputs[0x73] = 0x00;
    HardwareAccess hardware(m);
    EXPECT_EQ(CmosRam(hardware).DetectCmosSize(), 127);
    ASSERT_FALSE(held.empty());
    for (bool h : held) EXPECT_TRUE(h);
    EXPECT_FALSE(blocked()) << "the mask as it was afterwards";
}

TEST(NativeMachine, PageLoadsAreTimedOrRefused) {
    int entered = 0, left = 0;
    FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, [&](NativeSetup& s) {
        s.enter_timed_section = [&] {
            ++entered;
            return entered == 1 ? Result<void>() : Error("mlockall: Cannot allocate memory");
        };
        s.leave_timed_section = [&] { ++left; };
    });
    NativeMachine& m = **fake.created;
    EXPECT_TRUE(m.EnterTimedSection());
    m.LeaveTimedSection();
    EXPECT_EQ(m.Faults().count, 0u);
    // Once it cannot be had, every later load is refused without asking again.
    EXPECT_FALSE(m.EnterTimedSection());
    EXPECT_FALSE(m.EnterTimedSection());
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(m.Faults().count, 1u);
    EXPECT_NE(m.Faults().last.find("page-write chips are refused"), std::string::npos) << m.Faults().last;
    EXPECT_NE(m.Faults().last.find("mlockall"), std::string::npos);
}

TEST(NativeMachine, TheCtFlasherPortComesFromTheCommandLine) {
    // No floppy driver loaded: the firmware's Plug and Play description
    // still places the floppy controller at 3F2h-3F5h and 3F7h.
    constexpr std::string_view kIoports =
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  0000-001f : dma1\n"
        "  0070-0077 : rtc0\n"
        "  0330-0331 : mpu401\n"
        "  03f8-03ff : serial\n"
        "0cf8-0cff : PCI conf1\n";
    auto ct_at = [&](uint16_t port) {
        return [port, kIoports](NativeSetup& s) {
            s.ct_port = port;
            s.ioports = ParseIomem(kIoports).value();
            s.pnp_ports = {{"00:05", {0x3F2, 0x3F5}}, {"00:05", {0x3F7, 0x3F7}}, {"00:0c", {0x2A0, 0x2BF}}};
        };
    };
    struct Case {
        uint16_t port;
        const char* refusal;  // empty: starts
    };
    const Case cases[] = {
        {0x0000, "-CTFLASH needs the card's port"},
        // Refused outright, whatever the kernel shows there.
        {0x03F4, "port 03F4, given with -CTFLASH, belongs to the floppy controller"},
        {0x03F0, "belongs to the floppy controller"},
        {0x03F8, "belongs to the serial port"},
        {0x0378, "belongs to the parallel port"},
        {0x02F8, "belongs to the second serial port"},
        {0x0061, "belongs to the keyboard controller"},
        {0x0040, "belongs to the timer"},
        {0x0081, "belongs to the DMA page registers"},
        {0x00A0, "belongs to the second interrupt controller"},
        // A device the firmware describes, with no driver.
        {0x02A8, "is in the range 02A0-02BF of the Plug and Play device 00:0c"},
        // A driver's claim.
        {0x0330, "claimed by \"mpu401\""},
        {0x0300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "port " << std::hex << c.port);
        FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::Yes, ct_at(c.port));
        if (*c.refusal) {
            EXPECT_FALSE(fake.created.ok());
            if (fake.created.ok()) continue;
            EXPECT_NE(fake.created.message().find(c.refusal), std::string::npos) << fake.created.message();
            continue;
        }
        if (!fake.created.ok()) {
            ADD_FAILURE() << fake.created.message();
            continue;
        }
        NativeMachine& m = **fake.created;
        fake.ports->inputs[0x300] = 0x98;
        EXPECT_EQ(m.In8(Port(0x300)), 0x98);
        EXPECT_EQ(m.In8(Port(0x304)), 0xFF);  // no search around it
        EXPECT_EQ(m.In16(Port(0x300)), 0xFFFF);
    }
    // Without the c't Flasher as the target its port stays closed.
    FakeMachine other = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, ct_at(0x300));
    ASSERT_TRUE(other.created.ok());
    EXPECT_EQ((*other.created)->In8(Port(0x300)), 0xFF);
}

TEST(NativeMachine, KeysComeFromTheKeySourceNeverTheKeyboardController) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    auto script = ParseKeyScript("a ESC");
    ASSERT_TRUE(script.ok()) << script.message();
    ScriptKeySource keys(std::move(script).value());
    m.SetKeySource(&keys);

    HardwareAccess hardware(m);
    hardware.CalibrateDelay();
    bool broke = false;
    Keyboard keyboard(hardware, [&] { broke = true; });
    keyboard.KeyboardEcho();  // does nothing: the keyboard is Linux's
    EXPECT_EQ(keyboard.ReadKey(), 'a');
    EXPECT_EQ(keyboard.ReadKey(), 0x1B);
    EXPECT_FALSE(fake.ports->Touched(0x60));
    EXPECT_FALSE(fake.ports->Touched(0x64));
    EXPECT_FALSE(broke);
    // The script has run out: the wait ends as Ctrl-Break.
    (void)keyboard.ReadKey();
    EXPECT_TRUE(broke);
}

// A key typed a while after the wait began (from a terminal or a pipe):
// the wait lasted real time, and the key must still be there to read, not
// seen as long gone with the key after it taken for the end of input.
TEST(NativeMachine, AKeyThatComesLateIsRead) {
    class LateKeys final : public dos_runtime::KeySource {
    public:
        std::optional<dos_runtime::KeyStroke> NextKey() override {
            if (given_) return std::nullopt;
            given_ = true;
            SpinFor(200'000'000);  // a fifth of a second, as a user types
            return ToKeyStroke(Key::Named(KeyName::Escape));
        }

    private:
        bool given_ = false;
    };
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    LateKeys keys;
    m.SetKeySource(&keys);
    HardwareAccess hardware(m);
    hardware.CalibrateDelay();
    bool broke = false;
    Keyboard keyboard(hardware, [&] { broke = true; });
    EXPECT_EQ(keyboard.ReadKey(), 0x1B);
    EXPECT_FALSE(broke);
}

TEST(NativeMachine, MemoryReachesTheWindowsAndProcessMemory) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    std::vector<uint8_t>& flash = fake.memory->contents[0xFFC00000];
    std::vector<uint8_t>& bios = fake.memory->contents[0xF0000];
    flash[0x3FFFF0] = 0xEA;  // the reset vector at FFFFFFF0h
    bios[0x5A00] = '_';

    EXPECT_EQ(m.Read8(PhysAddr(0xFFFFFFF0)), 0xEA);
    EXPECT_EQ(m.Read8(PhysAddr(0xF5A00)), '_');
    m.Write8(PhysAddr(0xFFFC0000), 0x90);  // a command cycle to the chip
    EXPECT_EQ(flash[0x3C0000], 0x90);
    m.Write8(PhysAddr(0xF0000), 0x12);  // the BIOS segment is read-only
    EXPECT_EQ(bios[0], 0x00);

    // A backup read from the chip into extended memory, verified there.
    for (uint32_t i = 0; i < 0x1000; ++i) flash[0x3C0000 + i] = uint8_t(i * 7);
    m.Copy(PhysAddr(0xFFFC0000), PhysAddr(0x200000), 0x1000);
    EXPECT_TRUE(m.Compare(PhysAddr(0xFFFC0000), PhysAddr(0x200000), 0x1000));
    flash[0x3C0FFF] ^= 1;
    EXPECT_FALSE(m.Compare(PhysAddr(0xFFFC0000), PhysAddr(0x200000), 0x1000));

    // Space that is neither: reads FFh, loses writes, and is recorded.
    const uint64_t faults = m.Faults().count;
    EXPECT_EQ(m.Read8(PhysAddr(0x80000000)), 0xFF);
    m.Write8(PhysAddr(0x80000000), 0);
    EXPECT_EQ(m.Faults().count, faults + 2);
    EXPECT_NE(m.Faults().last.find("80000000"), std::string::npos);
}

// A chip read is allowed only inside one mapped window: elsewhere its bytes
// would be the FFh of the refused space, and a backup of them no backup.
TEST(NativeMachine, OnlyAMappedWindowIsReadable) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    struct Case {
        uint32_t base, size;
        bool readable;
    };
    const Case cases[] = {
        {0xFFFC0000, 0x40000, true},   // the system chip at the top
        {0xFFC00000, 0x400000, true},  // the whole flash window
        {0xFF800000, 0x10000, true},   // lock registers, mapped as such
        {0xFF000000, 0x40000, false},  // below the lock registers
        {0x80000000, 0x10000, false},  // the card place, no card chosen
        {0xFEFF0000, 0x20000, false},  // reaches into a window from outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.base);
        Result<void> readable = m.Readable(PhysAddr(c.base), c.size);
        EXPECT_EQ(readable.ok(), c.readable);
        if (!c.readable) {
            EXPECT_NE(readable.message().find("outside the windows mapped"), std::string::npos);
        }
    }
}

TEST(NativeMachine, XmsAndFlatRealModeSucceed) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    HardwareAccess hardware(m);
    std::vector<std::string> log;
    ExtendedMemory memory(hardware, [&](std::string_view line) { log.emplace_back(line); });
    memory.InitExtendedMemory();
    EXPECT_FALSE(memory.IsA20Disabled());
    // The driver's largest block, as its 16-bit query reports it in KB.
    EXPECT_EQ(memory.State().ExtendedFree, int32_t(0xFFFF * 1024));
    EXPECT_EQ(memory.State().ExtendedNext, NativeMachine::kExtendedBase + NativeMachine::kHighMemoryArea);
    EXPECT_TRUE(memory.EnterFlatRealMode());
    // Three 2 MB buffers for a chip of that size all fit.
    for (int i = 0; i < 3; ++i) EXPECT_NE(memory.AllocateMemoryBlock(2 * 1024 * 1024), 0u);
    memory.LeaveFlatRealMode();
    memory.ReleaseExtendedMemory();
    EXPECT_FALSE(hardware.IsWindowsRunning());
    EXPECT_FALSE(hardware.IsEmsDriverPresent());
    // The extended memory never reached the hardware.
    EXPECT_TRUE(fake.ports->accesses.empty());
}

TEST(NativeMachine, BiosCodeIsNeverCalled) {
    FakeMachine fake = MakeFakeMachine();
    NativeMachine& m = **fake.created;
    const Result<void> callable = m.FirmwareCallable();
    EXPECT_FALSE(callable.ok());
    EXPECT_FALSE(callable.message().empty());
    CpuRegs regs;
    regs.set_ax(0xE000);
    const CpuRegs answer = m.Interrupt(0x16, regs);
    EXPECT_EQ(answer.ax(), 0xE000);  // AL stays 00h: no AMI flash interface
    (void)m.FarCall(0xF000, 0x1234, CpuRegs{});
    EXPECT_NE(m.Faults().last.find("F0001234"), std::string::npos) << m.Faults().last;
    // The interrupt flag and CR0 are bookkeeping only.
    m.DisableInterrupts();
    EXPECT_FALSE(m.InterruptsEnabled());
    m.EnableInterrupts();
    EXPECT_TRUE(m.InterruptsEnabled());
    EXPECT_FALSE(m.ProtectionEnabled());
}

TEST(NativeMachine, ExpansionRomIsPlacedWhereTheMemoryMapIsFree) {
    auto card = [](NativeSetup& s) {
        s.card_resources = [](uint8_t bus, DevFn devfn) {
            EXPECT_EQ(bus, 0);
            EXPECT_EQ(devfn, DevFn::Of(3, 0));
            return std::vector<PciResource>{{0xC000, 0xC0FF, 0x40101}, {0xFEBF1000, 0xFEBF10FF, 0x40200}};
        };
    };
    {
        FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, card);
        NativeMachine& m = **fake.created;
        EXPECT_EQ(m.In8(Port(0xC010)), 0xFF);  // not the card's until it is selected
        EXPECT_EQ(m.PlaceExpansionRom(0, DevFn::Of(3, 0), 0x20000), PhysAddr(0x80000000));
        const MemoryWindow* window = fake.memory->Find("expansion ROM");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->range, (PhysRange{0x80000000, 0x80020000}));
        EXPECT_EQ(window->access, WindowAccess::ReadWrite);
        fake.memory->contents[0x80000000][0] = 0x55;
        EXPECT_EQ(m.Read8(PhysAddr(0x80000000)), 0x55);
        EXPECT_TRUE(m.Readable(PhysAddr(0x80000000), 0x20000).ok()) << "the card's ROM is mapped now";
        fake.ports->inputs[0xC010] = 0x42;
        EXPECT_EQ(m.In8(Port(0xC010)), 0x42);  // the card's I/O range is open now
    }
    {
        // 3 GB of RAM: 80000000h is RAM, never the card's.
        FakeMachine fake = MakeFakeMachine(
            "00000000-0009ffff : System RAM\n000f0000-000fffff : System ROM\n00100000-bfffffff : System RAM\n"
            "c0000000-febfffff : PCI Bus 0000:00\n  c0000000-c0ffffff : 0000:00:02.0\n",
            CtFlasherTarget::No, card);
        ASSERT_TRUE(fake.created.ok()) << fake.created.message();
        EXPECT_EQ((*fake.created)->PlaceExpansionRom(0, DevFn::Of(3, 0), 0x10000), PhysAddr(0xC1000000));
    }
    {
        // No free range at all: a clear refusal.
        FakeMachine fake = MakeFakeMachine(
            "00000000-0009ffff : System RAM\n000f0000-000fffff : System ROM\n00100000-feffffff : System RAM\n",
            CtFlasherTarget::No, card);
        ASSERT_TRUE(fake.created.ok()) << fake.created.message();
        EXPECT_EQ((*fake.created)->PlaceExpansionRom(0, DevFn::Of(3, 0), 0x10000), std::nullopt);
        EXPECT_EQ(fake.memory->Find("expansion ROM"), nullptr);
        EXPECT_FALSE((*fake.created)->Notes().empty());
    }
}

}  // namespace
}  // namespace romsmith::host

namespace romsmith::host {
namespace {

TEST(NativeMachineDeathTest, RestartRunsTheHostsLastStepThenReboots) {
    auto rebooting = [](NativeSetup& s) {
        s.reboot_check = [] { return Result<void>(); };
        s.reboot = []() -> Error {
            std::fputs("reboot\n", stderr);
            std::_Exit(0);  // a working reboot does not come back
        };
    };
    EXPECT_EXIT(
        {
            FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, rebooting);
            (*fake.created)->SetBeforeRestart([] { std::fputs("host finished\n", stderr); });
            (*fake.created)->Restart();
        },
        ::testing::ExitedWithCode(0), "host finished\nreboot\n");
}

TEST(NativeMachineDeathTest, ARestartThatCannotWorkEndsThroughTheExitChain) {
    // Refused before anything ends (no CAP_SYS_BOOT), or refused by the
    // kernel after the host's last step: either way the program's exit
    // procedures run, never a silent end with the write gate open.
    struct Case {
        const char* what;
        std::function<void(NativeSetup&)> setup;
        const char* output;
    };
    const Case cases[] = {
        {"refused by the check",
         [](NativeSetup& s) {
             s.reboot_check = []() -> Result<void> { return Error("-REBOOT needs CAP_SYS_BOOT"); };
             s.reboot = []() -> Error { std::_Exit(0); };
         },
         "^romsmith: the machine could not be restarted: -REBOOT needs CAP_SYS_BOOT\nexit chain\n"},
        {"refused by the kernel",
         [](NativeSetup& s) { s.reboot = [] { return Error("reboot: Operation not permitted"); }; },
         "host finished\n.*could not be restarted: reboot: Operation not permitted\nexit chain\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                FakeMachine fake = MakeFakeMachine(testing::kQemuPcIomem, CtFlasherTarget::No, c.setup);
                (*fake.created)->SetBeforeRestart([] { std::fputs("host finished\n", stderr); });
                (*fake.created)->SetRestartFailed([] {
                    std::fputs("exit chain\n", stderr);
                    std::_Exit(3);
                });
                (*fake.created)->Restart();
            },
            ::testing::ExitedWithCode(3), c.output)
            << c.what;
    }
}

}  // namespace
}  // namespace romsmith::host
