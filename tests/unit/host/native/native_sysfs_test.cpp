// The kernel's views of the PCI bus as the native backend reads them, on
// recorded sysfs trees in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/native/kernel_drivers.h"
#include "host/native/linux_hardware.h"
#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

using testing::TemporaryFolder;

// A function's 256-byte configuration file, as sysfs shows it to root.
std::string ConfigFile(std::initializer_list<std::pair<uint8_t, uint32_t>> doublewords) {
    // The file starts as 256 zero bytes, so a register the caller does not list reads as 0; the
    // read at FCh relies on that.
    std::string bytes(256, '\0');
    for (auto [reg, value] : doublewords) {
        // Configuration space is little-endian: 0x70008086 at 00h is stored as 86 80 00 70, which
        // is why a two-byte read at 02h must give 7000h.
        for (size_t i = 0; i < 4; ++i) bytes[reg + i] = char(value >> (8 * i));
    }
    return bytes;
}

TEST(NativeSysfs, ConfigurationSpaceIsReadAndWrittenAtTheRegistersOffset) {
    TemporaryFolder sys;
    std::filesystem::create_directories(sys.path() / "0000:00:07.0");
    sys.WriteFile("0000:00:07.0/config", ConfigFile({{0x00, 0x70008086}, {0x4C, 0x0003004D}}));
    SysfsConfigSpace config(sys.path().string());
    const DevFn isa = DevFn::Of(7, 0);

    struct Case {
        uint8_t offset;
        unsigned width;
        uint32_t value;
    };
    // The narrow cases start inside a doubleword: 0x0003004D at 4Ch lies as 4D 00 03 00, so the
    // byte at 4Eh is 03h. FCh with width 4 takes bytes FCh to FFh, the last doubleword that still
    // fits the file.
    for (const Case& c : {Case{0x00, 4, 0x70008086}, Case{0x02, 2, 0x7000}, Case{0x4E, 1, 0x03},
                          Case{0x4C, 4, 0x0003004D}, Case{0xFC, 4, 0}}) {
        const Result<std::optional<uint32_t>> read = config.Read(0, isa, c.offset, c.width);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(*read, c.value) << std::hex << int(c.offset);
    }
    // Absent functions read as missing.
    for (auto [bus, at] : {std::pair<uint8_t, DevFn>{0, DevFn::Of(3, 0)}, {1, isa}}) {
        // The first pair is an unlisted device on bus 0, the second the existing device's number
        // on bus 1. Both must succeed with an empty optional, so that a bus scan can tell "nothing
        // there" from a read that went wrong.
        const Result<std::optional<uint32_t>> absent = config.Read(bus, at, 0, 4);
        ASSERT_TRUE(absent.ok()) << absent.message();
        EXPECT_EQ(*absent, std::nullopt);
    }
    // A register the kernel gives fewer bytes of (past the file, or past
    // the 64 bytes another user sees) is a failed read, not a missing one.
    const Result<std::optional<uint32_t>> short_read = config.Read(0, isa, 0xFE, 4);
    // Four bytes from FEh would end at 102h, but the file ends at 100h and only two of them exist.
    ASSERT_FALSE(short_read.ok());
    EXPECT_NE(short_read.message().find("0000:00:07.0/config at register FE"), std::string::npos)
        << short_read.message();

    // The first write leaves 4D 00 43 00 at 4Ch. The byte write at 4Fh then replaces only the top
    // byte, giving 4D 00 43 12, which reads back as 0x1243004D.
    EXPECT_TRUE(config.Write(0, isa, 0x4C, 0x0043004D, 4).ok());
    EXPECT_TRUE(config.Write(0, isa, 0x4F, 0x12, 1).ok());
    EXPECT_EQ(config.Read(0, isa, 0x4C, 4).value(), 0x1243004Du);
    // A write has to go into the file in place: one that truncated it or added to its end would
    // change the size.
    EXPECT_EQ(sys.ReadFile("0000:00:07.0/config").size(), 256u);
    // Unlike a read, a write to an absent function is an error, and its message names the
    // configuration file concerned.
    const Result<void> refused = config.Write(0, DevFn::Of(3, 0), 0x30, 1, 4);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("0000:00:03.0/config"), std::string::npos) << refused.message();
}

TEST(NativeSysfs, TheDriverBoundToAFunction) {
    TemporaryFolder sys;
    namespace fs = std::filesystem;
    fs::create_directories(sys.path() / "bus/pci/drivers/e1000");
    fs::create_directories(sys.path() / "devices/0000:00:03.0");
    fs::create_directories(sys.path() / "devices/0000:00:04.0");
    // The link is relative to the device's own folder, so two steps up reach the scratch root. The
    // expected driver name is the last part of the link's target.
    fs::create_symlink("../../bus/pci/drivers/e1000", sys.path() / "devices/0000:00:03.0/driver");
    SysfsConfigSpace config((sys.path() / "devices").string());
    EXPECT_EQ(config.Driver(0, DevFn::Of(3, 0)), "e1000");
    EXPECT_EQ(config.Driver(0, DevFn::Of(4, 0)), "");  // present, unbound
    EXPECT_EQ(config.Driver(0, DevFn::Of(5, 0)), "");  // absent
}

// A recorded /sys/bus of a desktop: the CMOS clock on PNP, the speaker and
// an ITE hardware monitor on the platform bus, a network driver that is
// none of the program's business.
void RecordBusTree(const TemporaryFolder& sys, bool rtc, bool it87) {
    namespace fs = std::filesystem;
    // Makes one driver folder with its control files. A link named after the device is what marks
    // a binding; a null device leaves a driver that is present but bound to nothing.
    auto bind = [&](const char* bus, const char* driver, const char* device) {
        const fs::path folder = sys.path() / bus / "drivers" / driver;
        fs::create_directories(folder);
        sys.WriteFile(std::string(bus) + "/drivers/" + driver + "/bind", "");
        sys.WriteFile(std::string(bus) + "/drivers/" + driver + "/unbind", "");
        // Four steps up from the driver folder lead out of the scratch folder, to a target this
        // function does not create. A search therefore has to go by the link's name and cannot
        // depend on following it.
        if (device) fs::create_symlink("../../../../devices/" + std::string(device), folder / device);
    };
    bind("pnp", "rtc_cmos", rtc ? "00:01" : nullptr);
    bind("platform", "pcspkr", nullptr);
    bind("platform", "it87", it87 ? "it87.656" : nullptr);
    bind("pci", "e1000", "0000:00:03.0");
    // A "module" entry stands beside the control files and is no device. No case expects pcspkr
    // among the bound drivers, so taking this entry for one would fail them all.
    fs::create_directories(sys.path() / "platform/drivers/pcspkr/module");
}

TEST(NativeSysfs, DriversThatRaceTheProgram) {
    struct Case {
        bool rtc, it87;
        std::vector<BoundDriver> bound;
        const char* refusal;  // empty: none
    };
    const Case cases[] = {
        {false, false, {}, ""},
        {true,
         false,
         {{"rtc_cmos", "pnp", "00:01"}},
         "the kernel driver rtc_cmos is bound to 00:01 and drives the CMOS RAM (ports 70h-73h), which the program "
         "uses too: unbind it first (echo 00:01 > /sys/bus/pnp/drivers/rtc_cmos/unbind, or modprobe -r rtc_cmos)"},
        {false, true, {{"it87", "platform", "it87.656"}}, "it87 is bound to it87.656 and drives the Super I/O"},
        {true, true, {{"it87", "platform", "it87.656"}, {"rtc_cmos", "pnp", "00:01"}}, "1 more such driver"},
    };
    for (const Case& c : cases) {
        TemporaryFolder sys;
        RecordBusTree(sys, c.rtc, c.it87);
        std::vector<BoundDriver> bound = FindRacingDrivers(sys.path().string());
        // The expected lists are in name order, so the found ones are sorted to match and the
        // search itself is held to no order. The sorted list also goes to RacingDriverRefusal.
        std::sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        EXPECT_EQ(bound, c.bound) << c.rtc << c.it87;
        const Result<void> refusal = RacingDriverRefusal(bound);
        if (*c.refusal == 0) {
            EXPECT_TRUE(refusal.ok()) << refusal.message();
        } else {
            // Only a part of the message is compared. With two drivers bound, the text has to
            // count the second as "1 more such driver".
            EXPECT_NE(refusal.message().find(c.refusal), std::string::npos) << refusal.message();
        }
    }
    // A bus tree that does not exist gives an empty list, the same as a tree without racing
    // drivers.
    EXPECT_TRUE(FindRacingDrivers("/nonexistent").empty());
}

}  // namespace
}  // namespace romsmith::host
