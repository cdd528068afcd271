#include "chipset/board_methods.h"

#include <algorithm>
#include <string_view>

#include "chipset/chipset_registers.h"
#include "platform/conversions.h"

namespace romsmith {

namespace {

using namespace chipset_registers;

using namespace std::string_view_literals;

constexpr std::string_view kPiixGpoBoards[] = {"6A69KA19"sv, "6A69KA1B"sv, "6A69KA1C"sv, "2A69KA1Q"sv, "2A69KA1U"sv};
constexpr std::string_view kIchGpioBoards[] = {"6A69RM4E"sv, "6A69RM4L"sv};
constexpr std::string_view kVia686GpoBoards[] = {"6A6S6A1A"sv, "6A6LMA19"sv, "6A6LMA1A"sv};
constexpr std::string_view kMsiBoards[] = {"MSI MS-6380 2.0"sv, "MSI MS-6380E 1.0"sv};
// The zeros are part of the key, since BiosIdIs compares eight bytes. The sv suffix keeps them in
// the length; a view built from a plain C string would end after six characters and never match.
constexpr std::string_view kA7v266 = "A7V266\0\0"sv;
constexpr std::string_view kA7v8xX = "A7V8X-X\0"sv;

// The Award BIOS identification, at the end of the "ROM base: " row.
constexpr ScreenPos kAwardIdPos = FixedPlace(23, 73);
// The PIIX4 power-management I/O base the step moves function 3 to, and
// the GPO bits those boards wire to the flash chip's write protection:
// GPO9 and GPO26, cleared.
constexpr uint32_t kPiixPmBase = 0x00006101;
constexpr uint16_t kPiixGpoPort = uint16_t((kPiixPmBase & ~intel_piix::kPmIoSpaceIndicator) + intel_piix::kGpoRegister);
constexpr uint32_t kPiixGpo9 = uint32_t(1) << 9;
constexpr uint32_t kPiixGpo26 = uint32_t(1) << 26;
// The ICH boards' write protection on GPIO23; the VT82C686 boards' on GPO4.
constexpr uint8_t kIchGpio23 = 0x80;
constexpr uint32_t kVia686Gpo4 = 0x00000010;
// Board latches wired to the flash chip's write enable, and their bit.
constexpr uint16_t kMsiPort = 0x084D;
constexpr uint8_t kMsiWriteEnable = 0x10;
constexpr uint16_t kA7v266Port = 0x0370;
constexpr uint8_t kA7v266WriteEnable = 0x02;
constexpr uint16_t kA7v8xXPort = 0x0372;
constexpr uint8_t kA7v8xXWriteEnable = 0x04;

// The A7V266's Winbond chip: pin 2Ah bit 7 selects the GPIO function; GPIO
// port 1 (logical device 7) bit 6 drives the flash chip's write enable;
// logical device 0Ch is moved to 370h and activated so the board latch
// there answers.
constexpr uint8_t kSioPinSelect = 0x2A, kSioGpioPins = 0x80;
constexpr uint8_t kSioGpioDevice = 0x07, kSioLatchDevice = 0x0C;
constexpr uint8_t kSioGpioDirection = 0xF0, kSioGpioData = 0xF1, kSioWriteEnablePin = 0x40;
constexpr uint8_t kSioLatchControl = 0xF0, kSioLatchControlBit = 0x02;

}  // namespace

BiosIdBytes AwardIdFromText(std::span<const uint8_t> text) {
    BiosIdBytes id{};
    // At most 80 bytes are scanned, and a 00h byte ends the text earlier.
    const size_t length = std::min<size_t>(text.size(), AwardBiosId::kTextLength);
    // Positions count from 1, as T[1] to T[80].
    size_t e = 0;
    while (e < length && text[e] != 0) ++e;
    auto at = [&](size_t i) { return char(text[i - 1]); };
    // Walks back from the end to a dash with three or more characters behind it. In
    // "AB-6A69KA1Q-00" e is 14; the dash at 12 has only two characters after it and is passed
    // over, the one at 3 has eleven, and the eight from position 4 give "6A69KA1Q". The test i > 1
    // comes before at(i), so an empty text reads nothing and yields eight 00h bytes.
    size_t i = e;
    while (!(i > 1 && at(i) == '-' && e - i >= 3) && i > 1) --i;
    const size_t n = std::min<size_t>(e - std::min(i, e), kBiosIdLength);
    for (size_t k = 0; k < n; ++k) id[k] = at(i + 1 + k);
    return id;
}

void AwardBiosId::ReadAwardBiosId() {
    BiosIdBytes& id = identity_.BiosId;
    for (size_t k = 0; k < kBiosIdLength; ++k) {
        id[k] = char(hardware_.ReadPhysByte(kIdAddress + uint32_t(k)));
    }
    // Eight equal bytes of 00h or FFh count as no ID at the fixed address; the ID is then taken
    // from the BIOS text instead.
    const bool all_zero = std::all_of(id.begin(), id.end(), [](char c) { return c == 0; });
    const bool all_ones = std::all_of(id.begin(), id.end(), [](char c) { return uint8_t(c) == 0xFF; });
    if (all_zero || all_ones) {
        uint8_t text[kTextLength];
        for (uint32_t k = 0; k < kTextLength; ++k) text[k] = hardware_.ReadPhysByte(kTextAddress + k);
        id = AwardIdFromText(text);
    }
    // The view spans all eight bytes, so any 00h padding is passed on to the console and the log
    // as well.
    const std::string_view shown(id.data(), kBiosIdLength);
    console_.MoveTo(kAwardIdPos);
    console_.Write(shown);
    console_.TranscribeRow(kAwardIdPos.row);
    log_.LogLine("Detected Award BIOS ID: " + std::string(shown));
}

bool BoardSteps::BiosIdIsOneOf(std::span<const std::string_view> keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return identity_.BiosIdIs(key); });
}

// Addresses another function of the south bridge's own device on bus 0; the function number in the
// stored location is not used.
uint32_t BoardSteps::SouthFunction(uint8_t function, uint8_t reg) {
    return pci_.PciRead32(0, chipset_.south.location.Device(), function, reg);
}

void BoardSteps::WriteSouthFunction(uint8_t function, uint8_t reg, uint32_t value) {
    hardware_.OpenConfigRegister(0, DevFn::Of(chipset_.south.location.Device(), function), reg);
    pci_.PciWrite32(0, chipset_.south.location.Device(), function, reg, value);
}

// Sets the given bits and keeps the others, by reading the port first.
void BoardSteps::OrPort(uint16_t port, uint8_t bits) {
    hardware_.OpenPorts(Port(port), 1);
    hardware_.PortOut8(Port(port), uint8_t(hardware_.PortIn8(Port(port)) | bits));
}

// Here bits is the mask of what to keep: FDh clears bit 1 and leaves the rest.
void BoardSteps::AndPort(uint16_t port, uint8_t bits) {
    hardware_.OpenPorts(Port(port), 1);
    hardware_.PortOut8(Port(port), uint8_t(hardware_.PortIn8(Port(port)) & bits));
}

void BoardSteps::SwitchOn(BoardStep step) {
    switch (step) {
        case BoardStep::PiixGpo: return PiixGpoOn();
        case BoardStep::IchGpio: return IchGpioOn();
        case BoardStep::Via686Gpo: return Via686GpoOn();
        case BoardStep::Vt8233Boards: return Vt8233BoardsOn();
    }
}

void BoardSteps::SwitchOff(BoardStep step) {
    switch (step) {
        case BoardStep::PiixGpo: return PiixGpoOff();
        case BoardStep::IchGpio: return IchGpioOff();
        case BoardStep::Via686Gpo: return Via686GpoOff();
        case BoardStep::Vt8233Boards: return Vt8233BoardsOff();
    }
}

// --- PIIX4 GPO ---------------------------------------------------------------

uint32_t BoardSteps::ReadPiixGpo() {
    hardware_.OpenPorts(Port(kPiixGpoPort), 4);
    uint32_t value = 0;
    // The lowest port supplies the lowest byte: 11h, 22h, 33h, 44h from 6134h to 6137h give
    // 44332211h.
    for (uint16_t k = 0; k < 4; ++k) value |= uint32_t(hardware_.PortIn8(Port(uint16_t(kPiixGpoPort + k)))) << (8 * k);
    return value;
}

void BoardSteps::LogGpoChange(std::string_view prefix, uint32_t written, uint32_t now, uint32_t decided,
                              const std::string& shown) {
    if (((written ^ now) & decided) != 0) {
        log_.LogLine(std::string(prefix) + "GPO did not take the change: wrote " + HexLong(written) + ", reads " +
                     HexLong(now));
    }
    log_.LogLine(std::string(prefix) + "GPO changed to " + shown);
}

void BoardSteps::PiixGpoOn() {
    piix_ = {};
    if (!BiosIdIsOneOf(kPiixGpoBoards)) return;
    // A function 4 would mean a later south bridge whose register 40h is
    // something else; the PIIX4 has none.
    if (SouthFunction(4, 0x40) != 0xFFFFFFFF) return;

    piix_.pm_base = SouthFunction(3, intel_piix::kPmBase);
    log_.LogLine("Intel method: PM Base = " + HexLong(piix_.pm_base));
    piix_.GpoChanged = true;
    WriteSouthFunction(3, intel_piix::kPmBase, kPiixPmBase);
    piix_.pm_misc = SouthFunction(3, intel_piix::kPmRegMisc);
    WriteSouthFunction(3, intel_piix::kPmRegMisc, piix_.pm_misc | intel_piix::kPmIoSpaceEnable);
    log_.LogLine("Intel method: PM Base set to " + HexLong(SouthFunction(3, intel_piix::kPmBase)));

    piix_.gpo = ReadPiixGpo();
    log_.LogLine("Intel method: GPO status " + HexLong(piix_.gpo));
    AndPort(kPiixGpoPort + 1, uint8_t(~(kPiixGpo9 >> 8)));
    AndPort(kPiixGpoPort + 3, uint8_t(~(kPiixGpo26 >> 24)));
    const uint32_t now = ReadPiixGpo();
    LogGpoChange("Intel method: ", piix_.gpo & ~(kPiixGpo9 | kPiixGpo26), now, kPiixGpo9 | kPiixGpo26, HexLong(now));
}

void BoardSteps::PiixGpoOff() {
    if (!BiosIdIsOneOf(kPiixGpoBoards) || !piix_.GpoChanged) return;
    log_.LogLine("Intel method: restoring GPO from " + HexLong(ReadPiixGpo()));
    for (uint16_t k = 0; k < 4; ++k) {
        hardware_.PortOut8(Port(uint16_t(kPiixGpoPort + k)), uint8_t(piix_.gpo >> (8 * k)));
    }
    // The I/O space enable goes back to what it was: the BIOS normally
    // leaves it on for its own power management.
    WriteSouthFunction(3, intel_piix::kPmRegMisc, piix_.pm_misc);
    WriteSouthFunction(3, intel_piix::kPmBase, piix_.pm_base);
}

// --- ICH GPIO ----------------------------------------------------------------

void BoardSteps::IchGpioOn() {
    ich_ = {};
    if (!BiosIdIsOneOf(kIchGpioBoards)) return;
    const DevFn own = chipset_.south.location;
    if ((pci_.Read(own, intel_ich::kGpioCntl) & intel_ich::kGpioEnable) == 0) return;
    ich_.base = uint16_t(pci_.Read(own, intel_ich::kGpioBase) & intel_ich::kGpioBaseAddress);
    log_.LogLine("6A69RM4E: GPO at " + HexWord(ich_.base));
    const Port port(uint16_t(ich_.base + intel_ich::kGpioLevel23To16));
    hardware_.OpenPorts(port, 1);
    ich_.value = hardware_.PortIn8(port);
    ich_.changed = true;
    log_.LogLine("6A69RM4E: GPO = " + HexByte(uint8_t(ich_.value)));
    hardware_.PortOut8(port, uint8_t(ich_.value | kIchGpio23));
    const uint8_t now = hardware_.PortIn8(port);
    LogGpoChange("6A69RM4E: ", ich_.value | kIchGpio23, now, kIchGpio23, HexByte(now));
}

void BoardSteps::IchGpioOff() {
    // Only what the switch-on changed is written back: without it there is
    // no saved byte and no base to write it to.
    if (!BiosIdIsOneOf(kIchGpioBoards) || !ich_.changed) return;
    if ((pci_.Read(chipset_.south.location, intel_ich::kGpioCntl) & intel_ich::kGpioEnable) == 0) return;
    const Port port(uint16_t(ich_.base + intel_ich::kGpioLevel23To16));
    log_.LogLine("6A69RM4E: restoring GPO from " + HexByte(hardware_.PortIn8(port)));
    hardware_.PortOut8(port, uint8_t(ich_.value));
}

// --- VT82C686 GPO --------------------------------------------------------------

void BoardSteps::Via686GpoOn() {
    via_ = {};
    if (!BiosIdIsOneOf(kVia686GpoBoards)) return;
    if ((SouthFunction(4, via_amd::kPmControl) & via_amd::kPmIoSpaceEnable) == 0) return;
    via_.base = uint16_t(SouthFunction(4, via_amd::kPmBase) & via_amd::kPmBaseAddress);
    log_.LogLine("6A6S6A1A: GPO at " + HexWord(via_.base));
    const Port port(uint16_t(via_.base + via_amd::kGpoRegister));
    hardware_.OpenPorts(port, 4);
    via_.value = hardware_.PortIn32(port);
    via_.changed = true;
    log_.LogLine("6A6S6A1A: GPO = " + HexLong(via_.value));
    hardware_.PortOut32(port, via_.value | kVia686Gpo4);
    const uint32_t now = hardware_.PortIn32(port);
    LogGpoChange("6A6S6A1A: ", via_.value | kVia686Gpo4, now, kVia686Gpo4, HexLong(now));
}

void BoardSteps::Via686GpoOff() {
    if (!BiosIdIsOneOf(kVia686GpoBoards) || !via_.changed) return;
    if ((SouthFunction(4, via_amd::kPmControl) & via_amd::kPmIoSpaceEnable) == 0) return;
    const Port port(uint16_t(via_.base + via_amd::kGpoRegister));
    log_.LogLine("6A6S6A1A: restoring GPO from " + HexLong(hardware_.PortIn32(port)));
    hardware_.PortOut32(port, via_.value);
}

// --- VT8233-family boards -------------------------------------------------------

void BoardSteps::A7v266SuperIo(bool on) {
    if (super_io_.SuperIoPort == 0) return;
    auto set = [&](uint8_t reg, uint8_t bits) { super_io_.SioWrite(reg, uint8_t(super_io_.SioRead(reg) | bits)); };
    auto clear = [&](uint8_t reg, uint8_t keep) { super_io_.SioWrite(reg, uint8_t(super_io_.SioRead(reg) & keep)); };
    super_io_.SioEnterConfig();
    set(kSioPinSelect, kSioGpioPins);
    super_io_.SioWrite(super_io::kLogicalDevice, kSioGpioDevice);
    clear(kSioGpioDirection, uint8_t(~kSioWriteEnablePin));
    if (on) {
        set(kSioGpioData, kSioWriteEnablePin);
    } else {
        clear(kSioGpioData, uint8_t(~kSioWriteEnablePin));
    }
    set(super_io::kActivate, super_io::kActive);
    super_io_.SioWrite(super_io::kLogicalDevice, kSioLatchDevice);
    clear(kSioLatchControl, uint8_t(~kSioLatchControlBit));
    super_io_.SioWrite(super_io::kBaseHigh, uint8_t(kA7v266Port >> 8));
    super_io_.SioWrite(super_io::kBaseLow, uint8_t(kA7v266Port));
    set(super_io::kActivate, super_io::kActive);
    super_io_.SioExitWinbond();
}

void BoardSteps::Vt8233BoardsOn() {
    const std::string& board = identity_.DmiBoardText;
    if (std::find(std::begin(kMsiBoards), std::end(kMsiBoards), board) != std::end(kMsiBoards)) {
        OrPort(kMsiPort, kMsiWriteEnable);
    }
    if (identity_.BiosIdIs(kA7v266)) {
        log_.LogLine("A7V266: enabling write access");
        A7v266SuperIo(true);
        OrPort(kA7v266Port, kA7v266WriteEnable);
    }
    if (identity_.BiosIdIs(kA7v8xX)) {
        log_.LogLine("A7V8X-X: enabling write access");
        OrPort(kA7v8xXPort, kA7v8xXWriteEnable);
    }
}

void BoardSteps::Vt8233BoardsOff() {
    const std::string& board = identity_.DmiBoardText;
    if (std::find(std::begin(kMsiBoards), std::end(kMsiBoards), board) != std::end(kMsiBoards)) {
        AndPort(kMsiPort, uint8_t(~kMsiWriteEnable));
    }
    if (identity_.BiosIdIs(kA7v266)) {
        log_.LogLine("A7V266: disabling write access");
        A7v266SuperIo(false);
        AndPort(kA7v266Port, uint8_t(~kA7v266WriteEnable));
    }
    if (identity_.BiosIdIs(kA7v8xX)) {
        log_.LogLine("A7V8X-X: disabling write access");
        AndPort(kA7v8xXPort, uint8_t(~kA7v8xXWriteEnable));
    }
}

}  // namespace romsmith
