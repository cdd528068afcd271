#pragma once
// What a run found and did, as plain facts for a script that reads the
// run's result: the program fills them, the host writes them out. Every
// field that the run never reached stays empty.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romsmith {

// Erase blocks of one size in a row, from chip offset 0 upwards.
struct EraseBlockRun {
    uint32_t count = 0;
    uint32_t size = 0;
};

struct ChipFacts {
    uint8_t maker_id = 0, device_id = 0;
    std::string maker, name;
    uint32_t size = 0;
    std::vector<EraseBlockRun> layout;
};

struct RunFacts {
    std::optional<ChipFacts> chip;  // none: no chip was identified
    std::optional<std::string> chipset;
    std::optional<std::string> bios_id;    // the Award BIOS ID as the program read it
    std::optional<std::string> dmi_board;  // the DMI board text
};

// A verification of a written range, as its report says it: the parts
// compared and differing, and where a failed one first differs.
struct VerifyDetail {
    uint32_t compared = 0, differing = 0;
    uint32_t bytes_differing = 0;
    std::optional<uint32_t> first_difference;          // chip offset
    std::optional<uint32_t> first_difference_address;  // physical address, where the chip has one
};

}  // namespace romsmith
