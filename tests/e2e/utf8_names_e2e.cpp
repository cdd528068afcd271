// File names beyond ASCII: on disk they are UTF-8, on the screen each
// character is its code page 437 glyph (one "?" where code page 437 has
// none), and a name typed in the line editor is created with the bytes the
// user typed.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

constexpr size_t kChipSize = 256 * 1024;

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Utf8Names, ATypedNameIsCreatedWithTheBytesTyped) {
    struct Case {
        const char* how;
        std::vector<std::string> args;
        std::string stdin_text;
        std::string created;
    };
    // The first item writes the backup image; the typed name replaces the
    // proposed one.
    const Case cases[] = {
        {"a key script", {"--keys=@ENTER \"b\xC3\xAFos \xC3\xBC.bin\" ENTER ESC"}, "", "b\xC3\xAFos \xC3\xBC.bin"},
        {"standard input", {}, "\nb\xC3\xAFos \xC3\xBC.bin\n\x1B", "b\xC3\xAFos \xC3\xBC.bin"},
        // A character code page 437 lacks is not typed at all: never
        // another character in its place.
        {"standard input with a euro sign", {}, "\nb\xE2\x82\xAC\xC3\xAF.bin\n\x1B", "b\xC3\xAF.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Sandbox box;
        std::vector<std::string> args = {"--screen-trace=" + (box.Root() / "trace.txt").string(), "-LOG"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result run = box.Run(args, c.stdin_text);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const fs::path saved = box.Work() / c.created;
        EXPECT_TRUE(fs::exists(saved)) << run.out;
        if (fs::exists(saved)) {
            EXPECT_EQ(fs::file_size(saved), kChipSize);
        }
        const std::string trace = ReadFile(box.Root() / "trace.txt");
        EXPECT_TRUE(Holds(trace, "Image file name: " + c.created)) << "one glyph per character\n" << trace;
        EXPECT_TRUE(Holds(ReadFile(box.Work() / "ROMSMITH.LOG"), "BIOS image saved to file " + c.created));
        EXPECT_TRUE(Holds(run.out, "\nImage file name: " + c.created + "\n")) << "the transcript names the file\n"
                                                                              << run.out;
    }
}

TEST(Utf8Names, AKeyScriptRefusesACharacterCodePage437Lacks) {
    Sandbox box;
    Result run = box.Run({"--keys=@ENTER \"b\xE2\x82\xAC.bin\" ENTER ESC"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(Holds(run.err,
                      "character '\xE2\x82\xAC' in a string cannot be typed (code page 437 has no such "
                      "character)"))
        << run.err;
    EXPECT_TRUE(fs::is_empty(box.Work()));
}

// The screen shows the name a glyph per character; the transcript and the
// log keep it as it is on disk.
TEST(Utf8Names, APromptAnsweredWithANameCodePage437CannotShowIsTranscribedAsOnDisk) {
    Sandbox box;
    const std::string name =
        "\xE2\x82\xAC"
        "uro.bin";  // €uro.bin
    WriteFile(box.Work() / name, RandomImage(kChipSize, 7));
    // Enter on the empty image name opens the selector; Down and Enter
    // choose the file, Enter confirms it, N declines the flash.
    const fs::path trace = box.Root() / "trace.txt";
    Result run = box.Run({"--screen-trace=" + trace.string(), "--keys=@DOWN ENTER ENTER DOWN ENTER ENTER N ESC"});
    EXPECT_TRUE(Holds(run.out, "\nImage file name: " + name + "\n")) << run.out;
    EXPECT_TRUE(Holds(ReadFile(trace), "Image file name: ?uro.bin")) << "the screen shows a ? for the euro sign";
}

TEST(Utf8Names, AMessageNamingAFileShowsItsGlyphsAndTheTranscriptTheName) {
    const std::string name =
        "b\xC3\xAFos \xC3\xBCn\xC3\xAF"
        "code\xE2\x82\xAC.cmo";  // bïos ünïcode€.cmo
    Sandbox box;
    const fs::path dump = box.Root() / "screen.txt";
    Result run = box.Run({"--screen-dump=" + dump.string(), "-LOG", "-CMOSR", name, "-QUIT"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_TRUE(Holds(ReadFile(dump),
                      "Unable to open file b\xC3\xAFos \xC3\xBCn\xC3\xAF"
                      "code?.cmo !"))
        << ReadFile(dump);
    EXPECT_TRUE(Holds(run.out, "Unable to open file " + name + " !")) << run.out;
    EXPECT_TRUE(Holds(ReadFile(box.Work() / "ROMSMITH.LOG"), "Unable to open file " + name + " !"));
}

TEST(Utf8Names, ASaveNamesItsFileInTheTranscriptAsOnDisk) {
    const std::string name =
        "b\xC3\xAFos \xC3\xBCn\xC3\xAF"
        "code\xE2\x82\xAC.bin";
    Sandbox box;
    Result run = box.RunPiped({"-LOG", "-SAVE", name, "-QUIT"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::exists(box.Work() / name));
    EXPECT_TRUE(Holds(run.out, "BIOS image saved to file " + name + " (262144 bytes)\n")) << run.out;
    EXPECT_TRUE(Holds(ReadFile(box.Work() / "ROMSMITH.LOG"), "BIOS image saved to file " + name));
}

// Typed in a UTF-8 terminal: ï and ü show as their glyphs and go into the
// name; the euro sign, which code page 437 lacks, rings the bell and is not
// typed.
TEST(Utf8Names, ANameTypedInAUtf8TerminalIsCreatedAsTyped) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    TmuxSession session(box, "env TERM=tmux-256color " + std::string(ROMSMITH_BINARY));
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("Image file name: backup.bin")) << session.Screen();
    session.Keys("-l 'b\xE2\x82\xAC\xC3\xAFos \xC3\xBC.bin'");
    ASSERT_TRUE(session.WaitFor("Image file name: b\xC3\xAFos \xC3\xBC.bin")) << session.Screen();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    session.Keys("Escape");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    EXPECT_TRUE(Holds(session.Screen(), "EXIT=0")) << session.Screen();
    const fs::path saved = box.Work() / "b\xC3\xAFos \xC3\xBC.bin";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(fs::file_size(saved), kChipSize);
}

}  // namespace
}  // namespace romsmith::e2e
