#include "host/native/iomem.h"

#include <gtest/gtest.h>

#include "host/native/allow_list.h"
#include "support/native_fakes.h"

namespace romsmith::host {
namespace {

using testing::kQemuPcIomem;

IomemMap Map(std::string_view text) {
    Result<IomemMap> parsed = ParseIomem(text);
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    return parsed.ok() ? *parsed : IomemMap();
}

TEST(NativeIomem, ParsesEntriesWithTheirNesting) {
    const IomemMap map = Map(kQemuPcIomem);
    ASSERT_EQ(map.Entries().size(), 20u);
    EXPECT_EQ(map.Entries()[1], (IomemEntry{{0x1000, 0x9fc00}, "System RAM", 0}));
    EXPECT_EQ(map.Entries()[8], (IomemEntry{{0xf0000, 0x100000}, "System ROM", 1}));
    EXPECT_EQ(map.Entries()[10], (IomemEntry{{0x0b000000, 0x0bc03000}, "Kernel code", 1}));
    // Above 4 GB: the end stays exact in 64 bits.
    EXPECT_EQ(map.Entries().back().range, (PhysRange{0x100000000ull, 0x180000000ull}));
    EXPECT_TRUE(map.HasAddresses());
}

TEST(NativeIomem, MalformedLinesAreAnError) {
    for (std::string_view text : {"00000000-00000fff Reserved\n", "0000zz00-00000fff : Reserved\n",
                                  "00001000-00000fff : Backwards\n", "00000000 : Reserved\n"}) {
        const Result<IomemMap> parsed = ParseIomem(text);
        EXPECT_FALSE(parsed.ok()) << text;
        if (!parsed.ok()) {
            EXPECT_NE(parsed.message().find("line 1"), std::string::npos) << parsed.message();
        }
    }
}

TEST(NativeIomem, ZerosShownToAnUnprivilegedReaderAreNoMap) {
    const IomemMap hidden = Map("00000000-00000000 : Reserved\n00000000-00000000 : System RAM\n");
    EXPECT_FALSE(hidden.HasAddresses());
    EXPECT_FALSE(IomemMap().HasAddresses());
}

TEST(NativeIomem, SystemRamOverlap) {
    const IomemMap map = Map(kQemuPcIomem);
    EXPECT_FALSE(map.TouchesSystemRam({0xF0000, 0x100000}));  // the BIOS segment
    EXPECT_TRUE(map.TouchesSystemRam({0xF0000, 0x100001}));   // one byte into RAM above 1 MB
    EXPECT_TRUE(map.TouchesSystemRam({0x9F000, 0xA0000}));    // shares RAM below 640 KB
    EXPECT_FALSE(map.TouchesSystemRam({0xFFC00000, 0x100000000ull}));
    EXPECT_TRUE(map.TouchesSystemRam({0x1FFDF000, 0x1FFE0000}));  // RAM's last page
}

TEST(NativeIomem, PageRoundingWidensToWholePagesWithoutWrappingAt4Gb) {
    EXPECT_EQ(PageRounded({0xF0000, 0x100000}), (PhysRange{0xF0000, 0x100000}));
    EXPECT_EQ(PageRounded({0xC0001, 0xC0002}), (PhysRange{0xC0000, 0xC1000}));
    EXPECT_EQ(PageRounded({0xFFFFF001, 0x100000000ull}), (PhysRange{0xFFFFF000, 0x100000000ull}));
    EXPECT_EQ(PageRounded({0xFFFFFF00, 0xFFFFFFFF}), (PhysRange{0xFFFFF000, 0x100000000ull}));
}

TEST(NativeIomem, WindowsAreCheckedAfterPageRounding) {
    const IomemMap map = Map(kQemuPcIomem);
    // The refusal, empty when the window may be mapped.
    auto check = [&](PhysRange range) {
        return CheckWindow({"window", range, WindowAccess::ReadOnly, false}, map).message();
    };
    EXPECT_EQ(check({0xF0000, 0x100000}), "");
    // The window itself ends before RAM, its last page does not.
    EXPECT_NE(check({0xF0000, 0x100001}).find("System RAM"), std::string::npos);
    EXPECT_NE(check({0x9FE00, 0x9FF00}).find("System RAM"), std::string::npos);
    // A window ending at 4 GB is fine; one a page further is not.
    EXPECT_EQ(check({0xFFFFF800, 0x100000000ull}), "");
    EXPECT_NE(check({0xFFFFF800, 0x100000800ull}).find("4 GB"), std::string::npos);
    EXPECT_EQ(check({0xF0000, 0xF0000}), "window: empty window");
}

// What a server with persistent memory and an ACPI-heavy firmware showed.
constexpr std::string_view kServerIomem =
    "00000000-00000fff : Reserved\n"
    "00001000-0009ffff : System RAM\n"
    "000e0000-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00100000-5fffffff : System RAM\n"
    "60000000-6fffffff : Persistent Memory (legacy)\n"
    "70000000-70ffffff : Soft Reserved\n"
    "71000000-7100ffff : ACPI Tables\n"
    "71010000-7101ffff : ACPI Non-volatile Storage\n"
    "80000000-fdffffff : PCI Bus 0000:00\n"
    "  fd000000-fdffffff : 0000:00:02.0\n"
    "fed00000-fed003ff : HPET 0\n"
    "ff000000-ffffffff : Reserved\n"
    "  ff000000-ffffffff : pnp 00:01\n";

TEST(NativeIomem, MemoryTheKernelOrFirmwareReliesOnIsNeverMapped) {
    const IomemMap map = Map(kServerIomem);
    struct Case {
        PhysRange range;
        std::string_view refusal;  // empty: may be mapped
    };
    const Case cases[] = {
        {{0xF0000, 0x100000}, ""},
        {{0xFFC00000, 0x100000000ull}, ""},  // Reserved, as the flash usually is
        {{0x5FFFF000, 0x60001000}, "System RAM"},
        {{0x60000000, 0x60001000}, "Persistent Memory (legacy)"},
        {{0x70800000, 0x70801000}, "Soft Reserved"},
        {{0x71000000, 0x71001000}, "ACPI Tables"},
        {{0x7101F000, 0x71020000}, "ACPI Non-volatile Storage"},
        {{0x71020000, 0x71021000}, ""},  // the gap after them
        // The IOAPIC, HPET and local APIC answer there, listed or not.
        {{0xFEC00000, 0xFEC01000}, "FEC00000-FEFFFFFF"},
        {{0xFEE00000, 0xFEE01000}, "FEC00000-FEFFFFFF"},
        {{0xFEBFF000, 0xFEC00000}, ""},
        {{0xFEFFF000, 0xFF000000}, "FEC00000-FEFFFFFF"},
    };
    for (const Case& c : cases) {
        const Result<void> refusal = map.MapRefusal(c.range);
        if (c.refusal.empty()) {
            EXPECT_TRUE(refusal.ok()) << std::hex << c.range.begin << ": " << refusal.message();
        } else {
            EXPECT_NE(refusal.message().find(c.refusal), std::string::npos)
                << std::hex << c.range.begin << ": " << refusal.message();
        }
    }
    // A window is refused for the same reasons.
    EXPECT_NE(CheckWindow({"lock registers", {0xFEC00000, 0xFF000000}, WindowAccess::ReadWrite, false}, map)
                  .message()
                  .find("lock registers: overlaps FEC00000"),
              std::string::npos);
}

TEST(NativeIomem, ACardPlaceIsFreeOnlyInsideATopLevelPciWindow) {
    const IomemMap map = Map(kServerIomem);
    EXPECT_TRUE(map.IsFree({0x80000000, 0x80020000}));
    EXPECT_FALSE(map.IsFree({0x72000000, 0x72020000}));  // listed by nobody, but no PCI window either
    EXPECT_FALSE(map.IsFree({0xFDFF0000, 0xFE010000}));  // into a device's range
    EXPECT_FALSE(map.IsFree({0xFE000000, 0xFE020000}));  // past the window's end
    // A place inside a nested window only is not taken.
    const IomemMap nested = Map("40000000-7fffffff : Reserved\n  50000000-5fffffff : PCI Bus 0000:01\n");
    EXPECT_FALSE(nested.IsFree({0x50000000, 0x50020000}));
    // A window that spans the interrupt controllers does not give them out.
    const IomemMap wide = Map("00100000-fe7fffff : System RAM\nfe800000-feffffff : PCI Bus 0000:00\n");
    EXPECT_FALSE(wide.IsFree({0xFEC00000, 0xFEC20000}));
    EXPECT_EQ(wide.FindFreeInPciWindow(0x800000, {0, 0x100000}), std::nullopt);
    EXPECT_EQ(wide.FindFreeInPciWindow(0x100000, {0, 0x100000}), (PhysRange{0xFE800000, 0xFE900000}));
}

TEST(NativeIomem, TheClaimantOfAnIoPort) {
    const IomemMap ioports = Map(
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  0000-001f : dma1\n"
        "  03c0-03df : vga+\n"
        "  03f2-03f2 : floppy\n"
        "  03f4-03f5 : floppy\n"
        "0cf8-0cff : PCI conf1\n"
        "0d00-ffff : PCI Bus 0000:00\n"
        "  c000-c03f : 0000:00:03.0\n"
        "    c000-c03f : e1000\n");
    struct Case {
        uint64_t port;
        std::string_view claimant;
    };
    const Case cases[] = {
        {0x300, ""},          {0x3F4, "floppy"},        {0x3F3, ""},  {0x3D4, "vga+"},
        {0xCF9, "PCI conf1"}, {0xC010, "0000:00:03.0"}, {0xD000, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ioports.Claimant({c.port, c.port + 1}), c.claimant) << std::hex << c.port;
}

// Who holds a range, for the checks that let a board step's outputs or a
// lock-register window be used only where no device or driver is there.
TEST(NativeIomem, DeviceAndDriverClaimants) {
    const IomemMap ioports = Map(
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  0400-047f : pnp 00:07\n"
        "    0400-0403 : ACPI PM1a_EVT_BLK\n"
        "  0480-04bf : 0000:00:1f.0\n"
        "    0480-04bf : gpio_ich\n"
        "  0500-053f : 0000:00:1f.0\n"
        "  0600-067f : pnp 00:07\n"
        "  0700-070f : reserved\n"
        "0d00-ffff : PCI Bus 0000:00\n"
        "  e000-e01f : 0000:00:1d.0\n");
    struct Case {
        uint64_t port;
        std::string_view device, driver;
    };
    const Case cases[] = {
        {0x0400, "ACPI PM1a_EVT_BLK", "ACPI PM1a_EVT_BLK"},
        {0x0410, "", ""},  // the board's reservation alone
        {0x048E, "0000:00:1f.0", "gpio_ich"},
        {0x050E, "0000:00:1f.0", ""},  // the bridge's own block, no driver
        {0x0650, "", ""},
        {0x0708, "", ""},
        {0xE010, "0000:00:1d.0", ""},
        {0x0900, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ioports.DeviceClaimant({c.port, c.port + 1}), c.device) << std::hex << c.port;
        EXPECT_EQ(ioports.DriverClaimant({c.port, c.port + 1}), c.driver) << std::hex << c.port;
    }
}

// The lock-register windows are the firmware hub's only where the memory
// map has no device there.
TEST(NativeIomem, LockRegisterWindowsAreRefusedWhereADeviceIs) {
    const std::vector<MemoryWindow> windows = FixedMemoryWindows(CtFlasherTarget::No);
    const MemoryWindow& locks = windows[3];
    ASSERT_EQ(locks.name, "lock registers");
    EXPECT_TRUE(CheckWindow(locks, Map("ff000000-ffffffff : Reserved\n")).ok());
    EXPECT_TRUE(CheckWindow(locks, Map("f0000000-ffffffff : PCI Bus 0000:00\n  ff800000-ffbfffff : pnp 00:0a\n")).ok());
    const Result<void> bar = CheckWindow(locks, Map("f0000000-feffffff : PCI Bus 0000:00\nff000000-ffffffff : PCI Bus "
                                                    "0000:00\n  ffa00000-ffa0ffff : 0000:00:02.0\n"));
    ASSERT_FALSE(bar.ok());
    EXPECT_EQ(bar.message(), "lock registers: 0000:00:02.0 has a range there in /proc/iomem");
    // The flash window itself is not asked about claimants.
    EXPECT_TRUE(CheckWindow(windows[2], Map("fff00000-ffffffff : 0000:00:1f.0\n")).ok());
}

TEST(NativeIomem, FixedWindowsFitAQemuGuest) {
    const IomemMap map = Map(kQemuPcIomem);
    for (const MemoryWindow& window : FixedMemoryWindows(CtFlasherTarget::No)) {
        const Result<void> mappable = CheckWindow(window, map);
        EXPECT_TRUE(mappable.ok()) << window.name << ": " << mappable.message();
    }
}

TEST(NativeIomem, ExpansionRomPlace) {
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
    const IomemMap full = Map(
        "00100000-bfffffff : System RAM\nc0000000-c001ffff : PCI Bus 0000:00\n"
        "  c0000000-c001ffff : 0000:00:02.0\n");
    EXPECT_EQ(full.FindFreeInPciWindow(0x10000, {0, 0x100000}), std::nullopt);
    // A PCI window above 4 GB cannot take a 32-bit ROM address.
    const IomemMap high = Map("00100000-ffffffff : System RAM\n100000000-17fffffff : PCI Bus 0000:00\n");
    EXPECT_EQ(high.FindFreeInPciWindow(0x10000, {0, 0x100000}), std::nullopt);
}

}  // namespace
}  // namespace romsmith::host
