#include "flash/known_disagreements.h"

namespace romsmith {
namespace {

constexpr std::string_view kByteModeUnlock =
    "the part takes its unlock cycles at AAAh/555h in byte mode, the program sends 5555h/2AAAh: it is not detected";
constexpr std::string_view kByteModeUnlockAnd50h =
    "byte-mode unlock at AAAh/555h, and its sectors erase by 80h/50h, not 30h: not detected, and forced the erases "
    "do nothing";
constexpr std::string_view kAt49LhBlocks =
    "its blocks erase by 20h/D0h on 64 KB blocks, the program sends 21h/D0h on its boot-block layout: the erase "
    "fails";

constexpr KnownDisagreement kDisagreements[] = {
    {0x0423, kByteModeUnlock, false},
    {0x0449, kByteModeUnlockAnd50h, false},
    {0x04AB, kByteModeUnlock, false},
    {0x04C4, kByteModeUnlockAnd50h, false},
    {0x1FE9, kAt49LhBlocks, false},
    {0x1FED, kAt49LhBlocks, false},
    {0x1FEE, kAt49LhBlocks, false},
    {0x20D5, kByteModeUnlock, false},
    {0x20D6, kByteModeUnlock, false},
    {0xBF04,
     "the program erases 256-byte sectors, the record has 128-byte ones: over an older BIOS the upper half of each "
     "sector is not erased and the verify fails",
     true},
    {0xBF59, "an 82802AB-style part (20h/D0h erase, 40h program); the program speaks JEDEC to it: every program fails",
     false},
};

}  // namespace

std::span<const KnownDisagreement> KnownDisagreements() { return kDisagreements; }

const KnownDisagreement* FindKnownDisagreement(uint16_t chip_id) {
    for (const KnownDisagreement& known : kDisagreements) {
        if (known.chip_id == chip_id) return &known;
    }
    return nullptr;
}

}  // namespace romsmith
