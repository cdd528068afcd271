#include "chipset/board_methods.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <sstream>

#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

// Keeps all eight bytes, zeros included, so comparisons also check the padding.
std::string IdText(const BiosIdBytes& id) { return std::string(id.data(), id.size()); }

// Builds the 80-byte field the parser reads. Shorter text is followed by zeros, longer text is cut
// at 80 bytes and then has no terminator.
std::vector<uint8_t> Text(std::string_view text) {
    std::vector<uint8_t> bytes(80, 0);
    std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), 80));
    return bytes;
}

TEST(AwardIdFromText, TakesTheIdAfterTheLastDashWithThreeCharactersBehindIt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> text;
        std::string id;
    };
    const Case cases[] = {
        {"date, chipset, Super I/O and ID", Text("01/01/2001-i440BX-W977EF-2A69KA1UC-00"), std::string("2A69KA1U")},
        {"last dash followed by exactly three", Text("ABC-DEF"), std::string("DEF\0\0\0\0\0", 8)},
        {"first byte 00h", Text(std::string_view("\0ABC-DEFGH", 10)), std::string(8, '\0')},
        {"no dash: from the second character", Text("HELLO"), std::string("ELLO\0\0\0\0", 8)},
        {"a dash in first place", Text("-ABCDEFGHIJ"), std::string("ABCDEFGH")},
        {"no terminator: the scan starts at the 80th byte",
         [] {
             std::vector<uint8_t> t(80, 'x');
             std::memcpy(t.data() + 70, "-123456789", 10);
             return t;
         }(),
         std::string("12345678")},
        {"no terminator and no dash",
         [] {
             std::vector<uint8_t> t(80, 'y');
             t[1] = 'Z';
             return t;
         }(),
         std::string("Zyyyyyyy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IdText(AwardIdFromText(c.text)), c.id);
    }
}

// An empty id_area leaves the chip as the fixture filled it from award_id; otherwise its bytes
// overwrite that area before the ID is read.
struct IdCase {
    const char* what;
    std::vector<uint8_t> id_area;  // the chip's 8 bytes at FFFFFFE8h
    std::string award_id;          // profile
    std::string id_text;
    std::string expected;
};

TEST(ReadAwardBiosId, ReadsTheIdAreaOrElseTheBiosText) {
    const IdCase cases[] = {
        {"ID area holds the ID", {}, "6A69KA1B", "01/01/2001-i440BX-W977EF-2A69KA1UC-00", "6A69KA1B"},
        {"ID area of FFh", std::vector<uint8_t>(8, 0xFF), "", "01/01/2001-i440BX-W977EF-2A69KA1UC-00", "2A69KA1U"},
        {"ID area of 00h", std::vector<uint8_t>(8, 0x00), "", "08/14/2000-VT82C686-6A6LMA1AC-00", "6A6LMA1A"},
        {"short ID", {}, "A7V266", "", std::string("A7V266\0\0", 8)},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p = BareProfile();
        p.bios.award_id = c.award_id;
        p.bios.id_text = c.id_text;
        BoardFixture b(p);
        for (size_t i = 0; i < c.id_area.size(); ++i) b.chip.bytes[BoardFixture::kChipSize - 0x18 + i] = c.id_area[i];
        const size_t start = b.LogSize();
        b.support->ClearBiosId();
        b.support->ReadAwardBiosId();
        EXPECT_EQ(IdText(b.support->Identity().BiosId), c.expected);
        // The log shows a 00h of a short ID as the screen does: blank.
        std::string logged = c.expected;
        std::replace(logged.begin(), logged.end(), '\0', ' ');
        EXPECT_EQ(b.LogFrom(start), std::vector<std::string>{"Detected Award BIOS ID: " + logged});
        std::string shown;
        for (int column = 73; column <= 80; ++column)
            shown += char(b.screen.Cell({.row = 23, .column = column}).character);
        EXPECT_EQ(shown.substr(0, c.expected.find('\0')), c.expected.substr(0, c.expected.find('\0')));
    }
}

// A board step run on its own, with the identity the test gives it.
struct StepRig {
    explicit StepRig(const Profile& p) : b(p) {
        EXPECT_TRUE(b.Start());
        chipset = b.Info();
        steps = std::make_unique<BoardSteps>(b.support->Pci(), *b.hardware, b.log, b.support->SuperIoChip(), identity,
                                             chipset);
    }
    void Id(std::string_view id) {
        identity.BiosId = {};
        std::memcpy(identity.BiosId.data(), id.data(), std::min<size_t>(id.size(), 8));
    }
    BoardFixture b;
    BoardIdentity identity;
    ChipsetInfo chipset;
    std::unique_ptr<BoardSteps> steps;
};

// A 440BX host bridge with a PIIX4, whose function 3 holds the power management registers that the
// GPO step works through.
Profile Piix4Pm() {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x7190), Isa(0x8086, 0x7110), Fn("00:07.3", 0x8086, 0x7113, 0x02, 0x068000)};
    return p;
}

// The first five IDs are keys. The last two are near misses: one differs in its final character,
// the other is a key's first seven characters with a zero behind them.
TEST(BoardSteps, EveryPiix4KeyChangesTheGpoAndOthersDoNot) {
    for (const char* key : {"6A69KA19", "6A69KA1B", "6A69KA1C", "2A69KA1Q", "2A69KA1U", "6A69KA1D", "6A69KA1"}) {
        SCOPED_TRACE(key);
        StepRig rig(Piix4Pm());
        rig.Id(key);
        rig.steps->SwitchOn(BoardStep::PiixGpo);
        const bool board = std::string_view(key).size() == 8 && std::string_view(key) != "6A69KA1D";
        EXPECT_EQ(rig.steps->GpoChanged(), board);
        // FBFFFDFFh is all ones with bits 9 and 26 cleared, the two outputs a matching board pulls
        // low.
        EXPECT_EQ(rig.b.Devices().PiixPmBlock()->Read(0x34, 4), board ? 0xFBFFFDFFu : 0xFFFFFFFFu);
        rig.steps->SwitchOff(BoardStep::PiixGpo);
        EXPECT_EQ(rig.b.Devices().PiixPmBlock()->Read(0x34, 4), 0xFFFFFFFFu);
        // The I/O base in register 40h and the enable bit in 80h must read the same after the
        // step, whether or not the board matched.
        EXPECT_EQ(rig.b.Function("00:07.3").Get(0x40), 0x00004001u);
        EXPECT_EQ(rig.b.Function("00:07.3").Get(0x80), 0x00000001u);
    }
}

TEST(BoardSteps, A430TxBoardMakesNoGpoChangeAtAll) {
    Profile p = Piix4Pm();
    p.pci[0] = Host(0x8086, 0x7100);
    p.bios.award_id = "6A69KA19";
    BoardFixture b(p);
    ASSERT_TRUE(b.Start());
    ASSERT_EQ(b.Info().SouthMethod, SouthMethodCode::IntelPiix4With430Tx);
    std::ostringstream trace;
    b.pc->SetTrace(&trace);
    b.support->SetFlashWriteAccess(true);
    EXPECT_FALSE(b.support->Boards().GpoChanged());
    b.support->SetFlashWriteAccess(false);
    b.pc->SetTrace(nullptr);
    EXPECT_EQ(trace.str().find(" 613"), std::string::npos);
    EXPECT_EQ(trace.str().find("80003B40"), std::string::npos) << "function 3 was touched";
}

// A key and a function 3 are both present, so the added function 4 alone stops the step. Function
// 3's base register has to stay as it was.
TEST(BoardSteps, AFunction4MeansNoPiix4AndNoGpoChange) {
    Profile p = Piix4Pm();
    p.pci.push_back(Fn("00:07.4", 0x8086, 0x7114, 0x02, 0x0C0500));
    StepRig rig(p);
    rig.Id("6A69KA19");
    rig.steps->SwitchOn(BoardStep::PiixGpo);
    EXPECT_FALSE(rig.steps->GpoChanged());
    EXPECT_EQ(rig.b.Function("00:07.3").Get(0x40), 0x00004001u);
}

Profile IchBoard() {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x2560), Isa(0x8086, 0x24C0, 0x02, "00:1f.0")};
    return p;
}

// Switching on sets bit 7 of byte 0Eh, 11h to 91h. The test then changes the byte to 93h:
// switching off has to give 11h, the whole saved byte, where merely clearing bit 7 would give 13h.
TEST(BoardSteps, IchGpioKeysAndTheDisabledBlock) {
    for (const char* key : {"6A69RM4E", "6A69RM4L"}) {
        SCOPED_TRACE(key);
        StepRig rig(IchBoard());
        rig.Id(key);
        rig.b.Devices().IchGpioBlock()->SetByte(0x0E, 0x11);
        rig.steps->SwitchOn(BoardStep::IchGpio);
        EXPECT_EQ(rig.b.Devices().IchGpioBlock()->Byte(0x0E), 0x91);
        rig.b.Devices().IchGpioBlock()->SetByte(0x0E, 0x93);
        rig.steps->SwitchOff(BoardStep::IchGpio);
        EXPECT_EQ(rig.b.Devices().IchGpioBlock()->Byte(0x0E), 0x11);
    }
    StepRig rig(IchBoard());
    rig.Id("6A69RM4E");
    // Clears the byte at 5Ch of the LPC bridge, which turns the GPIO block off. Even with a
    // matching key the step must then write neither to the block nor to the log.
    rig.b.Function("00:1f.0").Set(0x5C, 0x00, 1);
    const size_t start = rig.b.LogSize();
    rig.steps->SwitchOn(BoardStep::IchGpio);
    rig.steps->SwitchOff(BoardStep::IchGpio);
    EXPECT_EQ(rig.b.LogSize(), start);
    EXPECT_EQ(rig.b.Devices().IchGpioBlock()->Byte(0x0E), 0x00);
}

// GPIO23 set as an input on this board: its level ignores the write. The
// step goes on as before and the log says the output did not take it.
TEST(BoardSteps, AGpoThatDoesNotTakeTheWriteIsLogged) {
    struct InputPins final : dos_runtime::PortDevice {
        uint32_t In(uint16_t, unsigned) override { return 0x00; }
        void Out(uint16_t, uint32_t, unsigned) override {}
    } pins;
    StepRig rig(IchBoard());
    rig.Id("6A69RM4E");
    rig.b.pc->Ports().Map(0x048E, 0x048E, pins);
    const size_t start = rig.b.LogSize();
    rig.steps->SwitchOn(BoardStep::IchGpio);
    EXPECT_EQ(rig.b.LogFrom(start),
              (std::vector<std::string>{"6A69RM4E: GPO at 0480", "6A69RM4E: GPO = 00",
                                        "6A69RM4E: GPO did not take the change: wrote 00000080, reads 00000000",
                                        "6A69RM4E: GPO changed to 00"}));
    rig.steps->SwitchOff(BoardStep::IchGpio);
    rig.b.pc->Ports().Unmap(0x048E, 0x048E);
}

// Switching on sets bit 4 of the output register, so 12345601h becomes 12345611h with the other
// bits kept, and switching off brings the saved value back.
TEST(BoardSteps, Via686GpoKeysRestoreTheirSavedOutput) {
    for (const char* key : {"6A6S6A1A", "6A6LMA19", "6A6LMA1A"}) {
        SCOPED_TRACE(key);
        Profile p = BareProfile();
        p.pci = {Host(0x1106, 0x0691), Isa(0x1106, 0x0686), Fn("00:07.4", 0x1106, 0x3057, 0x40, 0x068000)};
        StepRig rig(p);
        rig.Id(key);
        rig.b.Devices().Via686PmBlock()->Write(0x4C, 0x12345601, 4);
        rig.steps->SwitchOn(BoardStep::Via686Gpo);
        EXPECT_EQ(rig.b.Devices().Via686PmBlock()->Read(0x4C, 4), 0x12345611u);
        rig.steps->SwitchOff(BoardStep::Via686Gpo);
        EXPECT_EQ(rig.b.Devices().Via686PmBlock()->Read(0x4C, 4), 0x12345601u);
    }
}

// Each of the three port gates belongs to a different board: bit 4 of 84Dh to the MSI boards, bit
// 1 of 370h to the A7V266 and bit 2 of 372h to the A7V8X-X. A test can thus tell which board was
// recognised.
Profile Vt8233Board() {
    Profile p = BareProfile();
    p.pci = {Host(0x1106, 0x3099), Isa(0x1106, 0x3074)};
    p.gates = {PortGate(0x084D, 0x10, 0x10), PortGate(0x0370, 0x02, 0x02), PortGate(0x0372, 0x04, 0x04)};
    return p;
}

// A trailing space or a missing revision is enough for no match, so neither a prefix nor a trimmed
// comparison would pass.
TEST(BoardSteps, TheMsiCheckComparesTheWholeBoardText) {
    struct Case {
        const char* text;
        bool board;
    };
    for (const Case& c : {Case{"MSI MS-6380 2.0", true}, Case{"MSI MS-6380E 1.0", true},
                          Case{"MSI MS-6380 2.0 ", false}, Case{"MSI MS-6380", false}}) {
        SCOPED_TRACE(c.text);
        StepRig rig(Vt8233Board());
        rig.identity.DmiBoardText = c.text;
        rig.steps->SwitchOn(BoardStep::Vt8233Boards);
        EXPECT_EQ(rig.b.Devices().Latch(0x084D)->Value() & 0x10, c.board ? 0x10 : 0x00);
        rig.steps->SwitchOff(BoardStep::Vt8233Boards);
        EXPECT_EQ(rig.b.Devices().Latch(0x084D)->Value() & 0x10, 0x00);
    }
}

// The key is all eight bytes, zeros included. "A7V266X" has the A7V266's six letters and
// "A7V8X-XE" the A7V8X-X's seven, but a letter stands where the key has a zero, so neither may
// open a gate.
TEST(BoardSteps, TheAsusKeysNeedTheirExactPadding) {
    struct Case {
        std::string id;
        bool a7v266, a7v8x;
    };
    // The explicit length of 8 keeps the trailing zeros, which a string made from the bare literal
    // would lose.
    const Case cases[] = {{std::string("A7V266\0\0", 8), true, false},
                          {std::string("A7V266X\0", 8), false, false},
                          {std::string("A7V8X-X\0", 8), false, true},
                          {"A7V8X-XE", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StepRig rig(Vt8233Board());
        rig.Id(c.id);
        rig.steps->SwitchOn(BoardStep::Vt8233Boards);
        EXPECT_EQ((rig.b.Devices().Latch(0x0370)->Value() & 0x02) != 0, c.a7v266);
        EXPECT_EQ((rig.b.Devices().Latch(0x0372)->Value() & 0x04) != 0, c.a7v8x);
        rig.steps->SwitchOff(BoardStep::Vt8233Boards);
        EXPECT_EQ(rig.b.Devices().Latch(0x0370)->Value() & 0x02, 0);
        EXPECT_EQ(rig.b.Devices().Latch(0x0372)->Value() & 0x04, 0);
    }
}

// A SuperIoPort of 0 means no Super I/O chip was found, so its configuration must be skipped. The
// trace covers SwitchOn alone and shows one read-modify-write: FDh | 02h = FFh.
TEST(BoardSteps, A7v266WithoutASuperIoChipChangesOnlyPort370) {
    StepRig rig(Vt8233Board());
    rig.Id("A7V266");
    ASSERT_EQ(rig.b.support->SuperIoChip().SuperIoPort, 0);
    std::ostringstream trace;
    rig.b.pc->SetTrace(&trace);
    rig.steps->SwitchOn(BoardStep::Vt8233Boards);
    rig.b.pc->SetTrace(nullptr);
    EXPECT_EQ(trace.str(), "IN8 0370 FD\nOUT8 0370 FF\n");
}

TEST(BoardSteps, A7v266ConfiguresTheSuperIoGpioBlock) {
    Profile p = Vt8233Board();
    // Leaves port 370h as the single gate, so FlashWritesEnabled further down depends on this
    // board's output alone.
    p.gates = {PortGate(0x0370, 0x02, 0x02)};
    p.superio = machine::SuperIoProfile{0x2E, 0x6014};
    StepRig rig(p);
    rig.Id("A7V266");
    machine::SuperIoChip& chip = *rig.b.Devices().SuperIo();
    rig.steps->SwitchOn(BoardStep::Vt8233Boards);
    // The step has to leave the chip's configuration mode when it is done.
    EXPECT_FALSE(chip.Configuring());
    EXPECT_EQ(chip.GlobalRegister(0x2A) & 0x80, 0x80);
    EXPECT_EQ(chip.DeviceRegister(0x07, 0xF1) & 0x40, 0x40);
    EXPECT_EQ(chip.DeviceRegister(0x07, 0x30) & 0x01, 0x01);
    // Registers 60h and 61h hold the high and low byte of the device's I/O base, 03h and 70h for
    // 370h, the port the gate listens on.
    EXPECT_EQ(chip.DeviceRegister(0x0C, 0x60), 0x03);
    EXPECT_EQ(chip.DeviceRegister(0x0C, 0x61), 0x70);
    EXPECT_TRUE(rig.b.Devices().FlashWritesEnabled());
    rig.steps->SwitchOff(BoardStep::Vt8233Boards);
    EXPECT_EQ(chip.DeviceRegister(0x07, 0xF1) & 0x40, 0x00);
    EXPECT_FALSE(rig.b.Devices().FlashWritesEnabled());
}

}  // namespace
}  // namespace romsmith::testing
