#pragma once
// The ordered list of chip makers through which detection, the forced chip
// and the chip list reach the makers' identify routines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "flash/flash_chip.h"

namespace romsmith {

// A maker's identify routine: true when the device code names one of the
// maker's chips, after filling the record. It reads nothing but its arguments
// and may leave fields written even when it rejects the code.
using IdentifyRoutine = bool (*)(uint8_t device_code, FlashChip& chip);

struct MakerEntry {
    IdentifyRoutine Identify = nullptr;
    uint8_t MakerId = 0;  // JEDEC maker code for which Identify is consulted
};

class MakerRegistry {
public:
    // Appends an entry; the registration order is the order of every walk.
    void RegisterMaker(uint8_t maker_code, IdentifyRoutine identify);

    // Asks every entry of the maker code in order, clearing the layout before
    // each call so a rejecting maker leaves no blocks behind; the first entry
    // that accepts becomes Current. With none, Current is none as well.
    const MakerEntry* FindChip(uint8_t maker_code, uint8_t device_code, FlashChip& chip);

    // The entry that accepted the known chip, or nullptr when none is known.
    const MakerEntry* Current() const;
    // No chip is known any more (a detection that found nothing).
    void ClearCurrent() { current_.reset(); }

    // Called with each accepted (maker code, device code, chip); returning
    // false ends the walk.
    using ChipAction = std::function<bool(uint8_t maker_code, uint8_t device_code, const FlashChip& chip)>;

    // Every entry in order, every device code from 0 to 255, each asked on a
    // freshly cleared scratch record so fields of a rejection never leak.
    void ForEachChip(const ChipAction& action) const;

    std::span<const MakerEntry> Entries() const { return entries_; }

private:
    std::vector<MakerEntry> entries_;
    std::optional<size_t> current_;
};

}  // namespace romsmith
