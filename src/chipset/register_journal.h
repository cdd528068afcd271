#pragma once
// The journal of what a write-enable method did at switch-on: every changed
// register with the value found before the change, and the unlogged writes
// and configuration-mode brackets around them, in order. Switch-off replays
// it in the same order, so no changed register can be left out of the
// restore and no two registers share a saved value.
#include <cstdint>
#include <string_view>
#include <vector>

#include "chipset/board_methods.h"
#include "platform/addresses.h"

namespace romsmith {

enum class RegisterKind { Pci, IndexData, IoPort, SuperIo };

// One concrete register: a configuration doubleword on bus 0, an internal
// register behind an index/data pair, a byte port or a Super I/O register.
struct RegisterRef {
    RegisterKind kind = RegisterKind::Pci;
    DevFn location;   // Pci
    uint8_t reg = 0;  // Pci, IndexData, SuperIo
    Port port;        // IndexData: index port; IoPort: the port
    Port data_port;   // IndexData

    bool operator==(const RegisterRef&) const = default;
};

enum class JournalAction {
    RestoreSaved,     // log the restore line, write saved
    RestoreClearing,  // log the restore line, write the current value without bits
    FixedWrite,       // write bits, unlogged
    SioEnter,
    SioExitIte,
    SioExitWinbond,
    Board,  // the board step's own restore
};

struct JournalEntry {
    JournalAction action = JournalAction::RestoreSaved;
    RegisterRef reg;
    std::string_view prefix = {};
    std::string_view label = {};
    uint32_t saved = 0;
    uint32_t bits = 0;
    BoardStep board = BoardStep::PiixGpo;
    // A restored register: the bits that let writes through, and the value
    // a run that dies leaves on record for the next one to write.
    uint32_t write_bits = 0;
    uint32_t closed = 0;
};

class RegisterJournal {
public:
    void Clear() { entries_.clear(); }
    void Record(const JournalEntry& entry) { entries_.push_back(entry); }
    const std::vector<JournalEntry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<JournalEntry> entries_;
};

}  // namespace romsmith
