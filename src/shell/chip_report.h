#pragma once
// The chip on the status panel and in the log, the image buffers sized for
// it, and the memory diagnostics line.
#include <functional>

#include "flash/flash_engine.h"
#include "platform/extended_memory.h"
#include "shell/flash_target.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

// The text of status row 6 after its label: the organisation and the size,
// or the hint that no chip answered.
std::string OrganisationText(const FlashEngine& engine, const MessageCatalogue& catalogue);
// How the chip is erased and written ("sectored: 64x4k", "2048 sectors of
// 256 bytes"), and its size ("256K", "1M").
std::string LayoutText(const FlashChip& chip, const MessageCatalogue& catalogue);
std::string SizeText(uint16_t size_kb);

class ChipReport {
public:
    ChipReport(ShellContext& shell, ExtendedMemory& memory, FlashEngine& engine)
        : shell_(shell), memory_(memory), engine_(engine) {}

    // Chip size and buffers (fatal when they cannot be had), status rows 5
    // and 6, the log lines. card_rom_size: the selected PCI card's ROM size,
    // 0 when the target is not a card.
    void ReportChip(FlashTarget& target, uint32_t card_rom_size = 0);
    void ShowMemoryLine();

private:
    void SizeTarget(FlashTarget& target, uint32_t card_rom_size, bool identified);
    void ShowChipName(bool identified);

    ShellContext& shell_;
    ExtendedMemory& memory_;
    FlashEngine& engine_;
};

}  // namespace romsmith::shell
