/*
 * Judges whether an image can be a ROM of its target from three facts: whether all its bytes are
 * alike, its first 2 bytes and its last 16. ImageScan::Add collects them piece by piece, in file
 * order, and Result weighs them; CheckImage does both for an image held whole.
 */
#include "shell/image_checks.h"

#include <algorithm>
#include <cstring>

namespace romsmith::shell {
namespace {

constexpr size_t kResetEntryBytes = 16;
constexpr uint8_t kFarJump = 0xEA, kNearJump = 0xE9, kShortJump = 0xEB;
constexpr uint8_t kTwoByteOpcode = 0x0F, kWbinvd = 0x09, kCli = 0xFA, kNop = 0x90;
constexpr uint8_t kRomSignature[] = {0x55, 0xAA};

bool AllBytesAre(std::span<const uint8_t> image, uint8_t value) {
    return std::all_of(image.begin(), image.end(), [value](uint8_t b) { return b == value; });
}

}  // namespace

// Steps over harmless leading instructions until a jump or something else turns up: 0Fh 09h FAh
// EAh is accepted at index 3. Running out of bytes counts as no jump.
bool HoldsResetJump(std::span<const uint8_t> reset_entry) {
    size_t at = 0;
    while (at < reset_entry.size()) {
        uint8_t op = reset_entry[at];
        if (op == kFarJump || op == kNearJump || op == kShortJump) return true;
        if (op == kCli || op == kNop) {
            ++at;
        } else if (op == kTwoByteOpcode && at + 1 < reset_entry.size() && reset_entry[at + 1] == kWbinvd) {
            at += 2;
        } else {
            return false;
        }
    }
    return false;
}

std::optional<ImageRefusal> CheckImage(std::span<const uint8_t> image, ImageTarget target) {
    ImageScan scan;
    scan.Add(image);
    return scan.Result(target);
}

void ImageScan::Add(std::span<const uint8_t> piece) {
    if (piece.empty()) return;
    all_ff_ = all_ff_ && AllBytesAre(piece, 0xFF);
    all_00_ = all_00_ && AllBytesAre(piece, 0x00);
    // Indexing by the total size lets the first two bytes arrive in different pieces.
    for (size_t i = 0; i < piece.size() && size_ + i < sizeof first_; ++i) first_[size_ + i] = piece[i];
    // A 4-byte piece moves the newest 12 bytes down and fills the last 4 places; a piece of 16
    // bytes or more replaces the whole tail.
    const size_t taken = std::min(piece.size(), kEnds);
    std::memmove(last_, last_ + taken, kEnds - taken);
    std::memcpy(last_ + kEnds - taken, piece.data() + piece.size() - taken, taken);
    size_ += piece.size();
}

std::optional<ImageRefusal> ImageScan::Result(ImageTarget target) const {
    // Both flags start true, so an empty image is refused here.
    if (all_ff_) return ImageRefusal{"all FFh", "every byte of the image is FFh, as an erased chip reads"};
    if (all_00_) return ImageRefusal{"all 00h", "every byte of the image is 00h"};
    switch (target) {
        case ImageTarget::SystemRom:
            if (size_ < kResetEntryBytes || !HoldsResetJump(std::span<const uint8_t>(last_, kEnds)))
                return ImageRefusal{"no reset jump",
                                    "the image's last 16 bytes, where the processor starts, hold no x86 jump"};
            break;
        case ImageTarget::PciCardRom:
            if (size_ < 2 || first_[0] != kRomSignature[0] || first_[1] != kRomSignature[1])
                return ImageRefusal{"no 55h AAh", "the image does not begin with the expansion-ROM signature 55h AAh"};
            break;
        case ImageTarget::CtFlasher: break;
    }
    return std::nullopt;
}

}  // namespace romsmith::shell
