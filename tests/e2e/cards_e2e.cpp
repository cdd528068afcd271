// Cards as flash targets from start to end: a PCI card's boot ROM chosen
// from the list or named by bus, device and function, and the c't Flasher
// found by its port; detection, saving, flashing with verification, and the
// card's registers as they were at the end.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/log_lines.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Compares whole lines, so an expected text must be the complete log line. In the EXPECT_FALSE
// checks a text that no longer matches the log's exact wording passes unnoticed, so change both
// together.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

// Configuration cycles of one function in a bus trace: every value read and
// written at each of its registers, in order.
struct ConfigHistory {
    // Keyed by the register's dword offset, such as 04h or 30h. Order is kept within each list
    // only; nothing here tells whether a read came before a write.
    std::map<uint32_t, std::vector<uint32_t>> reads, writes;
};

// Replays the trace as the PCI host bridge would see it: a write to 0CF8 sets the address, and
// each later access to 0CFC belongs to that address until the next one. Accesses by other
// functions are passed over.
ConfigHistory ConfigOf(const std::string& trace, uint8_t bus, uint8_t device, uint8_t function) {
    // The address with the enable bit set and register 0. For 00:0B:00 it is 80000000h + (0Bh <<
    // 11) = 80005800h, so the card's ROM register is addressed as 80005830h.
    const uint32_t wanted = 0x80000000u | uint32_t(bus) << 16 | uint32_t(device) << 11 | uint32_t(function) << 8;
    ConfigHistory history;
    std::istringstream in(trace);
    // Zero lacks the enable bit that every wanted address has, so data accesses before the first
    // address write match no function.
    uint32_t latch = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, where, value;
        // Only 32-bit accesses go on to the hex conversion. Other trace lines may hold anything in
        // the third field, on which std::stoul could throw.
        if (!(fields >> kind >> where >> value) || (kind != "IN32" && kind != "OUT32")) continue;
        const uint32_t v = uint32_t(std::stoul(value, nullptr, 16));
        if (kind == "OUT32" && where == "0CF8") latch = v;
        // Masking off the low byte leaves the enable bit, bus, device and function to compare; the
        // register offset is taken from that byte below.
        if (where != "0CFC" || (latch & 0xFFFFFF00u) != wanted) continue;
        if (kind == "IN32") history.reads[latch & 0xFC].push_back(v);
        if (kind == "OUT32") history.writes[latch & 0xFC].push_back(v);
    }
    return history;
}

// The profile also names the card's image file and the test itself, so it must be unique among the
// cases. The size is in KB and is multiplied by 1024 wherever bytes are needed.
struct CardRun {
    const char* profile;
    uint32_t rom_kb;
    const char* chip;  // as the log names it
};

class PciCardTarget : public ::testing::TestWithParam<CardRun> {};

TEST_P(PciCardTarget, ChosenFromTheListItIsSavedFlashedVerifiedAndPutBack) {
    const CardRun& c = GetParam();
    Sandbox box;
    const fs::path profile = CopyMachine(box, c.profile);
    // The chip's contents live in this file beside the copied profile. It is filled before the
    // run, and after it shows what was flashed.
    const fs::path rom = profile.parent_path() / (std::string(c.profile) + ".rom.bin");
    // The two images must differ, or the check after -E would pass on a chip that was never
    // written. For 128 KB each has 131072 bytes.
    const std::string old_image = RandomImage(c.rom_kb * 1024, 11);
    const std::string new_image = RandomImage(c.rom_kb * 1024, 12);
    WriteFile(rom, old_image);
    WriteFile(box.Work() / "new.bin", new_image);
    const fs::path trace = box.Root() / "trace.txt";

    Result run = box.Run(On(profile, {"--keys=@1 ENTER", "--trace=" + trace.string(), "-LOG", "-PCIROM", "-SAVE",
                                      "old.bin", "-E", "new.bin"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The comparison is made inside EXPECT_TRUE so that a mismatch prints only the message and not
    // both binary images.
    EXPECT_TRUE(ReadFile(box.Work() / "old.bin") == old_image) << "-SAVE wrote the card's ROM";
    EXPECT_TRUE(ReadFile(rom) == new_image) << "-E flashed the card's chip";
    auto log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "PCI expansion ROM at 00:0B:00 selected"));
    EXPECT_TRUE(Has(log, std::string("Flash ROM chip detected: ") + c.chip));
    EXPECT_TRUE(Has(log, "Flashing " + std::to_string(c.rom_kb * 1024) + "b long BIOS image to 0"));
    EXPECT_TRUE(Has(log, "Flashing completed successfully"));
    EXPECT_FALSE(Has(log, "System ROM selected"));

    // The card's command and ROM registers: the last values written are the
    // ones first read, after the ROM was mapped at 80000000h in between.
    ConfigHistory card = ConfigOf(ReadFile(trace), 0, 0x0B, 0);
    for (uint32_t reg : {0x04u, 0x30u}) {
        // The map's operator[] makes an empty list for a register that was never touched, and
        // front() or back() on that is undefined, so both lists are asserted first.
        ASSERT_FALSE(card.reads[reg].empty()) << reg;
        ASSERT_FALSE(card.writes[reg].empty()) << reg;
        EXPECT_EQ(card.writes[reg].back(), card.reads[reg].front()) << std::hex << reg;
    }
    const std::vector<uint32_t>& rom_writes = card.writes[0x30];
    // 80000001h is the address 80000000h with bit 0, the ROM's decode enable. Finding it shows the
    // register was really changed, so the comparison above is not met by a card left alone.
    EXPECT_NE(std::find(rom_writes.begin(), rom_writes.end(), 0x80000001u), rom_writes.end());

    // Named by bus, device and function (decimal), the list still asks.
    Result again = box.Run(On(profile, {"--keys=@1 ENTER", "-PCIROM", "0", "11", "0", "-SAVE", "again.bin", "-QUIT"}));
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // This run starts from the same profile, so it saves what the first run flashed. Device 11 is
    // 0Bh, the card the list gave before.
    EXPECT_TRUE(ReadFile(box.Work() / "again.bin") == new_image);
}

INSTANTIATE_TEST_SUITE_P(Cards, PciCardTarget,
                         ::testing::Values(CardRun{"card-pattern-a", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-pattern-b", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-pattern-c", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-pattern-d", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-pattern-e", 64, "SST 39SF512/5V"},
                                           CardRun{"card-pattern-f", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-plain", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-smsc", 128, "SST 39SF010(A)/5V"},
                                           CardRun{"card-3dfx", 64, "SST 39SF512/5V"},
                                           CardRun{"card-adaptec", 128, "SST 39SF010(A)/5V"}),
                         [](const auto& instance) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "card-pattern-a" becomes "card_pattern_a".
                             std::string name = instance.param.profile;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// List keys count on from '0' in ASCII: entry 10 is ':', 11 is ';' and 12 is '<', which is 48 + 12
// = 60. The key sent here therefore picks the last card, 02:01:00.
TEST(PciCardList, TwelveCardsAreChosenWithTheCharactersAfterNine) {
    Sandbox box;
    const fs::path profile = CopyMachine(box, "card-twelve");
    const fs::path screens = box.Root() / "screens.txt";
    Result run = box.Run(
        On(profile, {"--keys=@< ENTER", "--screen-trace=" + screens.string(), "-LOG", "-PCIROM", "-QUIT"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string list = ReadFile(screens);
    for (const char* line : {"        9. Bus 00 device 0E function 00 (VEN=8086, DEV=1231, 128K max)",
                             "        :. Bus 01 device 00 function 00 (VEN=8086, DEV=1232, 32K max)",
                             "        ;. Bus 01 device 05 function 00 (VEN=8086, DEV=1233, 64K max)",
                             "        <. Bus 02 device 01 function 00 (VEN=8086, DEV=1234, 128K max)"})
        EXPECT_NE(list.find(line), std::string::npos) << line;
    EXPECT_EQ(list.find("DEV=7112"), std::string::npos) << "a function without ROM is not listed";
    auto log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "PCI expansion ROM at 02:01:00 selected"));
    EXPECT_TRUE(Has(log, "Flash ROM chip not detected")) << "a plain ROM answers no ID commands";
}

TEST(PciCardList, RedetectionOffersTheChosenCardAloneAndTheExitPutsItBack) {
    Sandbox box;
    const fs::path profile = CopyMachine(box, "card-twelve");
    const fs::path screens = box.Root() / "screens.txt";
    const fs::path trace = box.Root() / "trace.txt";
    // The card list, then Redetect Flash ROM (main menu row 3), the list
    // again, and Quit.
    Result run = box.Run(
        On(profile, {"--keys=@; ENTER DOWN DOWN DOWN ENTER 1 ENTER END ENTER", "--screen-trace=" + screens.string(),
                     "--trace=" + trace.string(), "-LOG", "-PCIROM"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    int selected = 0;
    for (const std::string& line : log) selected += line == "PCI expansion ROM at 01:05:00 selected";
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(Has(log, "Restarting RomSmith..."));
    EXPECT_TRUE(Has(log, "Welcome back"));

    const std::string all = ReadFile(screens);
    const size_t second_list = all.find("Select PCI card from list below:", all.find("Redetect Flash ROM"));
    ASSERT_NE(second_list, std::string::npos);
    const std::string list = all.substr(second_list, all.find("0. Quit", second_list) - second_list);
    EXPECT_NE(list.find("1. Bus 01 device 05 function 00 (VEN=8086, DEV=1233, 64K max)"), std::string::npos) << list;
    EXPECT_EQ(list.find("2. Bus"), std::string::npos) << list;

    ConfigHistory card = ConfigOf(ReadFile(trace), 1, 5, 0);
    for (uint32_t reg : {0x04u, 0x30u}) {
        ASSERT_FALSE(card.writes[reg].empty()) << reg;
        EXPECT_EQ(card.writes[reg].back(), card.reads[reg].front()) << std::hex << reg;
    }
}

TEST(PciCardList, BeyondTwentyCardsTheRestAreLeftOutWithALogLine) {
    Sandbox box;
    fs::path profile = box.Root() / "machine" / "many.toml";
    // This profile is written here and not copied, so its directory has to be made first.
    fs::create_directories(profile.parent_path());
    // A host bridge, so the PCI bus is found, and 22 cards.
    std::string text = "name = \"22 ROM cards\"\n[[pci]]\nat = \"00:00.0\"\nid = \"8086:7190\"\nclass = 0x060000\n";
    // Devices 08h to 1Dh make 22 cards. The first twenty end at 8 + 19 = 27 = 1Bh, which leaves
    // out 1Ch and 1Dh; key 'D' is 48 + 20 = 68, the twentieth.
    for (int device = 8; device < 30; ++device) {
        char card[160];
        // The address and ID take the device in hex, the file name in decimal: device 28 gives
        // 00:1C.0, 8086:121C and r28.bin. A longer entry must still fit the buffer, as snprintf
        // would cut it off.
        std::snprintf(card, sizeof card,
                      "[[pci]]\nat = \"00:%02X.0\"\nid = \"8086:%04X\"\nrom_kb = 32\nrom_contents = \"r%d.bin\"\n",
                      device, 0x1200 + device, device);
        text += card;
    }
    WriteFile(profile, text);
    Result run = box.Run(On(profile, {"--keys=@D ENTER", "-LOG", "-PCIROM", "-QUIT"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "PCI card list full: the expansion ROM at 00:1C:00 is not listed"));
    EXPECT_TRUE(Has(log, "PCI card list full: the expansion ROM at 00:1D:00 is not listed"));
    EXPECT_TRUE(Has(log, "PCI expansion ROM at 00:1B:00 selected")) << "card 20, the character '0' + 20";
}

TEST(PciCardList, QuittingTheListEndsTheRunAndNoCardIsFatal) {
    Sandbox box;
    // Leaving through entry 0 is a normal end with exit code 0, while a machine without a listed
    // card ends with 1 below.
    Result quit = box.Run(On(CopyMachine(box, "card-twelve"), {"--keys=@0 ENTER", "-PCIROM"}));
    EXPECT_EQ(quit.exit_code, 0) << quit.err;

    const fs::path dump = box.Root() / "s.txt";
    Result none = box.Run(On(CopyMachine(box, "cmos64"), {"--screen-dump=" + dump.string(), "-PCIROM"}));
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("No PCI card with ROM found."), std::string::npos);
}

// Here the size is in bytes, unlike the KB of CardRun.
struct CtRun {
    const char* profile;
    uint32_t size;
    const char* chip;
};

class CtFlasherTarget : public ::testing::TestWithParam<CtRun> {};

TEST_P(CtFlasherTarget, FoundByTheSearchAndByItsPortItIsSavedAndFlashed) {
    const CtRun& c = GetParam();
    Sandbox box;
    const fs::path profile = CopyMachine(box, c.profile);
    const fs::path chip = profile.parent_path() / (std::string(c.profile) + ".ct.bin");
    const std::string old_image = RandomImage(c.size, 21);
    const std::string new_image = RandomImage(c.size, 22);
    WriteFile(chip, old_image);
    WriteFile(box.Work() / "new.bin", new_image);
    const fs::path dump = box.Root() / "s.txt";

    Result run = box.Run(
        On(profile, {"--screen-dump=" + dump.string(), "-LOG", "-CTFLASH", "-SAVE", "old.bin", "-E", "new.bin"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(ReadFile(box.Work() / "old.bin") == old_image);
    EXPECT_TRUE(ReadFile(chip) == new_image);
    auto log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "CTFlash: autodetecting..."));
    EXPECT_TRUE(Has(log, "CTFlash: present at 0300, base 000CC000"));
    EXPECT_TRUE(Has(log, std::string("Flash ROM chip detected: ") + c.chip));
    EXPECT_TRUE(Has(log, "Flashing completed successfully"));
    EXPECT_NE(ReadFile(dump).find("                  c't Flasher: 0300, 000CC000"), std::string::npos);

    fs::remove(box.Work() / "ROMSMITH.LOG");
    Result again = box.Run(On(profile, {"-LOG", "-CTFLASH", "300", "-SAVE", "again.bin", "-QUIT"}));
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(ReadFile(box.Work() / "again.bin") == new_image);
    auto given = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_FALSE(Has(given, "CTFlash: autodetecting...")) << "a given port is not searched";
    EXPECT_TRUE(Has(given, "CTFlash: present at 0300, base 000CC000"));
}

INSTANTIATE_TEST_SUITE_P(Chips, CtFlasherTarget,
                         ::testing::Values(CtRun{"card-ct", 128 * 1024, "Winbond W29x010/011/012/5V series"},
                                           CtRun{"card-ct512", 512 * 1024, "SST 39SF040/5V"}),
                         [](const auto& instance) {
                             std::string name = instance.param.profile;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(CtFlasherTarget, NoCardOrAPortThatDoesNotAnswerIsReported) {
    Sandbox box;
    const fs::path dump = box.Root() / "s.txt";
    Result none = box.Run(On(CopyMachine(box, "card-plain"), {"--screen-dump=" + dump.string(), "-CTFLASH"}));
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("c't Flasher not found."), std::string::npos);

    // This machine has the card, but at 0300. Failing at 280 shows that a given port which does
    // not answer is not followed by a search.
    Result wrong_port = box.Run(On(CopyMachine(box, "card-ct"), {"--screen-dump=" + dump.string(), "-CTFLASH", "280"}));
    EXPECT_EQ(wrong_port.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("c't Flasher not found."), std::string::npos);
}

}  // namespace
}  // namespace romsmith::e2e
