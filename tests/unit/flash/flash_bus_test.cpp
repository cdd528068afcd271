#include "flash/flash_bus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "flash/banked_routes.h"
#include "flash/hooked_read_route.h"
#include "flash/jedec_commands.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

constexpr uint32_t kBuffer = 0x10000;  // conventional memory for block transfers

// Members are built in declaration order, so machine must stay before hardware and hardware before
// bus. The other fixtures here depend on the same order.
struct Bus {
    Bus() : hardware(machine), bus(hardware) {}
    RecordingMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
};

TEST(FlatRoute, AddressesChipOffsetsFromChipBase) {
    Bus b;
    // A 256 KB chip ending at 4 GB: offset 3FFFFh plus FFFC0000h gives FFFFFFFFh, the last address
    // that fits in 32 bits.
    b.bus.SetChipBase(PhysAddr(0xFFFC0000));
    b.machine.memory[0xFFFC0000] = 0x12;
    b.machine.memory[0xFFFFFFFF] = 0x34;
    EXPECT_EQ(b.bus.ReadByte(ChipOffset(0)), 0x12);
    EXPECT_EQ(b.bus.ReadByte(ChipOffset(0x3FFFF)), 0x34);
    b.bus.WriteByte(ChipOffset(0x5555), 0xAA);
    EXPECT_EQ(b.machine.Writes(), (std::vector<Access>{W(0xFFFC5555, 0xAA)}));
}

TEST(FlatRoute, BlockOperationsMoveBetweenChipAndMemory) {
    Bus b;
    b.bus.SetChipBase(PhysAddr(0xFFFE0000));
    const std::array<uint8_t, 4> chip{1, 2, 3, 4};
    b.machine.Put(0xFFFE0100, chip);

    b.bus.ReadBlock(ChipOffset(0x100), PhysAddr(kBuffer), 4);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(b.machine.memory[kBuffer + i], chip[i]);
    EXPECT_TRUE(b.bus.CompareBlock(ChipOffset(0x100), PhysAddr(kBuffer), 4));
    b.machine.memory[kBuffer + 3] = 9;
    EXPECT_FALSE(b.bus.CompareBlock(ChipOffset(0x100), PhysAddr(kBuffer), 4));

    b.machine.log.clear();
    b.bus.WriteBlock(PhysAddr(kBuffer), ChipOffset(0x200), 4);
    EXPECT_EQ(b.machine.Writes(),
              (std::vector<Access>{W(0xFFFE0200, 1), W(0xFFFE0201, 2), W(0xFFFE0202, 3), W(0xFFFE0203, 9)}));
}

// The ALi window: FFFF0000h-FFFFFFFFh and the write window F0000h-FFFFFh
// show one of two 64 KB banks, chosen by bit 5 of register 2Bh behind the
// index/data ports 22h/23h (set: lower bank).
class AliBankedMachine : public RecordingMachine {
public:
    std::array<std::vector<uint8_t>, 2> banks{std::vector<uint8_t>(0x10000), std::vector<uint8_t>(0x10000)};
    uint8_t reg2b = 0x20;
    int bank_switches = 0;

    int Bank() const { return (reg2b & 0x20) ? 0 : 1; }
    // Only the top window reads from the banks. A load from F0000h falls through to plain memory,
    // so a route that read there would not get the chip's bytes.
    uint8_t Load(uint32_t address) override {
        if (address >= 0xFFFF0000) return banks[size_t(Bank())][address - 0xFFFF0000];
        return RecordingMachine::Load(address);
    }
    // Only F0000h-FFFFFh stores into a bank. A store to the top window lands in plain memory and
    // leaves the banks unchanged, which exposes a write sent the wrong way.
    void Store(uint32_t address, uint8_t value) override {
        if (address >= 0xF0000 && address < 0x100000) {
            banks[size_t(Bank())][address - 0xF0000] = value;
            return;
        }
        RecordingMachine::Store(address, value);
    }
    // The data port's value is refreshed before the base class answers, because it depends on the
    // index written last: 2Bh gives reg2b, other indexes give FFh.
    uint8_t In8(Port port) override {
        port_values[0x23] = index_ == 0x2B ? reg2b : 0xFF;
        return RecordingMachine::In8(port);
    }
    // The base class runs first so the access is handled as on the plain machine, then the index
    // is latched or reg2b replaced. bank_switches counts each write to 2Bh, even one that leaves
    // bit 5 as it was.
    void Out8(Port port, uint8_t value) override {
        RecordingMachine::Out8(port, value);
        if (port.value == 0x22) index_ = value;
        if (port.value == 0x23 && index_ == 0x2B) {
            reg2b = value;
            ++bank_switches;
        }
    }

private:
    uint8_t index_ = 0;
};

struct Banked64 {
    Banked64() : hardware(machine), bus(hardware) {
        // The lower bank holds the low byte of its offset and the upper bank the complement, so a
        // read from the wrong bank shows: window offset 1234h gives 34h in one and CBh in the
        // other.
        for (uint32_t i = 0; i < 0x10000; ++i) {
            machine.banks[0][i] = uint8_t(i);
            machine.banks[1][i] = uint8_t(~i);
        }
        Banked64Route::InstallOn(bus);
        // Tests start from an empty log. bank_switches is not reset here, so the count of 1
        // expected after a whole-chip read also requires that the install itself leaves register
        // 2Bh unwritten.
        machine.log.clear();
    }
    AliBankedMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
};

TEST(Banked64Route, PlacesTheChipAtTheTopWindow) {
    Banked64 b;
    EXPECT_EQ(b.bus.ChipBase(), PhysAddr(0xFFFF0000));
}

TEST(Banked64Route, FirstAccessToTheLowerBankWritesNoRegister) {
    Banked64 b;
    EXPECT_EQ(b.bus.ReadByte(ChipOffset(0x1234)), 0x34);
    EXPECT_TRUE(b.machine.Only(Access::PortOut).empty());
    // Banks are numbered from 1 on the bus, while the machine's array counts from 0.
    EXPECT_EQ(b.bus.CurrentBank(), 1);
}

TEST(Banked64Route, UpperBankWriteSelectsBankTwoAndGoesThroughTheBiosSegment) {
    Banked64 b;
    b.machine.reg2b = 0x21;
    b.bus.WriteByte(ChipOffset(0x12345), 0x5A);
    const std::vector<Access> expected{
        Out(0x22, 0x03), Out(0x23, 0xC5), Out(0x22, 0x2B), In(0x23, 0x21),      Out(0x22, 0x2B),
        Out(0x23, 0x01), Out(0x22, 0x03), Out(0x23, 0x00), W(0x000F2345, 0x5A),
    };
    EXPECT_EQ(b.machine.log, expected);
    EXPECT_EQ(b.machine.banks[1][0x2345], 0x5A);
    EXPECT_EQ(b.bus.CurrentBank(), 2);

    // Staying in the bank costs no register writes; going back sets bit 5.
    b.machine.log.clear();
    EXPECT_EQ(b.bus.ReadByte(ChipOffset(0x12345)), 0x5A);
    EXPECT_TRUE(b.machine.Only(Access::PortOut).empty());
    b.bus.ReadByte(ChipOffset(0x0001));
    EXPECT_EQ(b.machine.reg2b, 0x21);
}

TEST(Banked64Route, WholeChipReadReadsTheWindowOncePerBank) {
    Banked64 b;
    // 20000h bytes cover both 64 KB banks, so the window has to be walked twice from its bottom to
    // its top.
    b.bus.ReadBlock(ChipOffset(0), PhysAddr(kBuffer), 0x20000);
    std::vector<uint32_t> read_addresses;
    for (const Access& a : b.machine.Only(Access::MemRead)) {
        // Keeps just the reads of the chip window, leaving out other memory reads the block
        // transfer may cause.
        if (a.address >= 0xFFFF0000) read_addresses.push_back(a.address);
    }
    ASSERT_EQ(read_addresses.size(), 0x20000u);
    EXPECT_EQ(read_addresses[0], 0xFFFF0000u);
    EXPECT_EQ(read_addresses[0xFFFF], 0xFFFFFFFFu);
    EXPECT_EQ(read_addresses[0x10000], 0xFFFF0000u);
    EXPECT_EQ(read_addresses[0x1FFFF], 0xFFFFFFFFu);
    // Samples the first, an inner and the last byte of each half; the upper half must follow the
    // lower one directly in the buffer.
    for (uint32_t i : {0u, 0x1234u, 0xFFFFu}) {
        EXPECT_EQ(b.machine.memory[kBuffer + i], uint8_t(i));
        EXPECT_EQ(b.machine.memory[kBuffer + 0x10000 + i], uint8_t(~i));
    }
    EXPECT_EQ(b.machine.bank_switches, 1);
}

TEST(Banked64Route, BlocksAcrossTheBoundaryAreSplitThere) {
    Banked64 b;
    // Eight bytes from FFFCh: four from the lower bank's top, four from the
    // upper bank's bottom, in consecutive memory.
    b.bus.ReadBlock(ChipOffset(0xFFFC), PhysAddr(kBuffer), 8);
    const std::array<uint8_t, 8> expected{0xFC, 0xFD, 0xFE, 0xFF, 0xFF, 0xFE, 0xFD, 0xFC};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(b.machine.memory[kBuffer + i], expected[i]) << i;
    EXPECT_TRUE(b.bus.CompareBlock(ChipOffset(0xFFFC), PhysAddr(kBuffer), 8));

    // A difference in either part fails the compare.
    b.machine.memory[kBuffer + 6] ^= 1;
    EXPECT_FALSE(b.bus.CompareBlock(ChipOffset(0xFFFC), PhysAddr(kBuffer), 8));
    b.machine.memory[kBuffer + 6] ^= 1;
    b.machine.memory[kBuffer + 1] ^= 1;
    EXPECT_FALSE(b.bus.CompareBlock(ChipOffset(0xFFFC), PhysAddr(kBuffer), 8));

    // Writes split the same way and go through F0000h.
    const std::array<uint8_t, 4> data{0xA1, 0xA2, 0xA3, 0xA4};
    b.machine.Put(kBuffer + 0x100, data);
    b.machine.log.clear();
    b.bus.WriteBlock(PhysAddr(kBuffer + 0x100), ChipOffset(0xFFFE), 4);
    std::vector<Access> writes;
    for (const Access& a : b.machine.Writes()) {
        if (a.address >= 0xF0000 && a.address < 0x100000) writes.push_back(a);
    }
    EXPECT_EQ(writes, (std::vector<Access>{W(0xFFFFE, 0xA1), W(0xFFFFF, 0xA2), W(0xF0000, 0xA3), W(0xF0001, 0xA4)}));
    EXPECT_EQ(b.machine.banks[0][0xFFFE], 0xA1);
    EXPECT_EQ(b.machine.banks[1][0x0001], 0xA4);
}

TEST(Banked64Route, RangesWhollyInTheUpperBankStartAtItsBottom) {
    Banked64 b;
    b.bus.ReadBlock(ChipOffset(0x10010), PhysAddr(kBuffer), 2);
    // Offset 10010h is byte 10h of the upper bank, whose complement is EFh; the next byte is EEh.
    EXPECT_EQ(b.machine.memory[kBuffer], uint8_t(~0x10u));
    EXPECT_EQ(b.machine.memory[kBuffer + 1], uint8_t(~0x11u));
}

// The power-management register that drives A17 in the 128 KB window.
struct Banked128 {
    Banked128() : hardware(machine), bus(hardware) {
        bus.SetChipBase(PhysAddr(0xFFFC0000));
        // The callbacks capture this and stand in for the register access, so the fixture must
        // stay where it was built for as long as the route is used.
        bus.Install(std::make_unique<Banked128Route>(
            bus, Banked128Route::BankRegister{[this] {
                                                  ++register_reads;
                                                  return pm_c0;
                                              },
                                              [this](uint32_t value) { pm_c0 = value; }}));
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
    // Bit 19 is clear in this value and other bits are set, so a switch must give 123C5678h and
    // nothing else may change.
    uint32_t pm_c0 = 0x12345678;
    int register_reads = 0;
};

TEST(Banked128Route, BitNineteenSelectsTheUpperBankAndChipBaseStays) {
    Banked128 b;
    // 1FFFFh is the last offset of the lower bank, which is taken as selected at the start, so the
    // register is not even read.
    b.bus.WriteByte(ChipOffset(0x1FFFF), 0x11);
    EXPECT_EQ(b.register_reads, 0);
    b.bus.WriteByte(ChipOffset(0x20000), 0x22);
    EXPECT_EQ(b.pm_c0, 0x12345678u | (1u << 19));
    b.bus.ReadByte(ChipOffset(0x3FFFF));
    // Still one read after the access to 3FFFFh: the bank was already right and the register is
    // left alone.
    EXPECT_EQ(b.register_reads, 1);
    b.bus.ReadByte(ChipOffset(0x00000));
    EXPECT_EQ(b.pm_c0, 0x12345678u & ~(1u << 19));
    // Both banks appear at FFFC0000h-FFFDFFFFh. Offset 20000h wraps to the window's bottom and
    // 3FFFFh reaches its top, while the chip base does not move.
    EXPECT_EQ(b.machine.Writes(), (std::vector<Access>{W(0xFFFDFFFF, 0x11), W(0xFFFC0000, 0x22)}));
    const std::vector<Access> reads = b.machine.Only(Access::MemRead);
    EXPECT_EQ(reads[0].address, 0xFFFDFFFFu);
    EXPECT_EQ(reads[1].address, 0xFFFC0000u);
}

TEST(Banked128Route, BlocksSplitAtTheBoundary) {
    Banked128 b;
    // This machine does not model the banks. One byte at the window's top and one at its bottom
    // are enough, since the read touches each address once.
    b.machine.memory[0xFFFDFFFF] = 0x0A;
    b.machine.memory[0xFFFC0000] = 0x0B;  // upper bank, once bit 19 is set
    b.bus.ReadBlock(ChipOffset(0x1FFFF), PhysAddr(kBuffer), 2);
    std::vector<uint32_t> chip_reads;
    for (const Access& a : b.machine.Only(Access::MemRead)) chip_reads.push_back(a.address);
    EXPECT_EQ(chip_reads, (std::vector<uint32_t>{0xFFFDFFFF, 0xFFFC0000}));
    EXPECT_EQ(b.machine.memory[kBuffer], 0x0A);
    EXPECT_EQ(b.machine.memory[kBuffer + 1], 0x0B);
    EXPECT_NE(b.pm_c0 & (1u << 19), 0u);
}

struct Hooked {
    Hooked() : hardware(machine), bus(hardware) {
        HookedReadRoute::InstallOn(
            bus,
            [this] {
                events.push_back("enter");
                // Runs inside each enter call, so interrupts must already be off by the time the
                // hook is entered.
                EXPECT_FALSE(machine.interrupts);
            },
            [this] { events.push_back("leave"); });
        machine.memory[0xE0010] = 0x77;
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
    std::vector<std::string> events;
};

TEST(HookedReadRoute, PutsTheHooksAroundReadsWithInterruptsOff) {
    Hooked h;
    EXPECT_EQ(h.bus.ChipBase(), PhysAddr(0xE0000));
    EXPECT_EQ(h.bus.ReadByte(ChipOffset(0x10)), 0x77);
    h.bus.ReadBlock(ChipOffset(0x10), PhysAddr(kBuffer), 1);
    EXPECT_TRUE(h.bus.CompareBlock(ChipOffset(0x10), PhysAddr(kBuffer), 1));
    EXPECT_EQ(h.events, (std::vector<std::string>{"enter", "leave", "enter", "leave", "enter", "leave"}));
    EXPECT_TRUE(h.machine.interrupts);
}

TEST(HookedReadRoute, WritesAreFlatWithoutHooks) {
    Hooked h;
    h.bus.WriteByte(ChipOffset(0x5555), 0xAA);
    h.bus.WriteBlock(PhysAddr(kBuffer), ChipOffset(0x20), 2);
    EXPECT_TRUE(h.events.empty());
    EXPECT_TRUE(h.machine.interrupt_changes.empty());
    // The window starts at E0000h, so offset 5555h goes to E5555h with no callback and no
    // interrupt change around it.
    EXPECT_EQ(h.machine.Writes().front(), W(0xE5555, 0xAA));
}

// The route must put back the state it found. Turning interrupts on after every read would pass
// the earlier test and fail this one.
TEST(HookedReadRoute, LeavesInterruptsOffWhenTheyWereOff) {
    Hooked h;
    h.machine.interrupts = false;
    h.bus.ReadByte(ChipOffset(0));
    EXPECT_FALSE(h.machine.interrupts);
    EXPECT_EQ(h.events.size(), 2u);
}

TEST(HookedReadRoute, EmptyHooksAreSkipped) {
    RecordingMachine machine;
    HardwareAccess hardware(machine);
    FlashBus bus(hardware);
    // With both hooks empty the read must still return its byte, so the route has to test a hook
    // before calling it.
    HookedReadRoute::InstallOn(bus, {}, {});
    machine.memory[0xE0000] = 0x42;
    EXPECT_EQ(bus.ReadByte(ChipOffset(0)), 0x42);
}

TEST(JedecCommands, CommandIsThreeCycles) {
    Bus b;
    b.bus.SetChipBase(PhysAddr(0xFFFC0000));
    JedecCommand(b.bus, 0xA0);
    EXPECT_EQ(b.machine.log, (std::vector<Access>{W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0xA0)}));
}

TEST(JedecCommands, IdEntryMethodsAndTheirWait) {
    Bus b;
    b.machine.Calibrate(b.hardware);
    EnterIdMode(b.bus, IdEntryMethod::SoftwareId);
    EXPECT_EQ(b.machine.WritesAndWaits(),
              (std::vector<Access>{W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0x80), W(0x5555, 0xAA), W(0x2AAA, 0x55),
                                   W(0x5555, 0x60), Wait(50)}));
    b.machine.log.clear();
    EnterIdMode(b.bus, IdEntryMethod::Autoselect);
    EXPECT_EQ(b.machine.WritesAndWaits(),
              (std::vector<Access>{W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0x90), Wait(50)}));
    b.machine.log.clear();
    EnterIdMode(b.bus, IdEntryMethod(2));
    EXPECT_EQ(b.machine.WritesAndWaits(), (std::vector<Access>{Wait(50)}));
}

TEST(JedecCommands, IdExitResetsEveryFamily) {
    Bus b;
    b.machine.Calibrate(b.hardware);
    ExitIdMode(b.bus);
    EXPECT_EQ(b.machine.WritesAndWaits(),
              (std::vector<Access>{W(0x5555, 0xAA), W(0x2AAA, 0x55), W(0x5555, 0xF0), Wait(1000), W(0x0000, 0xFF),
                                   W(0x0000, 0xFF), Wait(1000), W(0x0000, 0x00), Wait(1000), W(0x5555, 0xAA),
                                   W(0x2AAA, 0x55), W(0x5555, 0xF0), Wait(1000)}));
    b.machine.log.clear();
    ResetToReadArray(b.bus);
    EXPECT_EQ(b.machine.log, (std::vector<Access>{W(0, 0xFF), W(0, 0xFF)}));
}

TEST(JedecCommands, MakerCodesHaveOddParity) {
    // Odd parity means an odd number of set bits: 89h has three and 7Fh seven, while 03h has two
    // and FFh eight.
    EXPECT_TRUE(HasOddParity(0x89));
    EXPECT_TRUE(HasOddParity(0x7F));
    EXPECT_TRUE(HasOddParity(0x01));
    EXPECT_FALSE(HasOddParity(0xFF));
    EXPECT_FALSE(HasOddParity(0x00));
    EXPECT_TRUE(HasOddParity(0x0E));
    EXPECT_FALSE(HasOddParity(0x03));
    int odd_codes = 0;
    // Flipping one bit flips the parity, so the 256 values pair off and exactly half are odd.
    for (unsigned v = 0; v < 256; ++v) odd_codes += HasOddParity(uint8_t(v));
    EXPECT_EQ(odd_codes, 128);
}

}  // namespace
}  // namespace romsmith
