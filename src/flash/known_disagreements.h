#pragma once
// The chips whose row in the program's tables is known to disagree with the
// independent record of the real part (docs/emulated-chips.md has each one
// with what it does to a real chip). The chip list (--chips) marks them; a
// write to a part the disagreement leaves half-written is refused unless the
// user takes the risk (--known-risk).
#include <cstdint>
#include <span>
#include <string_view>

namespace romsmith {

struct KnownDisagreement {
    uint16_t chip_id;  // maker code << 8 | device code
    std::string_view disagreement;
    // A write can end with the chip neither old nor new: the verify fails
    // over an older BIOS, and the backup flash fails the same way.
    bool leaves_half_written;
};

std::span<const KnownDisagreement> KnownDisagreements();
const KnownDisagreement* FindKnownDisagreement(uint16_t chip_id);

}  // namespace romsmith
