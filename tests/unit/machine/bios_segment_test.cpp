#include "machine/bios_segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace romsmith::machine {
namespace {

using Bytes = std::vector<uint8_t>;

// Compares as many bytes as text holds, embedded zeros included. The caller must make sure that
// they fit behind at.
bool Holds(const Bytes& s, size_t at, std::string_view text) {
    return std::equal(text.begin(), text.end(), s.begin() + std::ptrdiff_t(at));
}

// Tries every byte offset, not just aligned ones, so a signature is counted wherever it lies.
size_t Count(const Bytes& s, std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i + text.size() <= s.size(); ++i) n += Holds(s, i, text);
    return n;
}

uint16_t Word(const Bytes& s, size_t at) { return uint16_t(s[at] | s[at + 1] << 8); }

BiosProfile Bios() {
    BiosProfile b;
    b.dmi_revision = 0x23;
    b.board_maker = "ASUSTeK";
    b.board_product = "A7V266";
    b.board_version = "";
    b.system_serial = "42";
    b.id_text = "05/28/2001-VT8366-686B-6A6LMA19C-00";
    return b;
}

TEST(BiosSegment, CarriesTheDmiEntryPointAndTables) {
    Bytes s(BiosSegmentLayout::kSize, 0);
    WriteBiosSegment(s, Bios());
    const size_t e = BiosSegmentLayout::kDmiEntry;
    ASSERT_TRUE(Holds(s, e, "_DMI_"));
    uint8_t sum = 0;
    for (size_t i = 0; i < 15; ++i) sum = uint8_t(sum + s[e + i]);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(s[e + 0x0E], 0x23);
    // Four structures, matching the types 0, 1, 2 and 127 walked below.
    EXPECT_EQ(Word(s, e + 0x0C), 4);
    const size_t table = Word(s, e + 0x08);
    EXPECT_EQ(table, BiosSegmentLayout::kDmiTable);
    // The third byte of the table's address. With the word at +08h it gives F0000h plus the
    // table's offset.
    EXPECT_EQ(s[e + 0x0A], 0x0F);
    // The structures, one after the other: BIOS, system, board, end.
    size_t p = table;
    for (uint8_t type : std::initializer_list<uint8_t>{0, 1, 2, 127}) {
        ASSERT_EQ(s[p], type);
        // Skips the formatted part first, since zeros in its fields could look like the end of the
        // string set.
        p += s[p + 1];
        while (!(s[p] == 0 && s[p + 1] == 0)) ++p;
        p += 2;
    }
    // The walk ends just behind the last structure, so the distance must equal the table length in
    // the entry point.
    EXPECT_EQ(p - table, Word(s, e + 0x06));
    EXPECT_EQ(Count(s, "ASUSTeK"), 1u);
    EXPECT_EQ(Count(s, "Award Software International, Inc."), 1u);
    EXPECT_TRUE(Holds(s, BiosSegmentLayout::kIdText, "05/28/2001-VT8366-686B-6A6LMA19C-00"));
}

TEST(BiosSegment, WipesWhatTheProfileDoesNotName) {
    // The buffer starts out dirty, with stray signatures and a long ID text, so a zero or a
    // missing signature afterwards proves that the writer cleared the old bytes.
    Bytes s(BiosSegmentLayout::kSize, 0x90);
    std::memcpy(s.data() + 0x1230, "_DMI_", 5);
    std::memcpy(s.data() + 0x4440, "_SM_", 4);
    std::memcpy(s.data() + 0x7777, "$@AWDFLASH", 10);
    std::memcpy(s.data() + 0x9001, "ASUS_FLASH", 10);
    std::memset(s.data() + BiosSegmentLayout::kIdText, 'x', 80);
    BiosProfile b = Bios();
    b.dmi = false;
    // Five characters over 80 old ones: the checks below look right behind the text and at the
    // last byte, 79, for leftovers.
    b.id_text = "short";
    WriteBiosSegment(s, b);
    EXPECT_EQ(Count(s, "_DMI_"), 0u);
    EXPECT_EQ(Count(s, "_SM_"), 0u);
    EXPECT_EQ(Count(s, "$@AWDFLASH"), 0u);
    EXPECT_EQ(Count(s, "ASUS_FLASH"), 0u);
    EXPECT_TRUE(Holds(s, BiosSegmentLayout::kIdText, std::string_view("short\0\0\0", 8)));
    EXPECT_EQ(s[BiosSegmentLayout::kIdText + 79], 0);
}

TEST(BiosSegment, NamesTheVendorTableOfTheInterface) {
    Bytes s(BiosSegmentLayout::kSize, 0);
    BiosProfile b = Bios();
    b.interface = BiosInterface::Award;
    WriteBiosSegment(s, b);
    const size_t t = BiosSegmentLayout::kAwardTable;
    ASSERT_TRUE(Holds(s, t, "$@AWDFLASH"));
    EXPECT_EQ(Word(s, t + 0x0C), BiosSegmentLayout::kAwardWriteEnable);
    EXPECT_EQ(Word(s, t + 0x1A), BiosSegmentLayout::kAwardRestoreState);
    // The same buffer is written again, so switching the interface must also remove the table of
    // the previous one.
    b.interface = BiosInterface::Asus;
    WriteBiosSegment(s, b);
    EXPECT_EQ(Count(s, "$@AWDFLASH"), 0u);
    const size_t a = BiosSegmentLayout::kAsusTable;
    ASSERT_TRUE(Holds(s, a, "ASUS_FLASH"));
    EXPECT_EQ(Word(s, a + 0x18), BiosSegmentLayout::kAsusEnable);
    // Together with the word before it this forms a far pointer, F000:kAsusEnable, whereas the
    // Award words checked above are offsets.
    EXPECT_EQ(Word(s, a + 0x1A), 0xF000);
}

struct Pc {
    explicit Pc(BiosInterface interface) {
        Profile p;
        PciFunctionProfile isa;
        isa.at = {0, 7, 0};
        isa.vendor = 0x8086;
        isa.device = 0x7110;
        isa.class_code = 0x060100;
        p.pci = {isa};
        p.bios.interface = interface;
        auto created = EmulatedPc::Create(p);
        EXPECT_TRUE(created.ok());
        pc = std::move(created).value();
        chipset = std::make_unique<ChipsetDevices>(pc->Ports(), pc->profile());
        firmware = std::make_unique<BiosFirmware>(*pc, *chipset);
    }
    void Call(uint16_t offset) { (void)pc->FarCall(0xF000, offset, CpuRegs{}); }
    CpuRegs Ami(uint8_t function, uint16_t es = 0x2000, uint16_t di = 0) {
        CpuRegs r;
        r.set_ax(uint16_t(0xE000 | function));
        r.es = es;
        r.edi = di;
        return pc->Interrupt(0x16, r);
    }
    std::unique_ptr<EmulatedPc> pc;
    std::unique_ptr<ChipsetDevices> chipset;
    std::unique_ptr<BiosFirmware> firmware;
};

TEST(BiosFirmware, AwardRoutinesOpenTheGateOnlyInTheirOrder) {
    using L = BiosSegmentLayout;
    Pc out_of_order(BiosInterface::Award);
    out_of_order.Call(L::kAwardWriteEnable);
    EXPECT_FALSE(out_of_order.chipset->FlashWritesEnabled());
    EXPECT_EQ(out_of_order.firmware->Refusals().size(), 1u);

    Pc pc(BiosInterface::Award);
    for (uint16_t r : std::initializer_list<uint16_t>{L::kAwardSaveState, L::kAwardDecodeEnable, L::kAwardWriteEnable})
        pc.Call(r);
    EXPECT_TRUE(pc.chipset->FlashWritesEnabled());
    pc.Call(L::kAwardWriteDisable);
    pc.Call(L::kAwardRestoreState);
    EXPECT_FALSE(pc.chipset->FlashWritesEnabled());
    EXPECT_TRUE(pc.firmware->Refusals().empty());
    EXPECT_EQ(pc.pc->Faults().count, 0u);
}

TEST(BiosFirmware, AsusRoutinesOpenAndCloseTheGate) {
    Pc pc(BiosInterface::Asus);
    // Unlike the Award routines, this one opens the gate without a save or decode step before it.
    pc.Call(BiosSegmentLayout::kAsusEnable);
    EXPECT_TRUE(pc.chipset->FlashWritesEnabled());
    pc.Call(BiosSegmentLayout::kAsusDisable);
    EXPECT_FALSE(pc.chipset->FlashWritesEnabled());
}

TEST(BiosFirmware, AmiFunctionsKeepTheirStateInTheCallersBuffers) {
    Pc pc(BiosInterface::Ami);
    const CpuRegs presence = pc.Ami(0x00);
    EXPECT_EQ(presence.al(), 0xFA);
    EXPECT_EQ(presence.bx(), BiosFirmware::kAmiVersion);
    EXPECT_TRUE(pc.Ami(0x05).carry) << "enable before the state is saved";
    // Functions 02h and 0Bh each save state into a buffer of their own, 2000:0000 and 2000:1000.
    // After both, the 05h refused above succeeds.
    EXPECT_FALSE(pc.Ami(0x02, 0x2000, 0x0000).carry);
    EXPECT_FALSE(pc.Ami(0x0B, 0x2000, 0x1000).carry);
    EXPECT_FALSE(pc.Ami(0x05).carry);
    EXPECT_FALSE(pc.Ami(0x07).carry);
    EXPECT_TRUE(pc.chipset->FlashWritesEnabled());
    // 03h accepts only the buffer given to 02h. The refusal must leave the saved state usable, as
    // the next call succeeds with the right one.
    EXPECT_TRUE(pc.Ami(0x03, 0x2000, 0x1000).carry) << "buffer 2 given for buffer 1";
    EXPECT_FALSE(pc.Ami(0x03, 0x2000, 0x0000).carry);
    // 0Ch pairs with 0Bh in the same way and gets its buffer back. 04h and 06h then follow, after
    // which the gate must be shut.
    EXPECT_FALSE(pc.Ami(0x0C, 0x2000, 0x1000).carry);
    EXPECT_FALSE(pc.Ami(0x04).carry);
    EXPECT_FALSE(pc.Ami(0x06).carry);
    EXPECT_FALSE(pc.chipset->FlashWritesEnabled());
    // An unknown function in the E0h group is reported by carry, while AH = 01h below is outside
    // the group and keeps its AX.
    EXPECT_TRUE(pc.Ami(0x99).carry);
    CpuRegs keyboard;
    keyboard.set_ax(0x0100);
    EXPECT_EQ(pc.pc->Interrupt(0x16, keyboard).ax(), 0x0100) << "other functions pass untouched";
}

}  // namespace
}  // namespace romsmith::machine
