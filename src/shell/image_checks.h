#pragma once
// Checks on an image file's contents before any of it reaches the chip: an
// image that cannot be a ROM of the target (an erased or zeroed file, a
// system BIOS without a reset entry, a card ROM without its signature) is
// refused unless the user accepts it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace romsmith::shell {

// What the chip holds, which decides what a plausible image looks like.
enum class ImageTarget { SystemRom, PciCardRom, CtFlasher };

struct ImageRefusal {
    std::string check;   // short name, for the status row: "all FFh"
    std::string reason;  // one sentence, for the log
};

// The image as it will end at the chip's last byte. nullopt: plausible.
std::optional<ImageRefusal> CheckImage(std::span<const uint8_t> image, ImageTarget target);

// The same checks on an image that arrives in pieces, in order, so that a
// file read piece by piece needs no copy of its whole self.
class ImageScan {
public:
    void Add(std::span<const uint8_t> piece);
    std::optional<ImageRefusal> Result(ImageTarget target) const;

private:
    static constexpr size_t kEnds = 16;  // the reset entry; the card signature's 2
    size_t size_ = 0;
    bool all_ff_ = true, all_00_ = true;
    uint8_t first_[2] = {};
    uint8_t last_[kEnds] = {};  // the last min(size, 16) bytes, the latest at the end
};

// True when the 16 bytes at the reset entry begin with an x86 jump (EAh far
// jump, E9h or EBh near jump), alone or after WBINVD (0Fh 09h), CLI (FAh)
// or NOP (90h).
bool HoldsResetJump(std::span<const uint8_t> reset_entry);

}  // namespace romsmith::shell
