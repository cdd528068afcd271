#include "chipset/super_io.h"

#include <gtest/gtest.h>

#include <sstream>

#include "chipset_fixture.h"
#include "machine/super_io_chip.h"

namespace romsmith::testing {
namespace {

using Lines = std::vector<std::string>;

struct DetectCase {
    const char* what;
    std::optional<machine::SuperIoProfile> chip;
    LpcMethodCode result;
    std::string name;
    uint8_t port;
    Lines log;
};

TEST(SuperIoDetection, NamesTheChipAndChoosesTheLpcMethod) {
    const DetectCase cases[] = {
        {"IT8705F at 2Eh",
         machine::SuperIoProfile{0x2E, 0x8705},
         LpcMethodCode::IteLpc,
         "ITE IT8700F/05F",
         0x2E,
         {"Detecting LPC Super I/O chip...", "Detected ITE IT8700F/05F at 2E"}},
        {"IT8710F at 4Eh",
         machine::SuperIoProfile{0x4E, 0x8710},
         LpcMethodCode::IteLpc,
         "ITE IT8710F",
         0x4E,
         {"Detecting LPC Super I/O chip...", "Unknown LPC ID FFFF", "Detected ITE IT8710F at 4E"}},
        {"IT8712F needs no method and stops the search",
         machine::SuperIoProfile{0x2E, 0x8712},
         LpcMethodCode::None,
         "ITE IT8712F",
         0x2E,
         {"Detecting LPC Super I/O chip...", "Detected ITE IT8712F at 2E"}},
        {"W83627HF of revision 7",
         machine::SuperIoProfile{0x2E, 0x5217},
         LpcMethodCode::None,
         "Winbond W83627(H)F",
         0x2E,
         {"Detecting LPC Super I/O chip...", "Detected Winbond W83627(H)F at 2E"}},
        {"W83697HF at 4Eh",
         machine::SuperIoProfile{0x4E, 0x6014},
         LpcMethodCode::WinbondLpc,
         "Winbond W83697(H)F",
         0x4E,
         {"Detecting LPC Super I/O chip...", "Unknown LPC ID FFFF", "Detected Winbond W83697(H)F at 4E"}},
        {"W83697UF",
         machine::SuperIoProfile{0x2E, 0x681A},
         LpcMethodCode::WinbondLpc,
         "Winbond W83697UF",
         0x2E,
         {"Detecting LPC Super I/O chip...", "Detected Winbond W83697UF at 2E"}},
        {"IT8713F is not a known chip",
         machine::SuperIoProfile{0x2E, 0x8713},
         LpcMethodCode::None,
         "",
         0,
         {"Detecting LPC Super I/O chip...", "Unknown LPC ID 8713", "Unknown LPC ID FFFF"}},
        {"nothing at either port",
         std::nullopt,
         LpcMethodCode::None,
         "",
         0,
         {"Detecting LPC Super I/O chip...", "Unknown LPC ID FFFF", "Unknown LPC ID FFFF"}},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p = BareProfile();
        p.superio = c.chip;
        BoardFixture b(p);
        SuperIo& sio = b.support->SuperIoChip();
        const size_t start = b.LogSize();
        EXPECT_EQ(sio.DetectSuperIo(), c.result);
        EXPECT_EQ(sio.Name(), c.name);
        EXPECT_EQ(sio.SuperIoPort, c.port);
        EXPECT_EQ(b.LogFrom(start), c.log);
        // A recognised chip is let out of configuration mode; an unknown one
        // gets no exit sequence, since its way out is not known.
        if (b.Devices().SuperIo()) {
            EXPECT_EQ(b.Devices().SuperIo()->Configuring(), c.name.empty());
        }
    }
}

TEST(SuperIoDetection, OnAMachineSharedWithAnOperatingSystemAnUnknownChipIsLeftToo) {
    struct Case {
        const char* what;
        machine::SuperIoProfile chip;
    };
    const Case cases[] = {
        {"an unknown ITE chip", machine::SuperIoProfile{0x2E, 0x8713}},
        {"an unknown Winbond chip", machine::SuperIoProfile{0x2E, 0x1234}},
        {"an unknown ITE chip at 4Eh", machine::SuperIoProfile{0x4E, 0x8728}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p = BareProfile();
        p.superio = c.chip;
        BoardFixture b(p);
        b.support->SetRealMachine();
        SuperIo& sio = b.support->SuperIoChip();
        EXPECT_EQ(sio.DetectSuperIo(), LpcMethodCode::None);
        EXPECT_EQ(sio.SuperIoPort, 0);
        if (const auto* chip = b.Devices().SuperIo()) {
            EXPECT_FALSE(chip->Configuring());
        } else {
            ADD_FAILURE() << "the board has no Super I/O chip";
        }
    }
}

TEST(SuperIoDetection, ARecognisedChipAt2eKeepsPort4eUntouched) {
    Profile p = BareProfile();
    p.superio = machine::SuperIoProfile{0x2E, 0x8712};
    BoardFixture b(p);
    std::ostringstream trace;
    b.pc->SetTrace(&trace);
    (void)b.support->SuperIoChip().DetectSuperIo();
    b.pc->SetTrace(nullptr);
    // The trace writes a port as four digits between blanks, as in "OUT8 002E 87", so the blanks
    // keep this to port numbers. 4Fh is the data port that belongs to 4Eh.
    EXPECT_EQ(trace.str().find(" 004E "), std::string::npos);
    EXPECT_EQ(trace.str().find(" 004F "), std::string::npos);
}

TEST(SuperIoDetection, AnUnknownChipAt2eAndAW83697hfAt4e) {
    Profile p = BareProfile();
    p.superio = machine::SuperIoProfile{0x2E, 0x1234};
    BoardFixture b(p);
    machine::SuperIoChip second(0x4E, 0x6015);
    b.pc->Ports().Map(0x4E, 0x4F, second);
    const size_t start = b.LogSize();
    EXPECT_EQ(b.support->SuperIoChip().DetectSuperIo(), LpcMethodCode::WinbondLpc);
    EXPECT_EQ(b.LogFrom(start),
              (Lines{"Detecting LPC Super I/O chip...", "Unknown LPC ID 1234", "Detected Winbond W83697(H)F at 4E"}));
    EXPECT_FALSE(second.Configuring());
    b.pc->Ports().Unmap(0x4E, 0x4F);
}

TEST(SuperIoAccess, EntryKeysIndexDataAndBothExits) {
    Profile p = BareProfile();
    p.superio = machine::SuperIoProfile{0x2E, 0x8705};
    BoardFixture b(p);
    SuperIo& sio = b.support->SuperIoChip();
    sio.SuperIoPort = 0x2E;
    std::ostringstream trace;
    b.pc->SetTrace(&trace);
    sio.SioEnterConfig();
    sio.SioWrite(0x24, 0x5A);
    EXPECT_EQ(sio.SioRead(0x24), 0x5A);
    sio.SioExitIte();
    b.pc->SetTrace(nullptr);
    // Entering sends both keys to the index port, 87h twice for Winbond and then 87h 01h 55h 55h
    // for ITE. Each register access writes the index to 2Eh and moves the data through 2Fh. The
    // ITE exit reads register 02h and writes it back with bit 1 set, so 00h becomes 02h.
    EXPECT_EQ(trace.str(),
              "OUT8 002E 87\nOUT8 002E 87\nOUT8 002E 87\nOUT8 002E 01\nOUT8 002E 55\nOUT8 002E 55\n"
              "OUT8 002E 24\nOUT8 002F 5A\nOUT8 002E 24\nIN8 002F 5A\n"
              "OUT8 002E 02\nIN8 002F 00\nOUT8 002E 02\nOUT8 002F 02\n");
    EXPECT_FALSE(b.Devices().SuperIo()->Configuring());
    // The value written stays in the chip after configuration mode is left.
    EXPECT_EQ(b.Devices().SuperIo()->GlobalRegister(0x24), 0x5A);
}

TEST(SuperIoAccess, AWinbondChipAt4eLeavesWithAah) {
    Profile p = BareProfile();
    p.superio = machine::SuperIoProfile{0x4E, 0x6014};
    BoardFixture b(p);
    SuperIo& sio = b.support->SuperIoChip();
    sio.SuperIoPort = 0x4E;
    sio.SioEnterConfig();
    // Makes sure that the chip was opened, so that the closed state at the end is the work of the
    // exit call.
    ASSERT_TRUE(b.Devices().SuperIo()->Configuring());
    // Register 20h holds the high byte of the chip ID 6014h.
    EXPECT_EQ(sio.SioRead(0x20), 0x60);
    sio.SioExitWinbond();
    EXPECT_FALSE(b.Devices().SuperIo()->Configuring());
}

}  // namespace
}  // namespace romsmith::testing
