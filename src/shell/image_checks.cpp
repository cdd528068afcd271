#include "shell/image_checks.h"

#include <algorithm>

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
    if (AllBytesAre(image, 0xFF))
        return ImageRefusal{"all FFh", "every byte of the image is FFh, as an erased chip reads"};
    if (AllBytesAre(image, 0x00)) return ImageRefusal{"all 00h", "every byte of the image is 00h"};
    switch (target) {
        case ImageTarget::SystemRom:
            if (image.size() < kResetEntryBytes || !HoldsResetJump(image.last(kResetEntryBytes)))
                return ImageRefusal{"no reset jump",
                                    "the image's last 16 bytes, where the processor starts, hold no x86 jump"};
            break;
        case ImageTarget::PciCardRom:
            if (image.size() < 2 || image[0] != kRomSignature[0] || image[1] != kRomSignature[1])
                return ImageRefusal{"no 55h AAh", "the image does not begin with the expansion-ROM signature 55h AAh"};
            break;
        case ImageTarget::CtFlasher: break;
    }
    return std::nullopt;
}

}  // namespace romsmith::shell
