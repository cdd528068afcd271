// The BIOS makers' flash interfaces on a real machine under Linux: their
// code cannot be called there, so they answer absent, even where the BIOS
// carries their tables, and the log says why.
#include <gtest/gtest.h>

#include <cstring>

#include "chipset/bios_interfaces.h"
#include "chipset_fixture.h"
#include "support/native_fakes.h"

namespace romsmith::testing {
namespace {

TEST(BiosInterfacesNative, PresenceChecksAnswerFalseWithALogLine) {
    ScratchFolder folder;
    host::testing::FakeMachine fake = host::testing::MakeFakeMachine();
    ASSERT_TRUE(fake.created.ok()) << fake.created.message();
    std::vector<uint8_t>& bios = fake.memory->contents[0xF0000];
    std::memcpy(bios.data() + 0x6000, "$@AWDFLASH", 10);
    std::memcpy(bios.data() + 0x7000, "ASUS_FLASH", 10);

    HardwareAccess hardware(**fake.created);
    host::DosFileLayer files;
    Log log{files, [] { return DosTime{9, 5, 3, 7}; }, [](std::string_view) {}, "test", {"romsmith"}};
    log.Enable();
    BiosInterfaces interfaces(hardware, log);
    EXPECT_FALSE(interfaces.AwardInterfacePresent());
    EXPECT_FALSE(interfaces.AwardTable.has_value());
    EXPECT_FALSE(interfaces.AsusInterfacePresent());
    EXPECT_FALSE(interfaces.AmiInterfacePresent());

    const std::vector<std::string> lines = ReadLogLines();
    ASSERT_EQ(lines.size(), 3u);
    const std::string why = (*fake.created)->FirmwareCallable().message();
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(lines[0], "Award flash interface not looked for: " + why);
    EXPECT_EQ(lines[1], "Asus flash interface not looked for: " + why);
    EXPECT_EQ(lines[2], "AMI flash interface not looked for: " + why);
    // No BIOS code was run, and nothing was refused.
    EXPECT_EQ((*fake.created)->Faults().count, 0u);
}

}  // namespace
}  // namespace romsmith::testing
