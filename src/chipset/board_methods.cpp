/*
 * Reads the Award BIOS ID and makes the register and port changes that certain mainboards need
 * around flash writing. SwitchOn and SwitchOff pick one of four step pairs, and each step tests
 * the BIOS ID or the DMI text, so the identity must be filled in before they run. The PIIX4, ICH
 * and VT82C686 pairs save the old values at switch-on and write them back at switch-off only if
 * the switch-on got that far. The VT8233 pair saves nothing and sets or clears fixed bits.
 */
#include "chipset/board_methods.h"

#include <algorithm>
#include <string_view>

#include "platform/conversions.h"

namespace romsmith {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kPiixGpoBoards[] = {"6A69KA19"sv, "6A69KA1B"sv, "6A69KA1C"sv, "2A69KA1Q"sv,
                                               "2A69KA1U"sv};
constexpr std::string_view kIchGpioBoards[] = {"6A69RM4E"sv, "6A69RM4L"sv};
constexpr std::string_view kVia686GpoBoards[] = {"6A6S6A1A"sv, "6A6LMA19"sv, "6A6LMA1A"sv};
constexpr std::string_view kMsiBoards[] = {"MSI MS-6380 2.0"sv, "MSI MS-6380E 1.0"sv};
// The zeros are part of the key, since BiosIdIs compares eight bytes. The sv suffix keeps them in
// the length; a view built from a plain C string would end after six characters and never match.
constexpr std::string_view kA7v266 = "A7V266\0\0"sv;
constexpr std::string_view kA7v8xX = "A7V8X-X\0"sv;

// The PIIX4 power-management I/O base the step moves function 3 to.
// The Award BIOS identification, at the end of the "ROM base: " row.
constexpr ScreenPos kAwardIdPos = FixedPlace(23, 73);
// Bit 0 is not part of the address, so the base is 6100h and kPiixGpoPort lies 34h above it. The
// two constants must change together.
constexpr uint32_t kPiixPmBase = 0x00006101;
constexpr uint16_t kPiixGpoPort = 0x6134;
constexpr uint16_t kMsiPort = 0x084D;
constexpr uint16_t kA7v266Port = 0x0370;
constexpr uint16_t kA7v8xXPort = 0x0372;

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

void BoardSteps::PiixGpoOn() {
    // Forgets the previous run, so that an early return below leaves GpoChanged false and the
    // switch-off does nothing.
    piix_ = {};
    if (!BiosIdIsOneOf(kPiixGpoBoards)) return;
    // A function 4 would mean a later south bridge whose register 40h is
    // something else; the PIIX4 has none.
    if (SouthFunction(4, 0x40) != 0xFFFFFFFF) return;

    piix_.pm_base = SouthFunction(3, 0x40);
    log_.LogLine("Intel method: PM Base = " + HexLong(piix_.pm_base));
    // Both registers are read before they are written, for the switch-off to restore. The base has
    // to be moved and the I/O space enabled before the GPO ports at 6134h can be used.
    piix_.GpoChanged = true;
    WriteSouthFunction(3, 0x40, kPiixPmBase);
    piix_.pm_misc = SouthFunction(3, 0x80);
    WriteSouthFunction(3, 0x80, piix_.pm_misc | 0x00000001);
    log_.LogLine("Intel method: PM Base set to " + HexLong(SouthFunction(3, 0x40)));

    piix_.gpo = ReadPiixGpo();
    log_.LogLine("Intel method: GPO status " + HexLong(piix_.gpo));
    // Clears bit 9 and, on the next line, bit 26 of the 32-bit GPO value: FFFFFFFFh would become
    // FBFFFDFFh.
    AndPort(kPiixGpoPort + 1, 0xFD);
    AndPort(kPiixGpoPort + 3, 0xFB);
    log_.LogLine("Intel method: GPO changed to " + HexLong(ReadPiixGpo()));
}

void BoardSteps::PiixGpoOff() {
    if (!BiosIdIsOneOf(kPiixGpoBoards) || !piix_.GpoChanged) return;
    log_.LogLine("Intel method: restoring GPO from " + HexLong(ReadPiixGpo()));
    // The GPO bytes go back first, while the base is still 6100h; once register 40h holds the old
    // base, these ports may no longer reach the chip.
    for (uint16_t k = 0; k < 4; ++k) {
        hardware_.PortOut8(Port(uint16_t(kPiixGpoPort + k)), uint8_t(piix_.gpo >> (8 * k)));
    }
    // The I/O space enable goes back to what it was: the BIOS normally
    // leaves it on for its own power management.
    WriteSouthFunction(3, 0x80, piix_.pm_misc);
    WriteSouthFunction(3, 0x40, piix_.pm_base);
}

// --- ICH GPIO ----------------------------------------------------------------

void BoardSteps::IchGpioOn() {
    ich_ = {};
    if (!BiosIdIsOneOf(kIchGpioBoards)) return;
    const DevFn own = chipset_.south.location;
    // Bit 4 of register 5Ch gates the step: when it is clear, no port is touched and nothing is
    // marked as changed.
    if ((pci_.Read(own, 0x5C) & 0x10) == 0) return;
    // Drops the low six bits, leaving a base aligned to 64 bytes: 00000501h gives 0500h, and the
    // byte used is then at 050Eh.
    ich_.base = uint16_t(pci_.Read(own, 0x58) & 0x00007FC0);
    log_.LogLine("6A69RM4E: GPO at " + HexWord(ich_.base));
    const Port port(uint16_t(ich_.base + 0x0E));
    hardware_.OpenPorts(port, 1);
    ich_.value = hardware_.PortIn8(port);
    ich_.changed = true;
    log_.LogLine("6A69RM4E: GPO = " + HexByte(uint8_t(ich_.value)));
    hardware_.PortOut8(port, uint8_t(ich_.value | 0x80));
    log_.LogLine("6A69RM4E: GPO changed to " + HexByte(hardware_.PortIn8(port)));
}

void BoardSteps::IchGpioOff() {
    // Only what the switch-on changed is written back: without it there is
    // no saved byte and no base to write it to.
    if (!BiosIdIsOneOf(kIchGpioBoards) || !ich_.changed) return;
    // The gate is read again, as it may have been cleared since; the base is the saved one, so the
    // byte returns to the port it came from.
    if ((pci_.Read(chipset_.south.location, 0x5C) & 0x10) == 0) return;
    const Port port(uint16_t(ich_.base + 0x0E));
    log_.LogLine("6A69RM4E: restoring GPO from " + HexByte(hardware_.PortIn8(port)));
    hardware_.PortOut8(port, uint8_t(ich_.value));
}

// --- VT82C686 GPO --------------------------------------------------------------

void BoardSteps::Via686GpoOn() {
    via_ = {};
    if (!BiosIdIsOneOf(kVia686GpoBoards)) return;
    if ((SouthFunction(4, 0x40) & 0x8000) == 0) return;
    // Bit 0 is masked off: 00004001h gives base 4000h and a 32-bit GPO access at 404Ch.
    via_.base = uint16_t(SouthFunction(4, 0x48) & 0x0000FFFE);
    log_.LogLine("6A6S6A1A: GPO at " + HexWord(via_.base));
    const Port port(uint16_t(via_.base + 0x4C));
    hardware_.OpenPorts(port, 4);
    via_.value = hardware_.PortIn32(port);
    via_.changed = true;
    log_.LogLine("6A6S6A1A: GPO = " + HexLong(via_.value));
    hardware_.PortOut32(port, via_.value | 0x00000010);
    log_.LogLine("6A6S6A1A: GPO changed to " + HexLong(hardware_.PortIn32(port)));
}

void BoardSteps::Via686GpoOff() {
    if (!BiosIdIsOneOf(kVia686GpoBoards) || !via_.changed) return;
    if ((SouthFunction(4, 0x40) & 0x8000) == 0) return;
    const Port port(uint16_t(via_.base + 0x4C));
    log_.LogLine("6A6S6A1A: restoring GPO from " + HexLong(hardware_.PortIn32(port)));
    // Writes back the whole saved value, not just bit 4, so other changes made to these 32 bits
    // since the switch-on are undone too.
    hardware_.PortOut32(port, via_.value);
}

// --- VT8233-family boards -------------------------------------------------------

void BoardSteps::A7v266SuperIo(bool on) {
    // Port 0 means there is no Super I/O chip to address. For clear, the second argument is the
    // mask of bits to keep, as in AndPort.
    if (super_io_.SuperIoPort == 0) return;
    auto set = [&](uint8_t reg, uint8_t bits) { super_io_.SioWrite(reg, uint8_t(super_io_.SioRead(reg) | bits)); };
    auto clear = [&](uint8_t reg, uint8_t keep) { super_io_.SioWrite(reg, uint8_t(super_io_.SioRead(reg) & keep)); };
    super_io_.SioEnterConfig();
    set(0x2A, 0x80);
    // Register 07h selects the logical device that the following register accesses apply to, so it
    // has to be written before F0h, F1h and 30h.
    super_io_.SioWrite(0x07, 0x07);
    clear(0xF0, 0xBF);
    // Bit 6 of F1h is the only setting that depends on the direction; all other writes are the
    // same for on and off.
    if (on) {
        set(0xF1, 0x40);
    } else {
        clear(0xF1, 0xBF);
    }
    set(0x30, 0x01);
    super_io_.SioWrite(0x07, 0x0C);
    clear(0xF0, 0xFD);
    // Registers 60h and 61h take the high and low byte of the device's I/O base, 0370h, which is
    // kA7v266Port. This is why callers run this function before they touch that port.
    super_io_.SioWrite(0x60, 0x03);
    super_io_.SioWrite(0x61, 0x70);
    set(0x30, 0x01);
    super_io_.SioExitWinbond();
}

void BoardSteps::Vt8233BoardsOn() {
    const std::string& board = identity_.DmiBoardText;
    // The DMI text must equal a whole entry, board revision included. The three board tests are
    // independent of each other.
    if (std::find(std::begin(kMsiBoards), std::end(kMsiBoards), board) != std::end(kMsiBoards)) {
        OrPort(kMsiPort, 0x10);
    }
    if (identity_.BiosIdIs(kA7v266)) {
        log_.LogLine("A7V266: enabling write access");
        A7v266SuperIo(true);
        OrPort(kA7v266Port, 0x02);
    }
    if (identity_.BiosIdIs(kA7v8xX)) {
        log_.LogLine("A7V8X-X: enabling write access");
        OrPort(kA7v8xXPort, 0x04);
    }
}

void BoardSteps::Vt8233BoardsOff() {
    const std::string& board = identity_.DmiBoardText;
    if (std::find(std::begin(kMsiBoards), std::end(kMsiBoards), board) != std::end(kMsiBoards)) {
        // EFh is the complement of the 10h set at switch-on. The bit ends up clear even if it was
        // set before.
        AndPort(kMsiPort, 0xEF);
    }
    if (identity_.BiosIdIs(kA7v266)) {
        log_.LogLine("A7V266: disabling write access");
        A7v266SuperIo(false);
        AndPort(kA7v266Port, 0xFD);
    }
    if (identity_.BiosIdIs(kA7v8xX)) {
        log_.LogLine("A7V8X-X: disabling write access");
        AndPort(kA7v8xXPort, 0xFB);
    }
}

}  // namespace romsmith
