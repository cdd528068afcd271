// Standard output a pipe and no --screen option: the program says in plain
// lines what its screen shows, in order, with no escape code anywhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Splits at each '\n' and drops it. Text after the last newline still counts as a line, but a
// final newline adds no empty one: "a\nb\n" and "a\nb" both give {"a", "b"}. Empty lines in the
// middle are kept.
std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        // An unfinished last line runs to the end of the text; at then becomes size + 1, which
        // ends the loop.
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string WithoutIndent(const std::string& line) {
    size_t first = line.find_first_not_of(' ');
    // A line of spaces alone, or an empty one, gives npos here, and substr(npos) would throw; both
    // become the empty string.
    return first == std::string::npos ? std::string() : line.substr(first);
}

// Ignored strips leading spaces from the output line only, so the expected text has to be written
// without its indent.
enum class Indent { Exact, Ignored };

// Each expected line appears whole, after the one before it.
void ExpectLinesInOrder(const std::string& out, const std::vector<std::string>& expected,
                        Indent indent = Indent::Exact) {
    std::vector<std::string> lines = OutputLines(out);
    auto same = [indent](const std::string& line, const std::string& wanted) {
        return indent == Indent::Exact ? line == wanted : WithoutIndent(line) == wanted;
    };
    // Index of the first output line not yet matched. Lines between two matches are allowed, so a
    // test lists only the lines it cares about.
    size_t next = 0;
    for (const std::string& line : expected) {
        size_t found = next;
        while (found < lines.size() && !same(lines[found], line)) ++found;
        if (found == lines.size()) {
            // The lines after a missing one are still looked for after the
            // line before it.
            ADD_FAILURE() << "missing after line " << next << ": \"" << line << "\"\n" << out;
            continue;
        }
        // Moving past the match means one output line cannot serve two expected ones: a text
        // listed twice must be printed twice.
        next = found + 1;
    }
}

// 0x1B is ESC, the byte that starts a terminal control sequence. Both streams are searched, since
// either may reach a terminal.
void ExpectNoEscape(const Result& run) {
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
}

TEST(PlainOutput, HelpShowsTheHelpScreensLines) {
    Sandbox box;
    Result run = box.RunPiped({"-H"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // rfind with position 0 can match only at the very start of the output, so 0 means the text
    // begins with the banner.
    EXPECT_EQ(run.out.rfind("RomSmith ", 0), 0u) << "the banner comes first";
    // The indent is compared exactly here: the second and fourth lines count only with their
    // leading spaces.
    ExpectLinesInOrder(run.out, {"ROMSMITH [-H|-?|[-PCIROM [B D F]|-AMI|-ASUS|-BASE xxxxx|CTFLASH [xxx]]",
                                 " [-E fname][-SAVE fname|-CHIPLIST|-FORCE xxxx][-REPAIR][-LOG][-MONO]",
                                 "-H or -?        Shows this help screen",
                                 "  [BUS DEV FUN] Manually specify PCI device (decimal numbers)",
                                 "-REBOOT         Reboot after flashing (use together with -E)"});
    ExpectNoEscape(run);
}

TEST(PlainOutput, LanguageListIsShown) {
    Sandbox box;
    Result run = box.RunPiped({"/0"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ExpectLinesInOrder(run.out, {"Languages supported in this version:", "1. English",
                                 "Use ROMSMITH /x [other options] where x is the language number."});
}

TEST(PlainOutput, SaveAndQuitNamesTheChipTheChipsetAndTheSavedFile) {
    Sandbox box;
    Result run = box.RunPiped({"-SAVE", "old.bin", "-QUIT"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("RomSmith ", 0), 0u) << "the banner comes first";
    // Chipset, chip and organisation must come before the save message, so the order of the list
    // is part of the test.
    ExpectLinesInOrder(run.out,
                       {"PCI chipset: Intel AGPSet 440BX/ZX", "(BFB6,FFFF)   Flash ROM chip: SST 39SF020(A)/5V",
                        "Organisation: sectored: 64x4k (256K)", "BIOS image saved to file old.bin (262144 bytes)"});
    // 262144 is 256 * 1024, and also the 64 sectors of 4 KB in the organisation line; the file
    // must really have the size the message states.
    EXPECT_EQ(ReadFile(box.Work() / "old.bin").size(), 262144u);
    ExpectNoEscape(run);
}

TEST(PlainOutput, EmergencyFlashShowsItsProgressAndSuccess) {
    Sandbox box;
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
    Result run = box.RunPiped({"-E", "new.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The verification's 50% and 75% lines are not listed; the ordered search would skip them if
    // they were printed.
    ExpectLinesInOrder(run.out, {"Flashing in progress: 25%", "Flashing in progress: 50%", "Flashing in progress: 75%",
                                 "Flashing in progress: 100%", "Verifying data: 25%", "Verifying data: 100%",
                                 "Verification passed", "Flashing completed successfully"});
    ExpectNoEscape(run);
}

TEST(PlainOutput, ABlankingChipShowsBothProgressesPerQuarter) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "89B4");
    // The image is 128 KB, the size that the power failure cases also give for chip 89B4.
    WriteFile(box.Work() / "new.bin", RandomImage(128 * 1024, 9));
    Result run = box.RunPiped(On(profile, {"-E", "new.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ExpectLinesInOrder(run.out, {"Blanking in progress: 25%", "Blanking in progress: 100%", "Flashing in progress: 25%",
                                 "Flashing in progress: 100%", "Verification passed"});
    std::vector<std::string> lines = OutputLines(run.out);
    // The ordered search passes over repeated lines without complaint, so a quarter printed twice
    // shows up only in a count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Flashing in progress: 50%"), 1) << "each quarter once";
}

TEST(PlainOutput, AFailedVerificationAnsweredNoShowsTheFailureAndTheQuestion) {
    Sandbox box;
    // One address is made to fail. If the 256 KB are split evenly into the 32 parts of the
    // message, each part is 8 KB and 0x30000 lies in the part with index 24 alone, which gives "1
    // of 32".
    fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x30000]\n");
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 11));
    // The second argument is the program's input. Its N appears at the end of the question's line
    // below, and exit code 3 follows from not retrying.
    Result run = box.RunPiped(On(profile, {"-E", "new.bin"}), "N\n");
    EXPECT_EQ(run.exit_code, 3) << run.err;
    ExpectLinesInOrder(run.out, {"Flashing in progress: 100%", "Verification failed: 1 of 32 parts differ",
                                 "FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]? N", "Flashing failed"});
    // A search for expected lines cannot show that a line is absent, so the success message is
    // looked for in the whole output.
    EXPECT_EQ(run.out.find("Flashing completed successfully"), std::string::npos);
    ExpectNoEscape(run);
}

TEST(PlainOutput, AFatalErrorIsShownWithoutItsBell) {
    Sandbox box;
    Result run = box.RunPiped({"-E", "missing.bin"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    ExpectLinesInOrder(run.out, {"Unable to open file missing.bin !"});
    // The message was matched as a whole line above; this also rules out a BEL character anywhere
    // else in the output.
    EXPECT_EQ(run.out.find('\a'), std::string::npos);
}

TEST(PlainOutput, HeadlessStaysSilent) {
    Sandbox box;
    Result run = box.RunPiped({"--screen=headless", "-SAVE", "old.bin", "-QUIT"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // An explicit --screen option wins over the plain lines a pipe would otherwise get, and not
    // even the banner may appear.
    EXPECT_EQ(run.out, "");
}

// The same list as into a file: no pauses, no terminal codes.
TEST(PlainOutput, ChipListOnAPipeIsTheListAlone) {
    Sandbox box;
    Result run = box.RunPiped({"-CHIPLIST"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    Result redirected = box.Run({"-CHIPLIST"});
    ASSERT_EQ(redirected.exit_code, 0) << redirected.err;
    // Without this check two empty outputs would pass the comparison below.
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(run.out, redirected.out);
}

TEST(PlainOutput, AKeyScriptedMenuRunShowsTheMenuAtEachWait) {
    Sandbox box;
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 13));
    // DOWN ENTER picks flashing with the bootblock, the quoted text is typed as the file name, Y
    // answers the question, and END ENTER leaves through the last menu entry.
    Result run = box.RunPiped({"--keys=@DOWN ENTER \"new.bin\" ENTER Y END ENTER"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The write status is expected twice, before and after the flash, with a different value each
    // time; that shows the menu is printed again at a later wait and not only once.
    ExpectLinesInOrder(run.out,
                       {"Last write status: not available", "Write backup BIOS image to file",
                        "Image file name: new.bin", "FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]? Y",
                        "Flashing completed successfully", "Last write status: SUCCESS", "Quit"},
                       Indent::Ignored);
    ExpectNoEscape(run);
}

TEST(PlainOutput, TheFileSelectorShowsUtf8NamesCharacterByCharacter) {
    Sandbox box;
    fs::create_directories(box.Work() / "\xC3\x96rdner");
    // The literal is split before "code" because a \x escape takes every hex digit that follows:
    // "\xAFcode" would read the c as part of the number. The name has 16 characters and is shown
    // as 13 below: the first six, a ~ and the last six.
    WriteFile(box.Work() /
                  "b\xC3\xAFos \xC3\xBCn\xC3\xAF"
                  "code.bin",
              "x");
    // The euro sign takes three bytes in UTF-8 but must come out as a single question mark, not
    // one for each byte.
    WriteFile(box.Work() / "euro\xE2\x82\xAC.bin", "x");
    // Flash INCLUDING bootblock, Enter on the empty name opens the selector.
    Result run = box.RunPiped({"--keys=@DOWN ENTER ENTER ESC ESC ESC"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = OutputLines(run.out);
    auto shown = [&](const std::string& text) {
        // Matches the start of a line after an indent of exactly two spaces; whatever follows the
        // name in that line is not compared. A trailing space in the text therefore checks that
        // the name ends there.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind("  " + text, 0) == 0; });
    };
    EXPECT_TRUE(shown("\xC3\x96RDNER ")) << run.out;  // Ö, the folder in upper case
    // ï ü: no DOS name (a blank) and longer than the column, cut at both ends.
    EXPECT_TRUE(shown("b\xC3\xAFos \xC3\xBC~de.bin")) << run.out;
    EXPECT_TRUE(shown("euro?.bin")) << "one ? for a character without a glyph\n" << run.out;
}

}  // namespace
}  // namespace romsmith::e2e
