/*
 * Checks which images are refused as a ROM for the system board, a PCI card or the CT card, and
 * under which check's name. One suite goes through the bytes a system ROM may hold at its reset
 * entry; the other gives whole images to CheckImage and then piece by piece to ImageScan, and the
 * two must agree. Image() makes test data by laying chosen bytes over filler.
 */
#include "shell/image_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace romsmith::shell {
namespace {

// A 64 KB image of plain data with the given bytes at its reset entry (16
// bytes from the end) and at its start.
std::vector<uint8_t> Image(std::vector<uint8_t> reset_entry, std::vector<uint8_t> start = {0x12, 0x34}) {
    std::vector<uint8_t> image(64 * 1024);
    // The filler is neither all 00h nor all FFh, and at the reset entry it begins with 93h (65520
    // * 7 + 3, cut to 8 bits), which is no jump. Cases with an empty reset entry rest on that.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + 3);
    std::copy(start.begin(), start.end(), image.begin());
    // At most 16 bytes fit here; more would be written past the image's end.
    std::copy(reset_entry.begin(), reset_entry.end(), image.end() - 16);
    return image;
}

struct ResetCase {
    const char* name;
    std::vector<uint8_t> entry;
    bool jump;
};

class ResetEntry : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetEntry, IsAJumpAloneOrAfterTheUsualFirstInstructions) {
    const ResetCase& c = GetParam();
    std::vector<uint8_t> entry = c.entry;
    // Zeros fill up the 16 bytes, so that no filler stands behind a case's own bytes.
    entry.resize(16, 0x00);
    EXPECT_EQ(HoldsResetJump(entry), c.jump);
    // The entry is judged again inside an image, where the filler around it keeps the erased and
    // zeros cases from being refused as blank.
    std::optional<ImageRefusal> refusal = CheckImage(Image(entry), ImageTarget::SystemRom);
    EXPECT_EQ(!refusal.has_value(), c.jump);
    if (refusal) {
        EXPECT_EQ(refusal->check, "no reset jump");
    }
}

// EA, E9 and EB are the jumps; 90 (nop), FA (cli) and 0F 09 (wbinvd) may stand before one. 0F 08
// is not skipped, so the EA after it does not count, and 16 nops leave no room for a jump.
INSTANTIATE_TEST_SUITE_P(Cases, ResetEntry,
                         ::testing::Values(ResetCase{"far_jump", {0xEA, 0x5B, 0xE0, 0x00, 0xF0}, true},
                                           ResetCase{"near_jump", {0xE9, 0x00, 0x10}, true},
                                           ResetCase{"short_jump", {0xEB, 0x10}, true},
                                           ResetCase{"after_wbinvd", {0x0F, 0x09, 0xE9, 0x00, 0x10}, true},
                                           ResetCase{"after_cli", {0xFA, 0xEA, 0x00, 0x00, 0x00, 0xF0}, true},
                                           ResetCase{"after_nops_and_cli", {0x90, 0x90, 0xFA, 0xEB, 0x02}, true},
                                           ResetCase{"zeros", {}, false},
                                           ResetCase{"erased", std::vector<uint8_t>(16, 0xFF), false},
                                           ResetCase{"call_not_jump", {0xE8, 0x00, 0x10}, false},
                                           ResetCase{"0F_without_09", {0x0F, 0x08, 0xEA}, false},
                                           ResetCase{"jump_after_data", {0x12, 0xEA}, false},
                                           ResetCase{"only_prefixes", std::vector<uint8_t>(16, 0x90), false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct ImageCase {
    const char* name;
    std::vector<uint8_t> image;
    ImageTarget target;
    const char* refused;  // the check's name, or nullptr when accepted
};

class Images : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Images, RefuseWhatCannotBeTheTargetsRom) {
    const ImageCase& c = GetParam();
    std::optional<ImageRefusal> refusal = CheckImage(c.image, c.target);
    // Read in pieces, as a file is: the same verdict whatever the pieces,
    // also when the reset entry or the signature lies across two of them.
    for (size_t piece : {size_t(1), size_t(7), size_t(16), size_t(17), size_t(32768)}) {
        // A new scan for each piece size. 17 does not divide 64 KB: the last piece is the image's
        // final byte alone, so the reset entry has to be joined from two pieces. Pieces of 1 byte
        // split the signature too.
        ImageScan scan;
        for (size_t at = 0; at < c.image.size(); at += piece) {
            scan.Add(std::span<const uint8_t>(c.image).subspan(at, std::min(piece, c.image.size() - at)));
        }
        std::optional<ImageRefusal> scanned = scan.Result(c.target);
        // Asserted, as refusal is read below whenever scanned holds a value.
        ASSERT_EQ(scanned.has_value(), refusal.has_value()) << "pieces of " << piece;
        if (scanned) {
            EXPECT_EQ(scanned->check, refusal->check) << "pieces of " << piece;
        }
    }
    if (!c.refused) {
        EXPECT_FALSE(refusal.has_value()) << refusal->reason;
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->check, c.refused);
    EXPECT_FALSE(refusal->reason.empty());
}

const std::vector<uint8_t> kFarJump{0xEA, 0x5B, 0xE0, 0x00, 0xF0};

// A blank image is reported as blank even where the target's own check would fail too, so an
// erased card ROM gives "all FFh" and not "no 55h AAh". For the CT card plain filler passes, and a
// single 00h among FFh bytes is enough not to be blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, Images,
    ::testing::Values(
        ImageCase{"bios", Image(kFarJump), ImageTarget::SystemRom, nullptr},
        ImageCase{"erased_bios", std::vector<uint8_t>(256 * 1024, 0xFF), ImageTarget::SystemRom, "all FFh"},
        ImageCase{"zeroed_bios", std::vector<uint8_t>(256 * 1024, 0x00), ImageTarget::SystemRom, "all 00h"},
        ImageCase{"erased_card_rom", std::vector<uint8_t>(32 * 1024, 0xFF), ImageTarget::PciCardRom, "all FFh"},
        ImageCase{"erased_ct_chip", std::vector<uint8_t>(32 * 1024, 0xFF), ImageTarget::CtFlasher, "all FFh"},
        ImageCase{"card_rom", Image({}, {0x55, 0xAA, 0x40}), ImageTarget::PciCardRom, nullptr},
        ImageCase{"card_rom_reversed_signature", Image(kFarJump, {0xAA, 0x55}), ImageTarget::PciCardRom, "no 55h AAh"},
        ImageCase{"card_rom_on_the_system_rom", Image({}, {0x55, 0xAA}), ImageTarget::SystemRom, "no reset jump"},
        ImageCase{"any_data_on_the_ct_card", Image({}), ImageTarget::CtFlasher, nullptr},
        ImageCase{"one_byte_not_erased",
                  [] {
                      std::vector<uint8_t> image(64 * 1024, 0xFF);
                      image[100] = 0x00;
                      return image;
                  }(),
                  ImageTarget::CtFlasher, nullptr}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::shell
