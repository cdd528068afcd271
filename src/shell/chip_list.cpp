/*
 * Prints the registry's chips through the paged output, one line each under a heading. A refused
 * line stops the listing at once, in the heading or among the chips.
 */
#include "shell/chip_list.h"

#include "platform/conversions.h"

namespace romsmith::shell {

bool ListChips(ShellOutput& output, const MakerRegistry& registry) {
    for (const char* header : {"", "  List of supported flash chips", "  -----------------------------"})
        if (!output.PagedLine(header)) return false;
    bool going = true;
    registry.ForEachChip([&](uint8_t maker, uint8_t device, const FlashChip& chip) {
        std::string line = "  " + HexByte(maker) + HexByte(device) + " - ";
        line.append(chip.MakerName);
        line += ' ';
        line.append(chip.ChipName);
        // The result is both returned to the registry walk and kept for the caller; an empty
        // registry leaves it true.
        going = output.PagedLine(line);
        return going;
    });
    return going;
}

}  // namespace romsmith::shell
