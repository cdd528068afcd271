/*
 * Checks how the default machine's folder is chosen from the environment, what first use puts
 * there and what later uses leave alone. The machine tests point XDG_DATA_HOME into a fresh
 * temporary folder, call EnsureDefaultMachine and compare the files on disk with
 * DefaultProfileText, BuildBiosImage and DefaultCmosContents. The profile is also loaded and
 * compared with one written out by hand, which checks text and parser together. The environment is
 * shared by the whole process, so tests that change it hold a guard object that restores it.
 */
#include "machine/default_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "machine/bios_image.h"
#include "machine/profile_loader.h"

namespace romsmith::machine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using ::testing::StartsWith;

// Sets the two variables for one test and puts the old values back.
class Environment {
public:
    // The old values are taken at construction, so the object has to exist before the first Set. A
    // variable that was unset is kept as nullopt and is unset again at the end.
    Environment() : xdg_(Get("XDG_DATA_HOME")), home_(Get("HOME")) {}
    ~Environment() {
        Set("XDG_DATA_HOME", xdg_);
        Set("HOME", home_);
    }
    // An empty optional removes the variable, while an empty string sets it to nothing. The folder
    // cases need the two states apart.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // Copies the value at once, because a later setenv or unsetenv may invalidate the pointer that
    // getenv returns.
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::optional<std::string> xdg_, home_;
};

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, hence a writable string and data()
        // rather than a literal.
        std::string pattern = (fs::path(::testing::TempDir()) / "default-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error_code a failed removal is dropped instead of being thrown from a
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The stream buffer iterator hands over raw bytes, white space included. A file that cannot be
// opened gives an empty vector, so a missing file looks like an empty one here.
Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Opening truncates, so old content is replaced whole. The temporary stream closes at the end of
// the statement, which lets the caller use the file right away.
void WriteFile(const fs::path& file, std::string_view text) { std::ofstream(file, std::ios::binary) << text; }

// For the two variables nullopt means unset and "" means set to nothing.
struct FolderCase {
    std::string what;
    std::optional<std::string> xdg, home;
    std::string folder;  // empty: an error is expected
};

// GoogleTest finds this function through the argument's namespace and prints the case by name
// instead of as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class DefaultFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultFolder, FollowsTheXdgRules) {
    // Stands before the two Set calls so that the old values are saved first, and restores them
    // even when an ASSERT leaves the test early.
    Environment environment;
    Environment::Set("XDG_DATA_HOME", GetParam().xdg);
    Environment::Set("HOME", GetParam().home);
    const auto result = DefaultMachineFolder();
    if (GetParam().folder.empty()) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), "no place for the default machine: neither XDG_DATA_HOME nor HOME is set");
    } else {
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(*result, fs::path(GetParam().folder));
    }
}

// Empty, unset and relative values of XDG_DATA_HOME are all passed over in favour of HOME with
// .local/share added. An empty HOME counts as no HOME, which leaves only the error.
INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultFolder,
    ::testing::Values(FolderCase{"data_home_set", "/data", "/home/u", "/data/romsmith/default"},
                      FolderCase{"data_home_empty", "", "/home/u", "/home/u/.local/share/romsmith/default"},
                      FolderCase{"data_home_unset", std::nullopt, "/home/u", "/home/u/.local/share/romsmith/default"},
                      FolderCase{"data_home_relative", "data", "/home/u", "/home/u/.local/share/romsmith/default"},
                      FolderCase{"nothing_set", std::nullopt, std::nullopt, ""},
                      FolderCase{"home_empty", std::nullopt, "", ""}),
    [](const ::testing::TestParamInfo<FolderCase>& instance) { return instance.param.what; });

// The default machine as the user reads it in its profile.
Profile ExpectedDefault(const fs::path& folder) {
    // Filled in by hand rather than loaded, so that a mistake in the profile text or in the loader
    // cannot stand on both sides of the comparison.
    Profile p;
    p.file = folder / "profile.toml";
    p.folder = folder;
    p.name = "Intel 440BX + PIIX4E, SST 39SF020A";
    p.cpu = {dos_runtime::CpuClass::Pentium, dos_runtime::CpuMode::Real, 450};
    p.dos = {false, false, true, 65536, 65536, dos_runtime::A20State::Off, 560};
    p.cmos = {128, folder / "cmos.bin", {}};
    p.flash.id = 0xBFB6;
    p.flash.contents = folder / "flash.bin";
    p.flash.initial = FlashStart::BiosImage;
    // Bus 0 and vendor 8086h are common to all six functions, so only the differing values are
    // parameters. Fields not set here keep their defaults.
    auto function = [](uint8_t device, uint8_t fn, uint16_t id, uint8_t revision, uint32_t class_code) {
        PciFunctionProfile f;
        f.at = {0, device, fn};
        f.vendor = 0x8086;
        f.device = id;
        f.revision = revision;
        f.class_code = class_code;
        return f;
    };
    // The lists are compared element by element, so the order counts as well as the content. The
    // gate below refers to function 0 of device 7, the third entry.
    p.pci = {function(0, 0, 0x7190, 0x02, 0x060000), function(1, 0, 0x7191, 0x00, 0x060400),
             function(7, 0, 0x7110, 0x02, 0x060100), function(7, 1, 0x7111, 0x00, 0x010180),
             function(7, 2, 0x7112, 0x00, 0x0C0300), function(7, 3, 0x7113, 0x00, 0x068000)};
    GateProfile gate;
    gate.kind = GateKind::Pci;
    gate.at = {0, 7, 0};
    gate.reg = 0x4C;
    // Mask and value are the same single bit, bit 18 of the register at 4Ch.
    gate.mask = 0x00040000;
    gate.value = 0x00040000;
    p.gates = {gate};
    // These values are matched to the members by position. A new member in the middle of the
    // struct would shift the strings after it, and neighbours of the same type would still
    // compile.
    p.bios = {BiosInterface::None,
              "",
              "01/01/2001-i440BX-W977EF-2A69KG0JC-00",
              true,
              0x21,
              "Award Software International, Inc.",
              "6.00 PG",
              "01/01/2001",
              "ABIT",
              "BH6",
              "1.0",
              "BH6-0001",
              "ABIT",
              "BH6",
              "1.0"};
    return p;
}

// The member order matters: environment_ is built first and destroyed last, so the old values are
// saved before SetUp changes a variable and come back after the temporary folder is gone.
class DefaultMachine : public ::testing::Test {
protected:
    void SetUp() override {
        Environment::Set("XDG_DATA_HOME", temp_.path().string());
        folder_ = temp_.path() / "romsmith" / "default";
    }
    Environment environment_;
    TempFolder temp_;
    fs::path folder_;
};

TEST_F(DefaultMachine, FirstUseCreatesTheMachineThatTheProfileDescribes) {
    const auto result = EnsureDefaultMachine();
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(*result, folder_ / "profile.toml");

    const auto loaded = LoadProfile(*result);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    const Profile expected = ExpectedDefault(folder_);
    // The three parts are compared on their own before the whole profile, so that a mismatch
    // points at the part that differs.
    EXPECT_EQ(loaded->pci, expected.pci);
    EXPECT_EQ(loaded->gates, expected.gates);
    EXPECT_EQ(loaded->bios, expected.bios);
    EXPECT_EQ(*loaded, expected);

    const Bytes text = ReadFile(folder_ / "profile.toml");
    EXPECT_EQ(std::string(text.begin(), text.end()), DefaultProfileText());
    EXPECT_EQ(ReadFile(folder_ / "flash.bin"), BuildBiosImage(expected.bios, 256 * 1024));
    EXPECT_EQ(ReadFile(folder_ / "cmos.bin"), DefaultCmosContents(128));
    // The three entries are profile.toml, flash.bin and cmos.bin.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3)
        << "no temporary files are left behind";
}

TEST_F(DefaultMachine, LaterUseKeepsWhatIsThere) {
    ASSERT_TRUE(EnsureDefaultMachine().ok());
    // What earlier runs and the user left behind.
    const std::string profile = std::string(DefaultProfileText()) + "# my notes\n";
    // All three files now differ from what first use wrote, so a rewrite of any of them would
    // show. The added note is a TOML comment, which keeps the profile loadable.
    WriteFile(folder_ / "profile.toml", profile);
    WriteFile(folder_ / "cmos.bin", std::string(128, '\x11'));
    WriteFile(folder_ / "flash.bin", std::string(256 * 1024, '\x22'));

    const auto again = EnsureDefaultMachine();
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ(ReadFile(folder_ / "profile.toml"), Bytes(profile.begin(), profile.end()));
    EXPECT_EQ(ReadFile(folder_ / "cmos.bin"), Bytes(128, 0x11));
    EXPECT_EQ(ReadFile(folder_ / "flash.bin"), Bytes(256 * 1024, 0x22));
}

TEST_F(DefaultMachine, AMissingContentsFileIsMadeAgainAlone) {
    ASSERT_TRUE(EnsureDefaultMachine().ok());
    // Four bytes are far from the chip's 256 KB, yet the file has to stay: its presence is enough
    // for EnsureDefaultMachine to leave it alone.
    WriteFile(folder_ / "flash.bin", "kept");
    fs::remove(folder_ / "cmos.bin");
    ASSERT_TRUE(EnsureDefaultMachine().ok());
    EXPECT_EQ(ReadFile(folder_ / "cmos.bin"), DefaultCmosContents(128));
    EXPECT_EQ(ReadFile(folder_ / "flash.bin"), Bytes({'k', 'e', 'p', 't'}));
}

TEST_F(DefaultMachine, ContentsFollowAnEditedProfile) {
    // Folder and profile exist before the first call, so the profile is taken as the user's own
    // and only the contents it asks for are added.
    fs::create_directories(folder_);
    WriteFile(folder_ / "profile.toml",
              "[cmos]\nsize = 256\ncontents = \"state.cmos\"\n[flash]\nid = \"BFB5\"\n[bios]\nboard_product = \"X\"\n");
    ASSERT_TRUE(EnsureDefaultMachine().ok());
    // Name and size both come from the edited profile, and the relative name is resolved against
    // the profile's folder.
    EXPECT_EQ(ReadFile(folder_ / "state.cmos"), DefaultCmosContents(256));
    // The generated image is the default chip's size; another chip starts
    // erased, made by the machine like for any profile.
    EXPECT_FALSE(fs::exists(folder_ / "flash.bin"));
}

TEST_F(DefaultMachine, ABrokenProfileIsReportedNotReplaced) {
    fs::create_directories(folder_);
    // The text is valid TOML, but 100 is no allowed size. The file must stay byte for byte, so
    // that the user's work is not lost to a single wrong value.
    WriteFile(folder_ / "profile.toml", "[cmos]\nsize = 100\n");
    const auto result = EnsureDefaultMachine();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), (folder_ / "profile.toml").string() + ": cmos.size: must be 64, 128 or 256 (got 100)");
    EXPECT_EQ(ReadFile(folder_ / "profile.toml"),
              Bytes({'[', 'c', 'm', 'o', 's', ']', '\n', 's', 'i', 'z', 'e', ' ', '=', ' ', '1', '0', '0', '\n'}));
}

TEST_F(DefaultMachine, AFolderThatCannotBeMadeIsReported) {
    fs::create_directories(temp_.path() / "romsmith");
    // A regular file already has the folder's name, so creating the directory fails whatever
    // rights the test runs with.
    WriteFile(temp_.path() / "romsmith" / "default", "a file in the way");
    const auto result = EnsureDefaultMachine();
    ASSERT_FALSE(result.ok());
    // Only the start of the message is compared, as the reason after it depends on the system. It
    // still has to fit on one line.
    EXPECT_THAT(result.message(), StartsWith("default machine: cannot create " + folder_.string() + ": "));
    EXPECT_EQ(result.message().find('\n'), std::string::npos);
}

// Each nibble is a decimal digit: 59h gives 5 * 10 + 9 = 59. A nibble above 9 is not refused, so
// 1Ah gives 20; the test therefore checks the nibbles separately.
uint8_t FromBcd(uint8_t value) { return uint8_t((value >> 4) * 10 + (value & 0x0F)); }

TEST(DefaultCmos, HoldsARunningClockAndAValidChecksum) {
    for (uint16_t size : std::initializer_list<uint16_t>{64, 128, 256}) {
        const Bytes cmos = DefaultCmosContents(size);
        ASSERT_EQ(cmos.size(), size);
        EXPECT_EQ(cmos[0x0A], 0x26);
        // In the PC's clock chip bit 1 of this register selects 24-hour mode and a clear bit 2
        // selects BCD. The range checks below rely on both.
        EXPECT_EQ(cmos[0x0B], 0x02);
        EXPECT_EQ(cmos[0x0D], 0x80);
        // The clock registers hold valid BCD values in 24-hour mode.
        EXPECT_LT(FromBcd(cmos[0x00]), 60);
        EXPECT_LT(FromBcd(cmos[0x02]), 60);
        EXPECT_LT(FromBcd(cmos[0x04]), 24);
        EXPECT_GE(cmos[0x06], 1);
        EXPECT_LE(cmos[0x06], 7);
        EXPECT_GE(FromBcd(cmos[0x07]), 1);
        EXPECT_LE(FromBcd(cmos[0x07]), 31);
        EXPECT_GE(FromBcd(cmos[0x08]), 1);
        EXPECT_LE(FromBcd(cmos[0x08]), 12);
        // Registers 09h and 32h have no range check above, so this is where their digits are
        // checked.
        for (int reg : {0x00, 0x02, 0x04, 0x07, 0x08, 0x09, 0x32}) {
            EXPECT_LE(cmos[size_t(reg)] & 0x0F, 9) << reg;
            EXPECT_LE(cmos[size_t(reg)] >> 4, 9) << reg;
        }
        unsigned sum = 0;
        // The sum covers 10h to 2Dh and leaves out 2Eh and 2Fh, which hold it with the high byte
        // first. Thirty bytes add up to 7650 at most, so 16 bits are enough.
        for (size_t reg = 0x10; reg <= 0x2D; ++reg) sum += cmos[reg];
        // An all-zero block would match an all-zero checksum, so the comparison below means
        // something only with a sum above zero.
        EXPECT_NE(sum, 0u) << "the settings are not blank";
        EXPECT_EQ(cmos[0x2E] << 8 | cmos[0x2F], int(sum & 0xFFFF));
    }
    // The larger sizes extend the smaller ones.
    const Bytes small = DefaultCmosContents(64), full = DefaultCmosContents(256);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), full.begin()));
}

}  // namespace
}  // namespace romsmith::machine
