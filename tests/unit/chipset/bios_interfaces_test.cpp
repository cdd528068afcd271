/*
 * Checks how the Award, Asus and AMI flash interfaces are found in an emulated BIOS and called to
 * open and close the flash chip. The Award and Asus tests write a signature and a table into the
 * BIOS segment and register far-call handlers that note their names, so both the addresses taken
 * from the table and the call order show up in one list. The AMI tests answer INT 16h instead and
 * record each function with its buffer pointer. Presence is asked before enabling in the tests
 * that look at the full call sequences.
 */
#include "chipset/bios_interfaces.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

using Calls = std::vector<std::string>;

// The segment is searched from the bottom and the lowest match wins: 0x1233, an odd offset, beats
// 0x2000 and 0xFFF5. The last offset tried is 0xFFF5, so a ten-byte signature at 0xFFF6, though it
// still fits up to the segment's last byte, is not found.
TEST(FindBiosSignature, SearchesOffsetsUpToFff5) {
    std::vector<uint8_t> segment(0x10000, 0);
    std::memcpy(segment.data() + 0xFFF6, "$@AWDFLASH", 10);
    EXPECT_FALSE(FindBiosSignature(segment, "$@AWDFLASH"));
    std::memcpy(segment.data() + 0xFFF5, "$@AWDFLASH", 10);
    EXPECT_EQ(FindBiosSignature(segment, "$@AWDFLASH"), 0xFFF5);
    std::memcpy(segment.data() + 0x1233, "$@AWDFLASH", 10);
    std::memcpy(segment.data() + 0x2000, "$@AWDFLASH", 10);
    EXPECT_EQ(FindBiosSignature(segment, "$@AWDFLASH"), 0x1233);
    EXPECT_FALSE(FindBiosSignature(segment, "ASUS_FLASH"));
}

// A BIOS segment carrying tables whose routines only record that they ran.
struct Firmware {
    // Keeps a reference to the board, and the handlers set by Routine capture this object, so it
    // must stay in place while BIOS routines can still be called.
    explicit Firmware(BoardFixture& board) : b(board) {}

    void Put(uint16_t at, const void* bytes, size_t n) { std::memcpy(b.pc->BiosSegment().data() + at, bytes, n); }
    // Stores the word low byte first, as the x86 reads it. The cast on the second index wraps
    // 0xFFFF to 0 instead of running past the 64 KB segment.
    void Word(uint16_t at, uint16_t value) {
        b.pc->BiosSegment()[at] = uint8_t(value);
        b.pc->BiosSegment()[uint16_t(at + 1)] = uint8_t(value >> 8);
    }
    // The handler hands the registers back unchanged, so the caller sees no result beyond the
    // entry in calls.
    void Routine(uint16_t segment, uint16_t offset, std::string name) {
        b.pc->SetFarCallHandler(segment, offset, [this, name](CpuRegs r) {
            calls.push_back(name);
            return r;
        });
    }
    BoardFixture& b;
    Calls calls;
};

// Each routine is named after its table offset: the word at 0x600C is +0C of the table at 0x6000
// and points to F000:7000. Enabling has to run +12, +10 and +0C in that order, disabling +0E and
// then +1A.
TEST(AwardInterface, CallsTheTableRoutinesInOrderAndLogs) {
    BoardFixture b(BareProfile());
    Firmware f(b);
    f.Put(0x6000, "$@AWDFLASH", 10);
    f.Word(0x600C, 0x7000);
    f.Word(0x600E, 0x7010);
    f.Word(0x6010, 0x7020);
    f.Word(0x6012, 0x7030);
    f.Word(0x601A, 0x7040);
    f.Routine(0xF000, 0x7000, "+0C");
    f.Routine(0xF000, 0x7010, "+0E");
    f.Routine(0xF000, 0x7020, "+10");
    f.Routine(0xF000, 0x7030, "+12");
    f.Routine(0xF000, 0x7040, "+1A");
    BiosInterfaces& bios = b.support->Bios();
    ASSERT_TRUE(bios.AwardInterfacePresent());
    EXPECT_EQ(bios.AwardTable, 0x6000);
    const size_t start = b.LogSize();
    bios.AwardFlashEnable();
    EXPECT_EQ(f.calls, (Calls{"+12", "+10", "+0C"}));
    bios.AwardFlashDisable();
    EXPECT_EQ(f.calls, (Calls{"+12", "+10", "+0C", "+0E", "+1A"}));
    EXPECT_EQ(b.LogFrom(start),
              (Calls{"Award flash interface - flash enable", "Award flash interface - flash disable"}));
    EXPECT_EQ(b.pc->Faults().count, 0u);
}

// Each entry is a far pointer, offset word first and segment second. The words at +12h and +14h
// give E000:0100 for disable, those at +18h and +1Ah F000:0200 for enable. The differing segments
// show that the stored segment is used, not a fixed F000h.
TEST(AsusInterface, FarCallsTheStoredAddresses) {
    BoardFixture b(BareProfile());
    Firmware f(b);
    f.Put(0x4000, "ASUS_FLASH", 10);
    f.Word(0x4012, 0x0100);
    f.Word(0x4014, 0xE000);
    f.Word(0x4018, 0x0200);
    f.Word(0x401A, 0xF000);
    f.Routine(0xE000, 0x0100, "disable");
    f.Routine(0xF000, 0x0200, "enable");
    BiosInterfaces& bios = b.support->Bios();
    ASSERT_TRUE(bios.AsusInterfacePresent());
    const size_t start = b.LogSize();
    bios.AsusFlashEnable();
    bios.AsusFlashDisable();
    EXPECT_EQ(f.calls, (Calls{"enable", "disable"}));
    EXPECT_EQ(b.LogFrom(start), (Calls{"Asus flash interface - flash enable", "Asus flash interface - flash disable"}));
}

// Finding one maker's table must not hide another's, and a BIOS with both still reports no Phoenix
// interface.
TEST(BiosInterfaces, AwardAndAsusTablesAreBothFound) {
    BoardFixture b(BareProfile());
    Firmware f(b);
    f.Put(0x4000, "ASUS_FLASH", 10);
    f.Put(0x6000, "$@AWDFLASH", 10);
    EXPECT_TRUE(b.support->Bios().AwardInterfacePresent());
    EXPECT_TRUE(b.support->Bios().AsusInterfacePresent());
    EXPECT_FALSE(b.support->Bios().PhoenixInterfacePresent());
}

struct AmiCall {
    uint8_t function;
    uint16_t es, di;
    bool operator==(const AmiCall&) const = default;
};

// Plays the AMI BIOS behind INT 16h. It records each call before answering it; function 00h
// returns E0FAh in AX and the version under test in BX, where 0200h is the lowest the tests see
// accepted and 01FFh is refused.
struct AmiBios {
    AmiBios(BoardFixture& b, uint16_t bx_answer) {
        b.pc->SetInterruptHandler(0x16, [this, bx_answer](CpuRegs r) {
            calls.push_back({r.al(), r.es, uint16_t(r.edi)});
            if (r.al() == 0x00) {
                r.set_ax(0xE0FA);
                r.set_bx(bx_answer);
            }
            r.carry = r.al() == 0x05;  // one failing step must not stop the sequence
            return r;
        });
    }
    // Leaves out the calls numbered 00h and FAh, so a test can compare the working functions
    // without counting how often presence was checked.
    std::vector<AmiCall> Functions() const {
        std::vector<AmiCall> without_presence;
        for (const AmiCall& c : calls)
            if (c.function != 0xFA && c.function != 0x00) without_presence.push_back(c);
        return without_presence;
    }
    std::vector<AmiCall> calls;
};

TEST(AmiInterface, EnableAndDisableRunTheirFourFunctionsWithTheStateBuffers) {
    BoardFixture b(BareProfile());
    AmiBios ami(b, 0x0200);
    BiosInterfaces& bios = b.support->Bios();
    bios.SetAmiStateBufferSegment(0x3000);
    ASSERT_TRUE(bios.AmiInterfacePresent());
    // Drops the calls of the explicit presence check, so the first one recorded next belongs to
    // AmiFlashEnable.
    ami.calls.clear();
    bios.AmiFlashEnable();
    EXPECT_EQ(ami.calls.front().function, 0x00) << "presence is checked again";
    std::vector<AmiCall> enable = ami.Functions();
    ASSERT_EQ(enable.size(), 4u);
    // Both buffers lie in the given segment, 0x1000 bytes apart. Disabling has to pass the same
    // two pointers to 03h and 0Ch that enabling passed to 02h and 0Bh.
    EXPECT_EQ(enable[0], (AmiCall{0x02, 0x3000, 0x0000}));
    EXPECT_EQ(enable[1], (AmiCall{0x0B, 0x3000, 0x1000}));
    EXPECT_EQ(enable[2].function, 0x05);
    // Function 05h came back with carry set, so 07h arriving here shows that the sequence went on
    // after the failure.
    EXPECT_EQ(enable[3].function, 0x07);
    ami.calls.clear();
    bios.AmiFlashDisable();
    std::vector<AmiCall> disable = ami.Functions();
    ASSERT_EQ(disable.size(), 4u);
    EXPECT_EQ(disable[0], (AmiCall{0x03, 0x3000, 0x0000}));
    EXPECT_EQ(disable[1], (AmiCall{0x0C, 0x3000, 0x1000}));
    EXPECT_EQ(disable[2].function, 0x04);
    EXPECT_EQ(disable[3].function, 0x06);
}

TEST(AmiInterface, AnOldVersionIsNotTakenAndNothingIsCalled) {
    BoardFixture b(BareProfile());
    AmiBios ami(b, 0x01FF);
    BiosInterfaces& bios = b.support->Bios();
    bios.SetAmiStateBufferSegment(0x3000);
    EXPECT_FALSE(bios.AmiInterfacePresent());
    ami.calls.clear();
    bios.AmiFlashEnable();
    bios.AmiFlashDisable();
    EXPECT_EQ(ami.calls.size(), 2u);  // the two presence checks only
}

TEST(AmiInterface, TheStateBuffersComeFromDosWhenNotGiven) {
    BoardFixture b(BareProfile());
    AmiBios ami(b, 0x0300);
    int allocations = 0;
    b.pc->SetInterruptHandler(0x21, [&](CpuRegs r) {
        if (r.ah() == 0x48) {
            ++allocations;
            // INT 21h function 48h counts in paragraphs of 16 bytes: 0x200 of them are 0x2000
            // bytes, room for both 0x1000-byte buffers.
            EXPECT_GE(r.bx(), 0x200);
            r.set_ax(0x5000);
        }
        return r;
    });
    b.support->Bios().AmiFlashEnable();
    b.support->Bios().AmiFlashDisable();
    // Disabling reuses the segment that enabling obtained; a second allocation would give it
    // different buffers.
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(ami.Functions()[0], (AmiCall{0x02, 0x5000, 0x0000}));
}

TEST(AmiInterface, WithoutStateBuffersTheBiosIsNotCalled) {
    BoardFixture b(BareProfile());
    AmiBios ami(b, 0x0300);
    // Makes every DOS call fail; for function 48h, carry with AX = 8 means that memory is
    // insufficient.
    b.pc->SetInterruptHandler(0x21, [](CpuRegs r) {
        r.carry = true;
        r.set_ax(0x0008);
        return r;
    });
    b.support->Bios().AmiFlashEnable();
    EXPECT_TRUE(ami.Functions().empty());
}

}  // namespace
}  // namespace romsmith::testing
