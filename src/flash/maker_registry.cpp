#include "flash/maker_registry.h"

namespace romsmith {

void MakerRegistry::RegisterMaker(uint8_t maker_code, IdentifyRoutine identify) {
    entries_.push_back(MakerEntry{identify, maker_code});
}

const MakerEntry* MakerRegistry::FindChip(uint8_t maker_code, uint8_t device_code, FlashChip& chip) {
    current_.reset();
    for (size_t index = 0; index < entries_.size(); ++index) {
        const MakerEntry& entry = entries_[index];
        if (entry.MakerId != maker_code) continue;
        chip.Layout = {};
        if (entry.Identify(device_code, chip)) {
            current_ = index;
            return &entry;
        }
    }
    return nullptr;
}

const MakerEntry* MakerRegistry::Current() const { return current_ ? &entries_[*current_] : nullptr; }

void MakerRegistry::ForEachChip(const ChipAction& action) const {
    for (const MakerEntry& entry : entries_) {
        // A uint8_t counter would wrap from 255 to 0 and never end.
        for (unsigned code = 0; code <= 0xFF; ++code) {
            FlashChip scratch;
            if (!entry.Identify(uint8_t(code), scratch)) continue;
            if (!action(entry.MakerId, uint8_t(code), scratch)) return;
        }
    }
}

}  // namespace romsmith
