/*
 * Runs one parameterised test over a table of chip bases and holds CheckChipBase to the verdict
 * each row gives. A row passes a base, a chip size, the start of the flash window and the size of
 * the range the chipset decodes; the result must be ok or carry a message with the row's text in
 * it. The rows begin with the default window at FF000000, go on to the narrower one of a real
 * machine, then add the chipset's range.
 */
#include <gtest/gtest.h>

#include "shell/safety_net.h"

namespace romsmith::shell {
namespace {

// Sizes are in bytes. A chip_size of 0 stands for a chip not known yet; its base is still held to
// the window and to the room commands need.
struct BaseCase {
    const char* name;
    uint32_t base;
    uint32_t chip_size;
    const char* refusal;  // a part of the text, or nullptr when the base is flash
    uint32_t window_start = kFlashWindowStart;
    // The size counts down from 4 GB, so 512 KB makes FFF80000 the lowest base accepted. 0 adds no
    // limit to the window's.
    uint32_t decoded = 0;  // what the chipset decodes, below 4 GB
};

class ChipBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(ChipBase, IsFlashOnlyInsideTheWindowBelow4GbWithRoomForTheChip) {
    const BaseCase& c = GetParam();
    const Result<void> base = CheckChipBase(c.base, c.chip_size, c.window_start, c.decoded);
    if (!c.refusal) {
        EXPECT_TRUE(base.ok()) << base.message();
    } else {
        ASSERT_FALSE(base.ok());
        EXPECT_NE(base.message().find(c.refusal), std::string::npos) << base.message();
    }
}

// Room is what lies between the base and 4 GB: FFFC0000 leaves 256 KB, just enough for a 256 KB
// chip, while FFFE0000 leaves 128 KB and is refused. The row names become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChipBase,
    ::testing::Values(
        BaseCase{"top_of_a_256k_chip", 0xFFFC0000u, 256 * 1024, nullptr},
        BaseCase{"before_the_chip_is_known", 0xFFFC0000u, 0, nullptr},
        BaseCase{"window_start_4mb_chip", 0xFFC00000u, 4096 * 1024, nullptr},
        BaseCase{"window_start_16mb_chip", 0xFF000000u, 16384 * 1024, nullptr},
        BaseCase{"conventional_memory", 0x00010000u, 0, "Chip base 00010000 is not flash"},
        BaseCase{"extended_memory", 0x00100000u, 0, "Chip base 00100000 is not flash"},
        BaseCase{"bios_segment", 0x000F0000u, 0, "is not flash"},
        BaseCase{"just_below_the_window", 0xFEFFFFFFu, 0, "FF000000-FFFFFFFF"},
        BaseCase{"commands_would_wrap", 0xFFFFF000u, 0, "leaves no room below 4 GB for the chip"},
        BaseCase{"chip_would_wrap", 0xFFFE0000u, 256 * 1024, "leaves no room below 4 GB for a 256 KB chip"},
        // A real machine: the 4 MB below 4 GB, never a firmware hub's lock
        // registers below them.
        BaseCase{"real_top_of_a_256k_chip", 0xFFFC0000u, 256 * 1024, nullptr, kRealFlashWindowStart},
        BaseCase{"real_window_start", 0xFFC00000u, 4096 * 1024, nullptr, kRealFlashWindowStart},
        BaseCase{"real_fwh_lock_registers", 0xFF800000u, 0,
                 "Chip base FF800000 is not flash: it lies outside the flash window FFC00000-FFFFFFFF",
                 kRealFlashWindowStart},
        BaseCase{"real_lower_lock_registers", 0xFFB00000u, 0, "FFC00000-FFFFFFFF", kRealFlashWindowStart},
        BaseCase{"real_16mb_base", 0xFF000000u, 0, "is not flash", kRealFlashWindowStart},
        // And inside the range the chipset decodes: a PIIX3's 512 KB, a
        // PIIX4's 1 MB; an ICH's 4 MB is the window itself.
        BaseCase{"piix3_chip_at_the_top", 0xFFFC0000u, 256 * 1024, nullptr, kRealFlashWindowStart, 512 * 1024},
        BaseCase{"piix3_whole_range", 0xFFF80000u, 512 * 1024, nullptr, kRealFlashWindowStart, 512 * 1024},
        BaseCase{"piix3_below_its_range", 0xFFC00000u, 0,
                 "Chip base FFC00000 is not flash: it lies outside the flash range the chipset decodes, "
                 "FFF80000-FFFFFFFF",
                 kRealFlashWindowStart, 512 * 1024},
        BaseCase{"piix4_below_its_range", 0xFFE00000u, 0, "FFF00000-FFFFFFFF", kRealFlashWindowStart, 1024 * 1024},
        BaseCase{"ich_window_start", 0xFFC00000u, 0, nullptr, kRealFlashWindowStart, 4096 * 1024},
        BaseCase{"ich_lock_registers", 0xFF800000u, 0, "outside the flash window FFC00000-FFFFFFFF",
                 kRealFlashWindowStart, 4096 * 1024}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::shell
