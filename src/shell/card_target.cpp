#include "shell/card_target.h"

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {

constexpr uint8_t kIdRegister = 0x00;
constexpr uint8_t kHeaderRegister = 0x0C;
constexpr uint32_t kMultiFunction = 1u << 23;
constexpr uint8_t kHeaderLayout = 0x7F;  // of the header type byte
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr int kSelectColumn = 17;

uint16_t VendorOf(uint32_t id) { return uint16_t(id); }

std::string LocationText(uint8_t bus, uint8_t device, uint8_t function) {
    return HexByte(bus) + ":" + HexByte(device) + ":" + HexByte(function);
}

}  // namespace

CardTarget::CardTarget(ShellContext& shell, FlashEngine& engine)
    : shell_(shell),
      engine_(engine),
      pci_(shell.hardware),
      pci_cards_(engine, pci_),
      ct_(engine),
      rom_(shell.hardware, pci_) {}

// The PCI option is tested first and wins if both card options are set.
bool CardTarget::SelectCardTarget() {
    const Settings& settings = shell_.settings;
    if (settings.OptPciRom) {
        SelectPciRom();
        return true;
    }
    if (settings.OptCtFlash) {
        SelectCtFlasher();
        return true;
    }
    return false;
}

// SelectedCard counts from 1 and the array from 0; the test for 0 keeps the index from wrapping
// when no card has been chosen.
uint32_t CardTarget::CardRomSize() const {
    if (!shell_.settings.OptPciRom || cards_.SelectedCard == 0) return 0;
    return cards_.Cards[cards_.SelectedCard - 1].RomSize;
}

// The order is fixed: the scan fills the list, the choice sets SelectedCard, and the mapping
// stores the card's location in the settings, from which the location text below is built.
void CardTarget::SelectPciRom() {
    ScanForCards();
    if (cards_.Count == 0) shell_.output.ShowFatal(shell_.Message(MessageId::NoPciCardWithRom));
    cards_.SelectedCard = ChooseCard();
    MapChosenCard();

    Settings& settings = shell_.settings;
    Console& screen = shell_.Screen();
    shell_.ClearRowFrom(layout::kTargetLabel);
    screen.SetTextColor(colour::kYellow);
    screen.Write(shell_.Message(MessageId::SelectedCardLabel));
    screen.SetTextColor(colour::kWhite);
    const std::string location = LocationText(settings.PciBus, settings.PciDevice, settings.PciFunction);
    screen.Write(pci_cards_.CardName() + " at " + location);
    screen.TranscribeRow(layout::kTargetRow);

    for (int row = layout::kBelowPanelRow; row <= TextScreen::kRows; ++row)
        shell_.ClearRowFrom({.row = row, .column = 1});
    screen.MoveTo({.row = 3, .column = 1});
    shell_.LogLine("PCI expansion ROM at " + location + " selected");
}

void CardTarget::ScanForCards() {
    const Settings& settings = shell_.settings;
    cards_.Count = 0;
    if (settings.PciBus != 0 || settings.PciDevice != 0 || settings.PciFunction != 0) {
        Probe(settings.PciBus, settings.PciDevice, settings.PciFunction);
        return;
    }
    for (unsigned bus = 0; bus <= 0xFF; ++bus) {
        for (uint8_t device = 0; device < 32; ++device) {
            if (VendorOf(pci_.PciRead32(uint8_t(bus), device, 0, kIdRegister)) == 0xFFFF) continue;
            const bool multi = pci_.PciRead32(uint8_t(bus), device, 0, kHeaderRegister) & kMultiFunction;
            const uint8_t functions = multi ? 8 : 1;
            for (uint8_t function = 0; function < functions; ++function) {
                if (VendorOf(pci_.PciRead32(uint8_t(bus), device, function, kIdRegister)) == 0xFFFF) continue;
                // The probe would briefly move a ROM the driver may be using.
                const std::string driver = shell_.hardware.machine().FunctionDriver(uint8_t(bus),
                                                                                    DevFn::Of(device, function));
                if (!driver.empty()) {
                    shell_.LogLine("PCI function " + LocationText(uint8_t(bus), device, function) + " is driven by " +
                                   driver + ": not probed (name it with -PCIROM B D F to use it)");
                    continue;
                }
                Probe(uint8_t(bus), device, function);
            }
        }
    }
}

void CardTarget::Probe(uint8_t bus, uint8_t device, uint8_t function) {
    // A bridge's register 30h holds the upper half of its I/O window: only
    // a type-0 header has an expansion ROM register there.
    const uint8_t header = uint8_t(pci_.PciRead32(bus, device, function, kHeaderRegister) >> 16) & kHeaderLayout;
    if (header != 0) {
        shell_.LogLine("PCI function " + LocationText(bus, device, function) + " has a type-" + HexByte(header) +
                       " header (a bridge): not probed for an expansion ROM");
        return;
    }
    const uint32_t size = ProbeRomSize(shell_.hardware, pci_, bus, device, function);
    if (size == 0) return;
    // The list is checked only after the size is known, so the log names just those functions that
    // do have a ROM but found no room.
    if (cards_.Count == PciRomCards::kCapacity) {
        shell_.LogLine("PCI card list full: the expansion ROM at " + LocationText(bus, device, function) +
                       " is not listed");
        return;
    }
    const uint32_t id = pci_.PciRead32(bus, device, function, kIdRegister);
    cards_.Cards[cards_.Count++] = PciRomCard{size, VendorOf(id), uint16_t(id >> 16), bus, DevFn::Of(device, function)};
}

// Shows the numbered list and returns the chosen number, counted from 1. The labels run on from
// '0' in character order, so card 10 is ':' and card 20 is 'D'. The key test uses the same
// arithmetic and accepts exactly the listed labels and '0', which stands for quitting.
uint8_t CardTarget::ChooseCard() {
    Console& screen = shell_.Screen();
    ShellOutput& output = shell_.output;
    for (int row = layout::kBelowPanelRow; row <= TextScreen::kRows; ++row)
        shell_.ClearRowFrom({.row = row, .column = 1});
    screen.MoveTo({.row = layout::kBelowPanelRow, .column = 1});
    screen.SetTextColor(colour::kYellow);
    output.PrintIndented(shell_.Message(MessageId::SelectPciCard));
    screen.WriteLine();
    screen.SetTextColor(colour::kWhite);
    for (uint8_t n = 1; n <= cards_.Count; ++n) {
        const PciRomCard& card = cards_.Cards[n - 1];
        const std::string line = std::string(1, char('0' + n)) + ". " + shell_.Message(MessageId::CardBus) +
                                 HexByte(card.Bus) + shell_.Message(MessageId::CardDevice) +
                                 HexByte(card.Location.Device()) + shell_.Message(MessageId::CardFunction) +
                                 HexByte(card.Location.Function()) + " (VEN=" + HexWord(card.VendorId) +
                                 ", DEV=" + HexWord(card.DeviceId) + ", " + IntToText(int32_t(card.RomSize / 1024)) +
                                 "K max)";
        screen.WriteLine(std::string(8, ' ') + line);
        shell_.Say(line);
    }
    screen.WriteLine();
    output.PrintIndented(shell_.Message(MessageId::CardListQuit));
    screen.WriteLine();
    output.PrintIndented(shell_.Message(MessageId::CardSelectPrompt));
    const int select_row = screen.Cursor().row - 1;
    screen.MoveTo({.row = select_row, .column = kSelectColumn});

    char choice = '0';
    for (;;) {
        const uint8_t key = output.ReadKey();
        if (key == kEnter || key == kEscape) {
            screen.TranscribeRow(select_row);
            // Enter without a choice still finds '0' and quits like Escape. This path must end the
            // program: returning 0 would make MapChosenCard index before the start of the list.
            if (key == kEscape || choice == '0') {
                screen.WriteLine();
                output.Exits().End(exit_code::kSuccess);
            }
            return uint8_t(choice - '0');
        }
        if (key == 0) {
            // An extended key: its scan code follows and is no choice, even
            // where it equals a list character (F1 is 3Bh, ';').
            (void)output.ReadKey();
            continue;
        }
        if (key >= '0' && key <= '0' + cards_.Count) {
            choice = char(key);
            screen.Write(std::string(1, choice));
            // The cursor returns to the same column so that another choice overwrites the last
            // one.
            screen.MoveTo({.row = select_row, .column = kSelectColumn});
        }
    }
}

// Combines the location in the settings with the IDs from the list, so it is valid only after
// MapChosenCard has stored the selected card's location.
PciCardLocation CardTarget::SelectedLocation() const {
    const Settings& settings = shell_.settings;
    const PciRomCard& card = cards_.Cards[cards_.SelectedCard - 1];
    return PciCardLocation{settings.PciBus, settings.PciDevice, settings.PciFunction, card.VendorId, card.DeviceId};
}

void CardTarget::MapChosenCard() {
    Settings& settings = shell_.settings;
    const PciRomCard& card = cards_.Cards[cards_.SelectedCard - 1];
    settings.PciBus = card.Bus;
    settings.PciDevice = card.Location.Device();
    settings.PciFunction = card.Location.Function();
    const uint8_t bus = settings.PciBus, device = settings.PciDevice, function = settings.PciFunction;

    rom_.EnableMemoryDecode(bus, device, function);
    // 80000000h on a DOS PC; a machine where that can be RAM or another
    // device's range chooses a free place, or refuses the card.
    const std::optional<PhysAddr> place = shell_.hardware.machine().PlaceExpansionRom(bus, card.Location, card.RomSize);
    if (!place) {
        rom_.CancelMemoryDecode();
        shell_.output.ShowFatal("No free address range for the PCI card's ROM.");
    }
    if (!rom_.MapAt(*place, card.RomSize)) {
        RestorePciCard();
        shell_.output.ShowFatal("The PCI card's ROM register did not take the address " + HexLong(place->value) + ".");
    }
    engine_.Bus.SetChipBase(*place);
    pci_cards_.SelectPciCard(SelectedLocation(), true);
}

void CardTarget::RestorePciCard() {
    if (!rom_.Saved().PciCardMapped) return;
    rom_.Restore();
    pci_cards_.SelectPciCard(SelectedLocation(), false);
}

// The port in the settings is handed to the detection, and the port it ends with is written back.
void CardTarget::SelectCtFlasher() {
    Settings& settings = shell_.settings;
    ct_.CtPort = settings.CtPort;
    if (!ct_.DetectCtFlasher()) shell_.output.ShowFatal(shell_.Message(MessageId::NoCtFlasher));
    // The port found is the card's from now on: a redetection does not search again.
    settings.CtPort = ct_.CtPort;
    Console& screen = shell_.Screen();
    shell_.ClearRowFrom(layout::kTargetLabel);
    screen.MoveTo(layout::kCtFlasherLabel);
    screen.SetTextColor(colour::kYellow);
    screen.Write("c't Flasher: ");
    screen.SetTextColor(colour::kWhite);
    screen.Write(HexWord(ct_.CtPort) + ", " + HexLong(ct_.CtWindow.value));
    screen.TranscribeRow(layout::kTargetRow);
}

}  // namespace romsmith::shell
