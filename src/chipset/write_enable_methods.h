#pragma once
// The flash write-enable methods as data: each method is a row of register
// steps that one runner applies at switch-on and replays, from the journal
// of what it changed, at switch-off. A row is chosen by the slot, the family
// byte of the method code and a variant pattern; the first matching row wins
// and a code without a row does nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "chipset/board_methods.h"
#include "chipset/chipset_info.h"

namespace romsmith {

enum class MethodSlot { North, South, Lpc };

enum class StepKind {
    Change,          // read old, log, write (old & keep) | set, log again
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
    uint32_t keep = 0xFFFFFFFF;
    uint32_t set = 0;
    uint16_t port = 0;       // index port or I/O port
    uint16_t data_port = 0;  // data port of an index/data pair
    std::string_view prefix = {};          // empty: the method's prefix
    std::string_view restore_prefix = {};  // empty: the step's prefix
    StepRestore restore = StepRestore::SavedValue;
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
    MethodSlot slot = MethodSlot::South;
    uint8_t family = 0;
    uint8_t variant_mask = 0;  // the row applies when variant & mask == value
    uint8_t variant_value = 0;
    std::string_view prefix;
    bool changed_lines = true;
    MethodExtra before = MethodExtra::None;
    std::span<const MethodStep> steps;
    MethodExtra after = MethodExtra::None;

    constexpr bool Matches(MethodSlot s, WriteEnableMethod method) const {
        return s == slot && method.Family() == family && (method.Variant() & variant_mask) == variant_value;
    }
};

std::span<const MethodRow> MethodTable();
const MethodRow* FindMethodRow(MethodSlot slot, WriteEnableMethod method);

}  // namespace romsmith
