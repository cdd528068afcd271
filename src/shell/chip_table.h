#pragma once
// The chip list with what is known of each chip (--chips): a row per chip of
// the program's tables, in the order of -CHIPLIST, with its number, maker,
// name, size, erase layout and command family, what the independent record
// of real chips says of the part, and the disagreement of the program's row
// with that record where one is known.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/flash_chip.h"
#include "flash/maker_registry.h"
#include "shell/message_catalogue.h"

namespace romsmith::shell {

// A part as the record has it: its name there and what was tested
// ("UNTESTED", "OK", "OK_PREW", ...).
struct RecordedPart {
    std::string name;
    std::string tested;
};
// The record's part of a chip number; none: the record does not have it.
using RecordOf = std::function<std::optional<RecordedPart>(uint16_t chip_id)>;

// A header line, then one line per chip, columns aligned.
std::vector<std::string> ChipTable(const MakerRegistry& registry, const MessageCatalogue& catalogue,
                                   const RecordOf& record_of);

// The record's column: "tested: probe, read, erase, write (NAME)",
// "untested (NAME)" or "not in the record".
std::string RecordColumn(const std::optional<RecordedPart>& part);

// The routines' command family ("JEDEC, byte program", "Intel, block erase").
std::string CommandFamilyText(const FlashChip& chip);

}  // namespace romsmith::shell
