/*
 * Describes, as constant tables, which chipset and Super I/O register bits open the flash chip for
 * writing, and finds the table for a method code. Small constexpr builders shape the steps, step
 * arrays hold them in the order they are applied, and kMethods ties an array to a slot, a family
 * and a variant pattern. FindMethodRow walks kMethods from the top, so the order of its rows is
 * part of the lookup. The tables are static constants, so the spans and row pointers handed out
 * stay valid for the whole run.
 */
#include "chipset/write_enable_methods.h"

namespace romsmith {

namespace {

// As a keep mask this retains every old bit, so the step can only set bits; a zero bit in a keep
// mask clears that bit first.
constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint16_t kPort22 = 0x22, kPort23 = 0x23;

// The two zeros fill the port fields, which a PCI step does not use, to reach the prefixes behind
// them.
constexpr MethodStep SouthReg(uint8_t reg, std::string_view label, uint32_t keep, uint32_t set,
                           std::string_view prefix = {}, std::string_view restore_prefix = {}) {
    return {StepKind::Change, StepTarget::SouthPci, reg, label, keep, set, 0, 0, prefix, restore_prefix};
}

constexpr MethodStep NorthReg(uint8_t reg, std::string_view label, uint32_t keep, uint32_t set) {
    return {StepKind::Change, StepTarget::NorthPci, reg, label, keep, set};
}

// The byte masks widen with zeros, so keep FFh becomes 000000FFh, which still covers the whole
// byte-wide register.
constexpr MethodStep Internal(uint16_t index_port, uint16_t data_port, uint8_t reg, std::string_view label,
                              uint8_t keep, uint8_t set, std::string_view prefix = {}) {
    return {StepKind::Change, StepTarget::IndexData, reg, label, keep, set, index_port, data_port, prefix};
}

// The value travels in the set field. There is no label because this kind of step is not logged.
constexpr MethodStep Fixed(uint16_t index_port, uint16_t data_port, uint8_t reg, uint8_t value) {
    return {StepKind::FixedWrite, StepTarget::IndexData, reg, {}, 0, value, index_port, data_port};
}

// Restoring ignores the value found at switch-on: with set 40h, a port that held 41h stays 41h and
// is left at 01h afterwards.
constexpr MethodStep PortBitsClearedOnRestore(uint16_t port, std::string_view label, uint8_t set) {
    return {StepKind::Change, StepTarget::IoPort, 0, label, 0xFF, set, port, 0, {}, {}, StepRestore::ClearSet};
}

// Carries no ports, since they come from the chip found; the step must stand between an SioEnter
// and an exit step.
constexpr MethodStep SioRegister(uint8_t reg, std::string_view label, uint8_t keep, uint8_t set) {
    return {StepKind::Change, StepTarget::SuperIo, reg, label, keep, set};
}

constexpr MethodStep Bracket(StepKind kind) { return {kind, StepTarget::SuperIo}; }

// --- North methods -------------------------------------------------------------

constexpr MethodStep kViaOld[] = {Internal(0xA8, 0xA9, 0x11, "internal reg $11", 0xFF, 0x40)};
constexpr MethodStep kSisOld[] = {NorthReg(0xD0, "reg $D0", kAll, 0x000000F8)};
// Clears the top byte of the doubleword, which is configuration register 4Fh, and leaves 4Ch to
// 4Eh alone.
constexpr MethodStep kAliOldM1451[] = {NorthReg(0x4C, "reg $4C", 0x00FFFFFF, 0)};
// The opening and closing writes are repeated at their places on restore, so the registers are
// open again while the old values go back. Moving a Change step outside the pair would break both
// directions.
constexpr MethodStep kAliOldM1489[] = {
    Fixed(kPort22, kPort23, 0x03, 0xC5),  // opens the configuration registers
    Internal(kPort22, kPort23, 0x12, "internal reg $12", 0xFF, 0x11),
    Internal(kPort22, kPort23, 0x21, "internal reg $21", 0xFF, 0x20),
    Internal(kPort22, kPort23, 0x2B, "internal reg $2B", 0xFF, 0x20),
    Fixed(kPort22, kPort23, 0x03, 0x00),  // closes them
};
// Only clears bit 4: 3Fh becomes 2Fh.
constexpr MethodStep kCypressOld[] = {Internal(kPort22, kPort23, 0x12, "internal reg $12", 0xEF, 0)};

// --- South methods -------------------------------------------------------------

constexpr MethodStep kIntel440000[] = {SouthReg(0x4C, "reg $4C", kAll, 0x00440000)};
constexpr MethodStep kIntelC40000[] = {SouthReg(0x4C, "reg $4C", kAll, 0x00C40000)};
constexpr MethodStep kIntel2440000[] = {SouthReg(0x4C, "reg $4C", kAll, 0x02440000)};
// Variant bit 0 adds 00800000h and bit 1 adds 02000000h to the basic 00440000h; with both set the
// mask is 02C40000h.
constexpr MethodStep kIntel2C40000[] = {SouthReg(0x4C, "reg $4C", kAll, 0x02C40000)};
// Unlike the other Intel masks at this register, this one leaves bit 18 as it was found.
constexpr MethodStep kIntelC00000[] = {SouthReg(0x4C, "reg $4C", kAll, 0x00C00000)};
constexpr MethodStep kIntel8xx[] = {SouthReg(0x4C, "reg $4C", kAll, 0x00010000),
                                    SouthReg(0xE0, "reg $E0", kAll, 0xFF000000)};
constexpr MethodStep kVt8233[] = {SouthReg(0x40, "reg $40", kAll, 0x00007F10)};
constexpr MethodStep kViaAmd[] = {SouthReg(0x40, "reg $40", kAll, 0xC0000001)};
// The kViaAmd mask with bit 29 added, chosen when bit 0 of the variant is set.
constexpr MethodStep kViaAmdGpo[] = {SouthReg(0x40, "reg $40", kAll, 0xE0000001)};
constexpr MethodStep kAli[] = {SouthReg(0x44, "reg $44", kAll, 0x47000000),
                               SouthReg(0x40, "reg $40", 0xFFFFFFFB, 0)};
// Begins with the same two steps as kAli; a change to one of them probably belongs in both arrays.
constexpr MethodStep kAliA17[] = {SouthReg(0x44, "reg $44", kAll, 0x47000000),
                                  SouthReg(0x40, "reg $40", 0xFFFFFFFB, 0),
                                  SouthReg(0x78, "reg $78", kAll, 0x00001000),
                                  SouthReg(0x7C, "reg $7C", kAll, 0x01000000)};
// Forces the low four bits to 1011b and keeps the rest: 44h becomes 4Bh. It comes first in each
// SiS array, before the steps of the variant.
constexpr MethodStep kSisBase = SouthReg(0x40, "reg $40", 0xFFFFFFFB, 0x0000000B);
constexpr MethodStep kSis[] = {kSisBase};
// The step's own prefix replaces the row's "SiS method: " in the log. Each internal register loses
// bit 5 and gains bit 2, so 20h becomes 04h.
constexpr MethodStep kSis1[] = {kSisBase,
                                Internal(kPort22, kPort23, 0x80, "internal reg $80", 0xDF, 0x04, "SiS method 1: "),
                                Internal(kPort22, kPort23, 0x70, "internal reg $70", 0xDF, 0x04, "SiS method 1: ")};
constexpr MethodStep kSis2[] = {kSisBase,
                                Internal(kPort22, kPort23, 0x50, "internal reg $50", 0xDF, 0x04, "SiS method 2: ")};
// Clears bit 13 and sets bit 10. The restore prefix differs from the switch-on one and is shared
// with kSis4.
constexpr MethodStep kSis3[] = {
    kSisBase, SouthReg(0x44, "reg $44", 0xFFFFDFFF, 0x00000400, "SiS method 3: ", "SiS method 3/4: ")};
constexpr MethodStep kSis4[] = {
    kSisBase, SouthReg(0x44, "reg $44", 0xFFFF7FFF, 0x00004000, "SiS method 4: ", "SiS method 3/4: ")};
constexpr MethodStep kSmsc[] = {SouthReg(0x4C, "reg $4C", kAll, 0x02C40000)};
// Keeps far less than the other steps: bytes 4Ch, 4Eh and 4Fh become zero, and 4Dh loses bit 5 and
// gains bits 4, 6 and 7. An old 12342F05h turns into 0000DF00h, so the saved value is needed to
// undo it.
constexpr MethodStep kWinbond[] = {SouthReg(0x4C, "reg $4C", 0x0000DF00, 0x0000D000)};
constexpr MethodStep kIte1[] = {SouthReg(0x44, "reg $44", 0xFFFF7FFF, 0)};
constexpr MethodStep kIte2[] = {SouthReg(0x50, "reg $50", kAll, 0xE0000000)};
// The two PCI registers get their saved values back, while the port step only has its bit 6
// cleared.
constexpr MethodStep kReliance[] = {SouthReg(0x40, "reg $40", kAll, 0x00000200),
                                    SouthReg(0x70, "reg $70", kAll, 0x00000080),
                                    PortBitsClearedOnRestore(0x0C6F, "internal reg $C6F", 0x40)};
// The data port is not the one after the index port, which is why a step names both.
constexpr MethodStep kPicoPower[] = {Internal(0x24, 0x26, 0x03, "internal reg $03", 0xFF, 0x40)};
constexpr MethodStep kCyrix[] = {SouthReg(0x50, "reg $50", kAll, 0x00060000)};
// The second step replaces the top byte with 3Fh whatever it held, while the first only adds bit
// 31.
constexpr MethodStep kOpti[] = {SouthReg(0x44, "reg $44", kAll, 0x80000000),
                                SouthReg(0x48, "reg $48", 0x00FFFFFF, 0x3F000000)};
constexpr MethodStep kUtron[] = {SouthReg(0x60, "reg $60", 0xFFFFEFFF, 0x00000002)};
constexpr MethodStep kUmc[] = {SouthReg(0x44, "reg $44", 0xBFFFFFFF, 0)};
constexpr MethodStep kCypress[] = {SouthReg(0x44, "reg $44", kAll, 0xE0000000)};
// The 70h step clears bits 16 to 20 and sets bits 6 and 7, so 001F0000h becomes 000000C0h. The
// last three steps keep nothing and set nothing, which zeroes the registers.
constexpr MethodStep kNforce1[] = {SouthReg(0x44, "reg $44", kAll, 0x00000100),
                                   SouthReg(0x70, "reg $70", 0xFFE0FFFF, 0x000000C0),
                                   SouthReg(0x74, "reg $74", 0, 0),
                                   SouthReg(0x78, "reg $78", 0, 0),
                                   SouthReg(0x7C, "reg $7C", 0, 0)};
constexpr MethodStep kNforce2[] = {SouthReg(0x6C, "reg $6C", kAll, 0x00000100),
                                   SouthReg(0x90, "reg $90", 0xFF00FFFF, 0)};
// Bits 4 to 7 of D8h stay as found: 000000C0h becomes 0000FFCFh.
constexpr MethodStep kIntel9xx[] = {SouthReg(0xDC, "reg $DC", kAll, 0x00000001),
                                    SouthReg(0xD8, "reg $D8", kAll, 0x0000FF0F)};

// --- LPC methods -----------------------------------------------------------------

constexpr MethodStep kIteLpc[] = {Bracket(StepKind::SioEnter), SioRegister(0x24, "reg $24", 0xFF, 0x7C),
                                  Bracket(StepKind::SioExitIte)};
// Clears bits 3 to 5 and then sets 3 and 5, so bit 4 ends at zero: 10h becomes 28h. The exit step
// has to suit the maker, as the two leave configuration mode differently.
constexpr MethodStep kWinbondLpc[] = {Bracket(StepKind::SioEnter), SioRegister(0x24, "reg $24", 0xC7, 0x28),
                                      Bracket(StepKind::SioExitWinbond)};

using enum MethodSlot;
using enum MethodExtra;

// Mask FFh asks for one exact variant and mask 00h with value 00h accepts any, so exact rows must
// precede the general row of their family. Intel variant 0Bh, for example, fails FFh/03h and
// 04h/04h, then matches 03h/03h: the same mask as variant 03h, but no board step. Families 08h and
// 16h have no general row.
constexpr MethodRow kMethods[] = {
    {North, 0x01, 0x00, 0x00, "VIA old method: ", true, None, kViaOld},
    {North, 0x02, 0x00, 0x00, "SiS old method: ", true, None, kSisOld},
    {North, 0x03, 0xFF, 0x00, "ALi old method: ", true, HookedReadRoute, kAliOldM1451},
    {North, 0x03, 0x00, 0x00, "ALi old method: ", true, Banked64Route, kAliOldM1489},
    {North, 0x04, 0x00, 0x00, "Cypress old method: ", true, None, kCypressOld},

    // The Intel mask comes from the variant's bit flags; only the PIIX4 with
    // a host bridge other than the 430TX (variant exactly 03h) has the
    // board step.
    {South, 0x01, 0xFF, 0x03, "Intel method: ", true, None, kIntel2C40000, BoardPiixGpo},
    {South, 0x01, 0x04, 0x04, "Intel method: ", true, None, kIntelC00000},
    {South, 0x01, 0x03, 0x00, "Intel method: ", true, None, kIntel440000},
    {South, 0x01, 0x03, 0x01, "Intel method: ", true, None, kIntelC40000},
    {South, 0x01, 0x03, 0x02, "Intel method: ", true, None, kIntel2440000},
    {South, 0x01, 0x03, 0x03, "Intel method: ", true, None, kIntel2C40000},
    {South, 0x02, 0x00, 0x00, "Intel 8xx method: ", true, None, kIntel8xx, BoardIchGpio},
    {South, 0x03, 0xFF, 0x10, "VT8233 method: ", true, None, kVt8233, BoardVt8233},
    {South, 0x03, 0x01, 0x01, "VIA/AMD method: ", true, None, kViaAmdGpo, BoardVia686Gpo},
    {South, 0x03, 0x00, 0x00, "VIA/AMD method: ", true, None, kViaAmd, BoardVia686Gpo},
    {South, 0x04, 0x01, 0x01, "ALi method: ", true, None, kAliA17, AliA17},
    {South, 0x04, 0x00, 0x00, "ALi method: ", true, None, kAli},
    {South, 0x05, 0xFF, 0x01, "SiS method: ", true, None, kSis1},
    {South, 0x05, 0xFF, 0x02, "SiS method: ", true, None, kSis2},
    {South, 0x05, 0xFF, 0x03, "SiS method: ", true, None, kSis3},
    {South, 0x05, 0xFF, 0x04, "SiS method: ", true, None, kSis4},
    {South, 0x05, 0x00, 0x00, "SiS method: ", true, None, kSis},
    {South, 0x06, 0x00, 0x00, "SMSC method: ", true, None, kSmsc},
    {South, 0x07, 0x00, 0x00, "Winbond method: ", true, None, kWinbond},
    {South, 0x08, 0xFF, 0x01, "ITE method 1: ", true, None, kIte1},
    {South, 0x08, 0xFF, 0x02, "ITE method 2: ", true, None, kIte2},
    {South, 0x09, 0x00, 0x00, "Reliance method: ", true, None, kReliance},
    {South, 0x10, 0x00, 0x00, "PicoPower method: ", true, None, kPicoPower},
    {South, 0x11, 0x00, 0x00, "Cyrix method: ", true, None, kCyrix},
    {South, 0x12, 0x00, 0x00, "OPTi method: ", true, None, kOpti},
    {South, 0x13, 0x00, 0x00, "Utron method: ", true, None, kUtron},
    {South, 0x14, 0x00, 0x00, "UMC method: ", false, None, kUmc},
    {South, 0x15, 0x00, 0x00, "Cypress method: ", false, None, kCypress},
    {South, 0x16, 0xFF, 0x01, "nForce method: ", false, None, kNforce1},
    {South, 0x16, 0xFF, 0x02, "nForce method: ", false, None, kNforce2},
    {South, 0x17, 0x00, 0x00, "Intel 9xx method: ", true, None, kIntel9xx},

    {Lpc, 0x01, 0x00, 0x00, "ITE LPC method: ", true, None, kIteLpc},
    {Lpc, 0x02, 0x00, 0x00, "Winbond LPC method: ", true, None, kWinbondLpc},
};

}  // namespace

std::span<const MethodRow> MethodTable() { return kMethods; }

// The result points into the static table and must not be freed.
const MethodRow* FindMethodRow(MethodSlot slot, WriteEnableMethod method) {
    for (const MethodRow& row : kMethods)
        if (row.Matches(slot, method)) return &row;
    // Reached, for example, by South family 08h with variant 03h; callers must be ready for null.
    return nullptr;
}

}  // namespace romsmith
