#pragma once
// The independent record of real chips that the emulated parts follow
// (tests/data/chip-facts.tsv, built into the program): for each part of the
// record its maker and device codes, its name there and what was tested of
// it on real hardware. Several rows may share an ID (variants of a part).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace romsmith::machine {

struct RecordedChip {
    uint16_t jedec_id = 0;  // maker code << 8 | device code
    std::string name;
    // What was tested: "UNTESTED", "OK" or "OK_" and the letters of the
    // operations found working (P probe, R read, E erase, W write).
    std::string tested;
};

// The record's text as the build took it from the file.
std::string_view ChipRecordText();

// Every row of the record, in its order.
const std::vector<RecordedChip>& ChipRecord();

// The row of the ID the record confirms best (most operations tested; the
// first of equally confirmed ones), as the emulated parts chose theirs;
// nullptr when the record has no such part.
const RecordedChip* BestRecordedChip(uint16_t jedec_id);

}  // namespace romsmith::machine
