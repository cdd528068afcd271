// The whole program on the emulated PC with a file layer that fails the way
// disks do: a backup that does not fit, or a disk that is write-protected,
// stops the run before anything reaches the chip and keeps what the disk
// held.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/default_machine.h"
#include "machine/emulated_machine.h"
#include "machine/profile.h"
#include "machine/profile_loader.h"
#include "platform/exit_chain.h"
#include "shell/program.h"
#include "support/fake_file_layer.h"
#include "ui/text_screen.h"

namespace romsmith::shell {
namespace {

constexpr uint32_t kChipBytes = 256 * 1024;  // the SST 39SF020A of the default machine

struct ProgramEnded {
    int exit_code;
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 9));
    return bytes;
}

class ProgramOnFakeDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The default machine, its state kept in memory only.
        auto parsed = machine::ParseProfile(machine::DefaultProfileText(), "profile.toml");
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        machine::Profile profile = *parsed;
        profile.flash.contents.clear();
        profile.cmos.contents.clear();
        // The chip in its socket behind the board's chipset, as the host sets it up.
        auto assembled = machine::AssembleEmulatedMachine(profile, {});
        ASSERT_TRUE(assembled.ok()) << assembled.message();
        machine_ = std::move(assembled).value();
        pc_ = machine_->pc.get();
        chip_ = machine_->chip;
        ASSERT_NE(chip_, nullptr);
        files_.files["new.bin"] = Pattern(kChipBytes, 0x21);
    }

    // Runs the program with these words to its end; the exit code.
    int Run(const std::vector<std::string>& words) {
        ExitChain exits([](int code) { throw ProgramEnded{code}; });
        ProgramHost host{*pc_, screen_, exits, files_};
        host.version = "test";
        host.program_path = "romsmith";
        host.safety.accept_image = true;  // a test pattern, not a BIOS
        try {
            RunProgram(host, words);
        } catch (const ProgramEnded& ended) {
            return ended.exit_code;
        }
        return -1;
    }

    // The chip's cells, whatever the chipset decodes at the moment.
    std::vector<uint8_t> Chip() const {
        const auto cells = chip_->Contents();
        return {cells.begin(), cells.end()};
    }

    std::string Screen() const {
        std::string all;
        for (int row = 1; row <= TextScreen::kRows; ++row) all += screen_.RowText(row) + "\n";
        return all;
    }

    std::unique_ptr<machine::EmulatedMachine> machine_;
    machine::EmulatedPc* pc_ = nullptr;
    machine::FlashModel* chip_ = nullptr;
    TextScreen screen_;
    testing_support::FakeFileLayer files_;
};

TEST_F(ProgramOnFakeDisk, ABackupThatDoesNotFitStopsTheRunAndKeepsTheEarlierBackup) {
    const std::vector<uint8_t> earlier = Pattern(16 * 1024, 0x63);
    files_.files["old.bin"] = earlier;
    files_.room = 48 * 1024;
    const std::vector<uint8_t> chip = Chip();

    EXPECT_EQ(Run({"-SAVE", "old.bin", "-E", "new.bin"}), 1);
    EXPECT_NE(Screen().find("Unable to write file!"), std::string::npos) << Screen();
    EXPECT_EQ(files_.files["old.bin"], earlier) << "the earlier backup is whole";
    EXPECT_TRUE(Chip() == chip) << "nothing reached the chip";
}

TEST_F(ProgramOnFakeDisk, AWriteProtectedDiskStopsAtTheBackupBeforeAnyWrite) {
    files_.write_protected = true;
    const std::vector<uint8_t> chip = Chip();

    EXPECT_EQ(Run({"-SAVE", "old.bin", "-E", "new.bin"}), 1);
    EXPECT_NE(Screen().find("Unable to write file!"), std::string::npos) << Screen();
    EXPECT_FALSE(files_.files.contains("old.bin"));
    EXPECT_TRUE(Chip() == chip) << "no backup, no flash";
}

TEST_F(ProgramOnFakeDisk, WithRoomForTheBackupTheSameRunFlashes) {
    files_.room = kChipBytes;
    const std::vector<uint8_t> chip = Chip();

    EXPECT_EQ(Run({"-SAVE", "old.bin", "-E", "new.bin"}), 0) << Screen();
    EXPECT_EQ(files_.files["old.bin"], chip) << "the backup holds the old BIOS";
    EXPECT_TRUE(Chip() == files_.files["new.bin"]);
}

// The image is read once; a file rewritten while it is read gives a mix of
// two images, which is refused before anything reaches the chip.
TEST_F(ProgramOnFakeDisk, AnImageRewrittenWhileItIsReadIsNotWritten) {
    const std::vector<uint8_t> chip = Chip();
    files_.before_read = [this](const std::string& name, size_t position) {
        if (name == "new.bin" && position == kChipBytes / 2) files_.files[name] = Pattern(kChipBytes, 0x47);
    };

    EXPECT_EQ(Run({"-E", "new.bin"}), 1);
    EXPECT_NE(Screen().find("Unable to read file!"), std::string::npos) << Screen();
    EXPECT_NE(Screen().find("Image file new.bin changed while it was read: nothing written"), std::string::npos)
        << Screen();
    EXPECT_TRUE(Chip() == chip) << "nothing reached the chip";
}

}  // namespace
}  // namespace romsmith::shell
