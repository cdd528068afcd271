#include "host/native/iomem.h"

#include <gtest/gtest.h>

#include "host/native/allow_list.h"
#include "native_fakes.h"

namespace romsmith::host {
namespace {

using testing::kQemuPcIomem;

IomemMap Map(std::string_view text) {
    IomemResult parsed = ParseIomem(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.map;
}

TEST(NativeIomem, parses_entries_with_their_nesting) {
    const IomemMap map = Map(kQemuPcIomem);
    ASSERT_EQ(map.Entries().size(), 20u);
    EXPECT_EQ(map.Entries()[1], (IomemEntry{{0x1000, 0x9fc00}, "System RAM", 0}));
    EXPECT_EQ(map.Entries()[8], (IomemEntry{{0xf0000, 0x100000}, "System ROM", 1}));
    EXPECT_EQ(map.Entries()[10], (IomemEntry{{0x0b000000, 0x0bc03000}, "Kernel code", 1}));
    // Above 4 GB: the end stays exact in 64 bits.
    EXPECT_EQ(map.Entries().back().range, (PhysRange{0x100000000ull, 0x180000000ull}));
    EXPECT_TRUE(map.HasAddresses());
}

TEST(NativeIomem, malformed_lines_are_an_error) {
    for (std::string_view text : {"00000000-00000fff Reserved\n", "0000zz00-00000fff : Reserved\n",
                                  "00001000-00000fff : Backwards\n", "00000000 : Reserved\n"}) {
        const IomemResult parsed = ParseIomem(text);
        EXPECT_FALSE(parsed.ok()) << text;
        EXPECT_NE(parsed.error.find("line 1"), std::string::npos) << parsed.error;
    }
}

TEST(NativeIomem, zeros_shown_to_an_unprivileged_reader_are_no_map) {
    const IomemMap hidden = Map("00000000-00000000 : Reserved\n00000000-00000000 : System RAM\n");
    EXPECT_FALSE(hidden.HasAddresses());
    EXPECT_FALSE(IomemMap().HasAddresses());
}

TEST(NativeIomem, system_ram_overlap) {
    const IomemMap map = Map(kQemuPcIomem);
    EXPECT_FALSE(map.TouchesSystemRam({0xF0000, 0x100000}));    // the BIOS segment
    EXPECT_TRUE(map.TouchesSystemRam({0xF0000, 0x100001}));     // one byte into RAM above 1 MB
    EXPECT_TRUE(map.TouchesSystemRam({0x9F000, 0xA0000}));      // shares RAM below 640 KB
    EXPECT_FALSE(map.TouchesSystemRam({0xFFC00000, 0x100000000ull}));
    EXPECT_TRUE(map.TouchesSystemRam({0x1FFDF000, 0x1FFE0000}));  // RAM's last page
}

TEST(NativeIomem, page_rounding_widens_to_whole_pages_without_wrapping_at_4_gb) {
    EXPECT_EQ(PageRounded({0xF0000, 0x100000}), (PhysRange{0xF0000, 0x100000}));
    EXPECT_EQ(PageRounded({0xC0001, 0xC0002}), (PhysRange{0xC0000, 0xC1000}));
    EXPECT_EQ(PageRounded({0xFFFFF001, 0x100000000ull}), (PhysRange{0xFFFFF000, 0x100000000ull}));
    EXPECT_EQ(PageRounded({0xFFFFFF00, 0xFFFFFFFF}), (PhysRange{0xFFFFF000, 0x100000000ull}));
}

TEST(NativeIomem, windows_are_checked_after_page_rounding) {
    const IomemMap map = Map(kQemuPcIomem);
    auto check = [&](PhysRange range) { return CheckWindow({"window", range, WindowAccess::ReadOnly, false}, map); };
    EXPECT_EQ(check({0xF0000, 0x100000}), "");
    // The window itself ends before RAM, its last page does not.
    EXPECT_NE(check({0xF0000, 0x100001}).find("System RAM"), std::string::npos);
    EXPECT_NE(check({0x9FE00, 0x9FF00}).find("System RAM"), std::string::npos);
    // A window ending at 4 GB is fine; one a page further is not.
    EXPECT_EQ(check({0xFFFFF800, 0x100000000ull}), "");
    EXPECT_NE(check({0xFFFFF800, 0x100000800ull}).find("4 GB"), std::string::npos);
    EXPECT_NE(check({0xF0000, 0xF0000}), "");
}

TEST(NativeIomem, fixed_windows_fit_a_qemu_guest) {
    const IomemMap map = Map(kQemuPcIomem);
    for (const MemoryWindow& window : FixedMemoryWindows(CtFlasherTarget::No)) {
        EXPECT_EQ(CheckWindow(window, map), "") << window.name;
    }
}

TEST(NativeIomem, expansion_rom_place) {
    const IomemMap qemu = Map(kQemuPcIomem);
    EXPECT_TRUE(qemu.IsFree({0x80000000, 0x80020000}));
    EXPECT_FALSE(qemu.IsFree({0xFD000000, 0xFD020000}));  // a device's BAR
    EXPECT_FALSE(qemu.IsFree({0x1FFF0000, 0x20010000}));  // reaches back into Reserved

    // A machine with 3 GB of RAM: 80000000h is RAM; the first aligned gap
    // of the PCI window that no device uses is chosen instead.
    const IomemMap big = Map(
        "00100000-bfffffff : System RAM\n"
        "c0000000-febfffff : PCI Bus 0000:00\n"
        "  c0000000-c001ffff : 0000:00:02.0\n"
        "  c0020000-c0020fff : 0000:00:03.0\n"
        "fec00000-fec003ff : IOAPIC 0\n");
    EXPECT_FALSE(big.IsFree({0x80000000, 0x80020000}));
    EXPECT_EQ(big.FindFreeInPciWindow(0x20000, {0, 0x100000}), (PhysRange{0xC0040000, 0xC0060000}));
    EXPECT_EQ(big.FindFreeInPciWindow(0x800, {0, 0x100000}), (PhysRange{0xC0021000, 0xC0021800}));

    // Process memory of the backend is never given out.
    const IomemMap low = Map("00000000-0009ffff : System RAM\n00100000-3fffffff : PCI Bus 0000:00\n");
    EXPECT_EQ(low.FindFreeInPciWindow(0x10000, {0, 0x4110000}), (PhysRange{0x4110000, 0x4120000}));

    // Nothing free: no place.
    const IomemMap full = Map("00100000-bfffffff : System RAM\nc0000000-c001ffff : PCI Bus 0000:00\n"
                              "  c0000000-c001ffff : 0000:00:02.0\n");
    EXPECT_EQ(full.FindFreeInPciWindow(0x10000, {0, 0x100000}), std::nullopt);
    // A PCI window above 4 GB cannot take a 32-bit ROM address.
    const IomemMap high = Map("00100000-ffffffff : System RAM\n100000000-17fffffff : PCI Bus 0000:00\n");
    EXPECT_EQ(high.FindFreeInPciWindow(0x10000, {0, 0x100000}), std::nullopt);
}

}  // namespace
}  // namespace romsmith::host
