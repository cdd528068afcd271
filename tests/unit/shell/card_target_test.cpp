#include "shell/card_target.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "flash/makers/makers.h"
#include "host/dos_file.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "support/card_pc.h"
#include "support/forwarding_machine.h"
#include "support/shell_fixture.h"

namespace romsmith::shell {
namespace {

using testing::ProgramEnded;
using testing_support::CardAt;
using testing_support::CardPc;
using testing_support::Io;
using testing_support::Mem;

constexpr uint8_t kEnter = 0x0D, kEscape = 0x1B;

// The emulated PC, with kernel drivers bound to some of its functions as a
// Linux machine has them, and the confinement of a real machine's backend
// watched: a configuration write to a register not named before
// (Machine::OpenConfigRegister) would be refused there.
class DriverMachine final : public testing_pc::ForwardingMachine {
public:
    using ForwardingMachine::ForwardingMachine;
    std::string FunctionDriver(uint8_t bus, DevFn devfn) override {
        auto it = drivers.find({bus, devfn.value});
        return it == drivers.end() ? std::string() : it->second;
    }
    void OpenConfigRegister(uint8_t bus, DevFn devfn, uint8_t reg) override {
        opened.insert(0x80000000u | uint32_t(bus) << 16 | uint32_t(devfn.value) << 8 | (reg & 0xFCu));
    }
    void Out32(Port port, uint32_t value) override {
        if (port.value == 0xCF8) address_ = value & 0xFFFFFFFCu;
        if (port.value == 0xCFC && !opened.count(address_)) unnamed_writes.push_back(address_);
        ForwardingMachine::Out32(port, value);
    }
    std::map<std::pair<uint8_t, uint8_t>, std::string> drivers;
    std::set<uint32_t> opened;             // configuration addresses named
    std::vector<uint32_t> unnamed_writes;  // configuration addresses written unnamed

private:
    uint32_t address_ = 0;
};

// The shell's card selection on an emulated PC with cards; keys come from
// the fixture's queue, the program's end is an exception.
struct CardShell {
    // Members are built in the order they are declared, and later ones are given earlier ones:
    // machine needs m, hardware needs machine, target needs shell and engine. Reordering the
    // declarations would hand out objects that are not built yet.
    explicit CardShell(std::vector<machine::PciFunctionProfile> cards,
                       std::optional<machine::CtFlashProfile> ct = std::nullopt)
        : m(std::move(cards), ct),
          machine(*m.pc),
          hardware(machine),
          keyboard(hardware, [] {}),
          speaker(hardware),
          breaks([] {}),
          shell(f.settings, f.catalogue, f.output, hardware, keyboard, speaker, files, breaks),
          engine(hardware, registry),
          target(shell, engine) {
        hardware.CalibrateDelay();
        f.catalogue.SelectLanguage(1);
        RegisterAllMakers(registry);
        // A c't profile switches the PCI selection off, so a test exercises one of the two paths.
        f.settings.OptPciRom = !ct;
        f.settings.OptCtFlash = ct.has_value();
    }

    // Runs the selection; the exit code when it ended the program.
    std::optional<int> Select(std::vector<uint8_t> keys) {
        // This replaces the queue, so keys left over from an earlier selection on the same shell
        // are gone.
        f.keys.assign(keys.begin(), keys.end());
        try {
            // Reached past this call, the selection succeeded and the result is nullopt; when the
            // program ends, the exception skips the check and carries the exit code.
            EXPECT_TRUE(target.SelectCardTarget());
        } catch (const ProgramEnded& ended) {
            return ended.exit_code;
        }
        return std::nullopt;
    }
    std::string Row(int row) const {
        std::string text = f.screen.RowText(row);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
        // erased and the row compares equal to "".
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    uint32_t Reg(machine::PciRomCard& card, uint8_t reg) { return card.Get(reg); }

    testing::ShellFixture f;
    CardPc m;
    DriverMachine machine;
    HardwareAccess hardware;
    Keyboard keyboard;
    Speaker speaker;
    host::DosFileLayer files;
    BreakControl breaks;
    ShellContext shell;
    MakerRegistry registry;
    FlashEngine engine;
    CardTarget target;
};

// Eleven 64K cards on bus 0 and a 128K card on bus 2. The device ID is 1200h plus the device
// number, so a listed ID tells which card it is. Card(n) counts from 0 while the list counts from
// 1, so Card(11) is entry 12.
std::vector<machine::PciFunctionProfile> TwelveCards() {
    std::vector<machine::PciFunctionProfile> cards;
    const uint8_t devices[] = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12};
    for (uint8_t d : devices) cards.push_back(CardAt(0, d, 0, 0x8086, uint16_t(0x1200 + d), 64, 0xBFB4, {}));
    cards.push_back(CardAt(2, 0x01, 0, 0x10EC, 0x8139, 128));
    return cards;
}

TEST(CardSelection, TwelveCardsAreListedWithTheCharactersAfterNine) {
    CardShell s(TwelveCards());
    // ':' is '0' + 10 and picks card 10, while '=' would be card 13, one past the end of the list.
    // Escape after a valid choice still maps nothing.
    EXPECT_EQ(s.Select({':', 'X', '=', kEscape}), exit_code::kSuccess) << "Escape quits";
    EXPECT_EQ(s.target.Cards().Count, 12);
    const std::string text = s.f.ScreenText();
    EXPECT_NE(text.find("        Select PCI card from list below:"), std::string::npos) << text;
    EXPECT_NE(text.find("        1. Bus 00 device 08 function 00 (VEN=8086, DEV=1208, 64K max)"), std::string::npos);
    EXPECT_NE(text.find("        9. Bus 00 device 10 function 00 (VEN=8086, DEV=1210, 64K max)"), std::string::npos);
    EXPECT_NE(text.find("        :. Bus 00 device 11 function 00"), std::string::npos);
    EXPECT_NE(text.find("        ;. Bus 00 device 12 function 00"), std::string::npos);
    EXPECT_NE(text.find("        <. Bus 02 device 01 function 00 (VEN=10EC, DEV=8139, 128K max)"), std::string::npos);
    EXPECT_NE(text.find("        0. Quit"), std::string::npos);
    EXPECT_NE(text.find("        Select: :"), std::string::npos) << "':' echoed; 'X' and '=' are no choice";
    EXPECT_FALSE(s.target.Mapping().PciCardMapped);
}

TEST(CardSelection, TheLastOfTwelveIsChosenWithLessThanAndMapped) {
    CardShell s(TwelveCards());
    machine::PciRomCard& card = s.m.Card(11);
    // Register 04h is the command register and 30h the expansion ROM base; both are kept to
    // compare after the restore.
    const uint32_t command = s.Reg(card, 0x04), rom = s.Reg(card, 0x30);
    // A later choice replaces an earlier one: ';' picks card 11, then '<' ('0' + 12) picks card
    // 12, and Enter confirms it.
    EXPECT_EQ(s.Select({';', '<', kEnter}), std::nullopt);
    EXPECT_EQ(s.target.Cards().SelectedCard, 12);
    EXPECT_EQ(s.f.settings.PciBus, 2);
    EXPECT_EQ(s.f.settings.PciDevice, 1);
    EXPECT_EQ(s.f.settings.PciFunction, 0);
    EXPECT_EQ(s.target.CardRomSize(), 0x20000u);

    // The ROM window sits at 80000000h and bit 0 switches its decoding on. Bit 1 of the command
    // register must be set too, or the card would not answer memory cycles at all.
    EXPECT_EQ(s.Reg(card, 0x30), 0x80000001u);
    EXPECT_EQ(s.Reg(card, 0x04), command | 0x02);
    EXPECT_EQ(s.engine.Bus.ChipBase(), PhysAddr(0x80000000));
    EXPECT_EQ(s.target.Mapping().SavedPciCommand, command);
    EXPECT_EQ(s.target.Mapping().SavedPciRomBar, rom);
    EXPECT_EQ(s.Row(7), "            Selected PCI card: Realtek RTL8139 series at 02:01:00");
    // The list is wiped after the choice, leaving the card's name on row 7.
    for (int row = 9; row <= 25; ++row) EXPECT_EQ(s.Row(row), "") << row;

    s.target.RestorePciCard();
    EXPECT_EQ(s.Reg(card, 0x04), command);
    EXPECT_EQ(s.Reg(card, 0x30), rom);
    EXPECT_FALSE(card.RomWindow());
    EXPECT_FALSE(s.target.Mapping().PciCardMapped);
    EXPECT_FALSE(s.target.Pci().CardRomState());
}

TEST(CardSelection, QuittingOrAnExtendedKeyChoosesNothing) {
    for (std::vector<uint8_t> keys :
         {std::vector<uint8_t>{'0', kEnter}, {kEnter}, {'5', kEscape}, {0x00, 0x3B, kEnter}}) {
        CardShell s(TwelveCards());
        EXPECT_EQ(s.Select(keys), exit_code::kSuccess) << "F1 is 00h 3Bh (';'), which is no choice";
        EXPECT_FALSE(s.target.Mapping().PciCardMapped);
        EXPECT_EQ(s.Reg(s.m.Card(10), 0x30), 0u);
    }
}

TEST(CardSelection, NoRomDecodingFunctionIsFatal) {
    CardShell s({});
    EXPECT_EQ(s.Select({}), exit_code::kFatal);
    EXPECT_NE(s.f.ScreenText().find("No PCI card with ROM found."), std::string::npos);
}

TEST(CardSelection, BusDeviceFunctionProbeThatFunctionOnlyAndStillAsk) {
    CardShell s(TwelveCards());
    s.f.settings.PciBus = 0;
    s.f.settings.PciDevice = 0x0C;
    s.f.settings.PciFunction = 0;
    // The list holds one card, so '2' is no choice and '1' is the one confirmed. Card(4) below is
    // device 0Ch, the fifth in the table.
    EXPECT_EQ(s.Select({'2', '1', kEnter}), std::nullopt);
    EXPECT_EQ(s.target.Cards().Count, 1);
    EXPECT_EQ(s.target.Cards().Cards[0].DeviceId, 0x120C);
    EXPECT_EQ(s.target.Cards().SelectedCard, 1);
    EXPECT_EQ(s.m.Card(4).Get(0x30), 0x80000001u);

    // A redetection offers the same card again, and only it.
    s.target.RestorePciCard();
    EXPECT_EQ(s.Select({'1', kEnter}), std::nullopt);
    EXPECT_EQ(s.target.Cards().Count, 1);
    EXPECT_TRUE(s.target.Mapping().PciCardMapped);
}

TEST(CardSelection, MoreThanTwentyCardsListTheFirstTwenty) {
    std::vector<machine::PciFunctionProfile> cards;
    // 22 cards at devices 8 to 29, two more than the list takes; entry 20 is device 27.
    for (uint8_t d = 8; d < 8 + 22; ++d) cards.push_back(CardAt(0, d, 0, 0x8086, uint16_t(0x1200 + d), 32, 0xBFB4, {}));
    CardShell s(cards);
    EXPECT_EQ(s.Select({'D', kEnter}), std::nullopt) << "card 20 is the character '0' + 20";
    EXPECT_EQ(s.target.Cards().Count, 20);
    EXPECT_EQ(s.f.settings.PciDevice, 8 + 19);
}

TEST(CardSelection, BridgesAreNeverProbed) {
    // An AGP bridge, whose register 30h holds the upper half of its I/O
    // window: a probe would write there.
    machine::PciFunctionProfile agp = CardAt(0, 0x01, 0, 0x8086, 0x7191, 0, std::nullopt, {});
    // Class 06h with subclass 04h is a PCI-to-PCI bridge. Its header has another layout, in which
    // 30h is not a ROM base.
    agp.class_code = 0x060400;
    std::vector<machine::PciFunctionProfile> functions = {agp, CardAt(0, 0x0B, 0, 0x10EC, 0x8139, 64)};
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named with B D F" : "scan");
        CardShell s(functions);
        machine::PciFunction& bridge = *s.m.board->Chipset().Pci().Find({0, 0x01, 0});
        // The header type is bits 16 to 22 of register 0Ch; the mask 7Fh leaves out bit 23, the
        // multifunction flag.
        EXPECT_EQ(bridge.Get(0x0C) >> 16 & 0x7F, 1u) << "a type-1 header";
        bridge.ConfigWrite(0x30, 0x0000F0E0, 4);
        ASSERT_EQ(bridge.Get(0x30), 0x0000F0E0u) << "the upper I/O base and limit are writable";
        int writes = 0;
        // Comparing the final value would not notice a probe that writes and then restores, so
        // writes are counted as well. The hook is set after the test's own write, which therefore
        // does not count.
        bridge.OnWrite([&] { ++writes; });
        if (named) {
            // Bus and function stay at 0, so naming the device is enough to point at the bridge.
            s.f.settings.PciDevice = 0x01;
            EXPECT_EQ(s.Select({'1', kEnter}), exit_code::kFatal) << "a named bridge is no card";
        } else {
            EXPECT_EQ(s.Select({'1', kEnter}), std::nullopt);
            EXPECT_EQ(s.target.Cards().Count, 1);
            EXPECT_EQ(s.target.Cards().Cards[0].DeviceId, 0x8139);
        }
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(bridge.Get(0x30), 0x0000F0E0u);
    }
}

TEST(CardSelection, AFunctionADriverOwnsIsProbedOnlyWhenNamed) {
    CardShell s({CardAt(0, 0x0B, 0, 0x10EC, 0x8139, 64), CardAt(0, 0x0C, 0, 0x8086, 0x1229, 128)});
    s.machine.drivers[{0, DevFn::Of(0x0B, 0).value}] = "8139too";
    // The card with a driver is left out of the scan, so entry 1 is the second card in the table.
    EXPECT_EQ(s.Select({'1', kEnter}), std::nullopt);
    EXPECT_EQ(s.target.Cards().Count, 1);
    EXPECT_EQ(s.target.Cards().Cards[0].DeviceId, 0x1229);
    EXPECT_EQ(s.m.Card(0).Get(0x30), 0u) << "the driver's card was not touched";

    CardShell named({CardAt(0, 0x0B, 0, 0x10EC, 0x8139, 64)});
    named.machine.drivers[{0, DevFn::Of(0x0B, 0).value}] = "8139too";
    // Naming the function overrides the driver's hold on it: the same card is now probed, listed
    // and mapped.
    named.f.settings.PciDevice = 0x0B;
    EXPECT_EQ(named.Select({'1', kEnter}), std::nullopt);
    EXPECT_EQ(named.target.Cards().Count, 1);
    EXPECT_EQ(named.m.Card(0).Get(0x30), 0x80000001u);
}

// Cards whose memory decode the BIOS left on: sized with the enable bit
// set, each would answer over the boot flash at the top of 4 GB, then over
// RAM at 0, which the cards' model records as a fault.
TEST(CardSelection, TheScanNeverDecodesARomOverTheSystemsMemory) {
    CardShell s({CardAt(0, 0x0B, 0, 0x8086, 0x1229, 64, 0xBFB4, {Mem(0xE0001000)}),
                 CardAt(0, 0x0C, 0, 0x10EC, 0x8139, 128, 0xBFB5, {Io(0xD800), Mem(0xE0002000)})});
    const uint32_t command = s.Reg(s.m.Card(1), 0x04);
    ASSERT_NE(command & 0x02, 0u) << "memory decode on, as the BIOS left it";
    EXPECT_EQ(s.Select({'1', kEnter}), std::nullopt);
    EXPECT_EQ(s.target.Cards().Count, 2);
    EXPECT_EQ(s.m.pc->Faults().count, 0u) << s.m.pc->Faults().last;
    EXPECT_EQ(s.Reg(s.m.Card(1), 0x04), command) << "the card not chosen keeps its command register";
    EXPECT_EQ(s.Reg(s.m.Card(1), 0x30), 0u);
    EXPECT_EQ(s.Reg(s.m.Card(0), 0x30), 0x80000001u);
}

// On a real machine only named registers are written: the scan's sizing,
// the chosen card's mapping and its undoing each name theirs first.
TEST(CardSelection, EveryConfigurationWriteIsToARegisterNamedFirst) {
    CardShell s(
        {CardAt(0, 0x0B, 0, 0x8086, 0x1229, 64, 0xBFB4, {Mem(0xE0001000)}), CardAt(0, 0x0C, 0, 0x10EC, 0x8139, 128)});
    EXPECT_EQ(s.Select({'2', kEnter}), std::nullopt);
    EXPECT_EQ(s.Reg(s.m.Card(1), 0x30), 0x80000001u);
    s.target.RestorePciCard();
    EXPECT_EQ(s.Reg(s.m.Card(1), 0x30), 0u);
    EXPECT_GT(s.machine.opened.size(), 0u);
    EXPECT_TRUE(s.machine.unnamed_writes.empty()) << std::hex << s.machine.unnamed_writes.front();
}

TEST(CardSelection, SmscCardIsReleasedWithItsBitRestored) {
    CardShell s({CardAt(0, 0x0B, 0, 0x10B8, 0x0006, 128)});
    EXPECT_EQ(s.Select({'1', kEnter}), std::nullopt);
    // For this card the selection also lets writes through the window reach the chip, a change
    // that the restore must take back along with the ROM base.
    EXPECT_TRUE(s.m.Card().WindowWritesReachChip());
    s.target.RestorePciCard();
    EXPECT_FALSE(s.m.Card().WindowWritesReachChip());
    s.target.RestorePciCard();  // nothing left to undo
    EXPECT_EQ(s.m.Card().Get(0x30), 0u);
}

TEST(CtSelection, TheCardIsFoundAndShownOnRowSeven) {
    CardShell s({}, machine::CtFlashProfile{0x2A0, 0xD8000, 0xDAC1, {}});
    // No keys are queued, because a c't card is not picked from a list.
    EXPECT_EQ(s.Select({}), std::nullopt);
    EXPECT_EQ(s.f.settings.CtPort, 0x2A0) << "the port found is kept for a redetection";
    EXPECT_EQ(s.Row(7), "                  c't Flasher: 02A0, 000D8000");
    EXPECT_EQ(s.target.CardRomSize(), 0u);
    EXPECT_EQ(s.engine.Bus.ChipBase(), PhysAddr(0xD8000));
}

TEST(CtSelection, AMissingCardIsFatal) {
    CardShell s({}, machine::CtFlashProfile{0x2A0, 0xD8000, 0xDAC1, {}});
    // The card answers at 2A0h but 300h is asked for, so the selection fails instead of falling
    // back to the port where the card is.
    s.f.settings.CtPort = 0x300;
    EXPECT_EQ(s.Select({}), exit_code::kFatal);
    EXPECT_NE(s.f.ScreenText().find("c't Flasher not found."), std::string::npos);
}

}  // namespace
}  // namespace romsmith::shell
