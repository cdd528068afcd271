#pragma once
// The flash write-enable methods as data: each method is a row of register
// steps that one runner applies at switch-on and replays, from the journal
// of what it changed, at switch-off. A row belongs to one method code; a
// code without a row does nothing.
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "chipset/board_methods.h"
#include "chipset/chipset_info.h"

namespace romsmith {

// In the order of MethodCode's alternatives.
enum class MethodSlot { North, South, Lpc };

// The method a row implements; the kind of code is its slot.
using MethodCode = std::variant<NorthMethodCode, SouthMethodCode, LpcMethodCode>;

enum class StepKind {
    Change,          // read old, log, write (old & ~clear) | set, read back, log again
    FixedWrite,      // write set, unlogged; written again at the same place on restore
    SioEnter,        // the Super I/O entry keys
    SioExitIte,      // leave configuration mode ITE-style
    SioExitWinbond,  // leave configuration mode Winbond-style
};

enum class StepTarget {
    NorthPci,   // the doubleword at reg of the north location
    SouthPci,   // the doubleword at reg of the south location
    IndexData,  // internal register reg behind index port / data port
    IoPort,     // the byte at port
    SuperIo,    // register reg of the Super I/O chip found
};

enum class StepRestore {
    SavedValue,  // write back the value found at switch-on
    ClearSet,    // write the current value with the set bits cleared
};

struct MethodStep {
    StepKind kind = StepKind::Change;
    StepTarget target = StepTarget::SouthPci;
    uint8_t reg = 0;
    std::string_view label = {};
    uint32_t clear = 0;                    // bits written as zero
    uint32_t set = 0;                      // bits written as one
    uint16_t port = 0;                     // index port or I/O port
    uint16_t data_port = 0;                // data port of an index/data pair
    std::string_view prefix = {};          // empty: the method's prefix
    std::string_view restore_prefix = {};  // empty: the step's prefix
    StepRestore restore = StepRestore::SavedValue;
    // Of the decided bits, those that let writes reach the chip (the rest
    // widen its decoding); every decided bit unless the row says otherwise.
    uint32_t write_bits = 0xFFFFFFFF;

    constexpr uint32_t Changed(uint32_t old) const { return (old & ~clear) | set; }
    // The bits the step decides; a read-back that differs in one of them
    // means the write did not stick.
    constexpr uint32_t Decided() const { return clear | set; }
    constexpr uint32_t WriteBits() const { return write_bits & Decided(); }
    // The register reads as the step leaves it in every bit that lets
    // writes through: the gate was open before the step.
    constexpr bool FindsOpen(uint32_t value) const {
        return WriteBits() != 0 && ((value ^ Changed(value)) & WriteBits()) == 0;
    }
    // The register with its write bits as the chipset documents them closed
    // (the set ones clear, the cleared ones set), its other bits as they are.
    constexpr uint32_t Closed(uint32_t value) const { return (value & ~(WriteBits() & set)) | (WriteBits() & clear); }
};

// What a row does beside its register steps.
enum class MethodExtra {
    None,
    HookedReadRoute,  // before the steps: ChipBase E0000h, the two ALi hooks
    Banked64Route,    // before the steps: ChipBase FFFF0000h
    AliA17,           // after the steps: register 54h and, with its bit 4, the A17 route
    BoardPiixGpo,     // after the steps: the board step of that name
    BoardIchGpio,
    BoardVia686Gpo,
    BoardVt8233,
};

struct MethodRow {
    MethodCode method;
    std::string_view prefix;
    // False for the methods that log no "changed to" line.
    bool changed_lines = true;
    MethodExtra before = MethodExtra::None;
    std::span<const MethodStep> steps;
    MethodExtra after = MethodExtra::None;
    // The flash range the bridge decodes once the steps have run, as KB
    // below 4 GB, from its data sheet; 0 where the program does not know it.
    uint16_t decoded_kb = 0;

    constexpr MethodSlot Slot() const { return MethodSlot(method.index()); }
};

std::span<const MethodRow> MethodTable();
// The row of a code; nullptr for None and for a code without a method.
const MethodRow* FindMethodRow(MethodCode method);
// Bytes below 4 GB that the identified south bridge decodes for the flash
// while its method has write access on; 0 when not known.
uint32_t DecodedFlashBytes(const ChipsetInfo& chipset);

}  // namespace romsmith
