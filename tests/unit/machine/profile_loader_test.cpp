/*
 * Tests the loader that turns a TOML machine description into a Profile, from both a file on disk
 * (LoadProfile) and text already in memory (ParseProfile). Successful loads are compared with a
 * Profile built by hand: FormatDefaults supplies the base, and a test then overrides what its text
 * sets. Failures are compared with the error text, which must stay on one line and start with the
 * profile's path. Two parameterised suites run over tables, one of broken texts with their
 * messages and one of sample machines, so a new case there is a new row rather than a new test.
 */
#include "machine/profile_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace romsmith::machine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Owns a fresh folder for one test: the constructor creates it on disk and the destructor deletes
// it with its contents. Declare it before any path that is used on disk, since the files last only
// as long as the object.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp needs the name to end in six X characters and overwrites them in place with a
        // unique suffix, so the pattern is a writable std::string rather than a literal.
        std::string pattern = (fs::path(::testing::TempDir()) / "profile-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal instead of throwing, because an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Takes a name relative to the folder and returns the full path, ready to pass to LoadProfile.
    // The name may contain subfolders: "m/every.toml" first creates "m".
    fs::path Write(const fs::path& name, std::string_view text) const {
        const fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        // Binary mode keeps line ends exactly as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before the path is returned and the
        // loader opens the file.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    fs::path path_;
};

// The defaults of the profile format, written out here rather than taken
// from the struct, so a changed default in the code shows up.
Profile FormatDefaults(const fs::path& folder, const std::string& name) {
    // The members pci, gates, superio and ctflash are not set here and keep the struct's own
    // initial state. The empty-profile test therefore checks those four separately.
    Profile p;
    // The name is passed without its extension, so "plain" stands for the file plain.toml, and the
    // same stem is the profile's name when the text sets none.
    p.file = folder / (name + ".toml");
    p.folder = folder;
    p.name = name;
    p.cpu = {dos_runtime::CpuClass::Pentium, dos_runtime::CpuMode::Real, 450};
    p.dos.windows = false;
    p.dos.ems = false;
    p.dos.xms = true;
    // Equal to extended_kb below, the largest value the loader accepts, since the free XMS block
    // must not exceed extended memory. A profile that lowers only extended_kb is therefore
    // refused.
    p.dos.xms_free_kb = 65536;
    p.dos.extended_kb = 65536;
    p.dos.a20 = dos_runtime::A20State::Off;
    p.dos.conventional_free_kb = 560;
    p.cmos.size = 128;
    // Default contents files lie beside the profile, not in the working folder, so the expected
    // path depends on the folder argument.
    p.cmos.contents = folder / "cmos.bin";
    p.cmos.read_only = {};
    p.flash.id = 0xBFB6;
    p.flash.contents = folder / "flash.bin";
    p.flash.faults = {};
    p.bios.interface = BiosInterface::None;
    p.bios.award_id = "";
    p.bios.id_text = "";
    p.bios.dmi = true;
    p.bios.dmi_revision = 0x21;
    p.bios.bios_vendor = "Award Software International, Inc.";
    p.bios.bios_version = "6.00 PG";
    p.bios.bios_date = "01/01/2001";
    return p;
}

TEST(ProfileLoader, EmptyProfileTakesTheDefaultsOfTheFormat) {
    TempFolder temp;
    const auto result = LoadProfile(temp.Write("plain.toml", ""));
    // ASSERT rather than EXPECT, because the lines below dereference the result and need a loaded
    // profile. The message is streamed so that a failure shows the loader's own reason.
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(*result, FormatDefaults(temp.path(), "plain"));
    // These four spell out what the comparison above cannot pin down, since FormatDefaults leaves
    // the members untouched: no functions or gates, and no optional chip unless its table appears
    // in the text.
    EXPECT_TRUE(result->pci.empty());
    EXPECT_TRUE(result->gates.empty());
    EXPECT_FALSE(result->superio.has_value());
    EXPECT_FALSE(result->ctflash.has_value());
}

// The text has to satisfy the rules that link tables, not just set keys. The pci gate names
// 00:07.0, which a [[pci]] table defines; the superio gate needs [superio]; rom_chip needs rom_kb;
// and the XMS block of 0x3C00 (15360) KB stays within the 16384 KB of extended memory. Keep these
// pairs together when editing.
constexpr std::string_view kEveryKey = R"(
name = "Every key"
[cpu]
class = "486"
mode = "v86"
mhz = 66
[dos]
windows = true
ems = true
xms = true
xms_free_kb = 0x3C00
extended_kb = 16384
a20 = "stuck"
conventional_free_kb = 0x200
[cmos]
size = 256
contents = "state/cmos.dat"
read_only = [0x40, 0xFF]
[flash]
id = "01a4"
contents = "/roms/am29f040.bin"
program_fails_at = [0x1234, 0x7FFFF]
erase_fails_at = [0x10000]
stuck_zero_bits = [[0x100, 0x80], [0x3FFFF, 0x01]]
write_protect = true
id_erased = true
boot_block_locked = true
lock_down = true
power_fail_after_writes = 5000
[[pci]]
at = "00:07.0"
id = "8086:7110"
revision = 0x02
class = 0x060100
[[pci]]
at = "01:0A.7"
id = "10ec:8139"
revision = 0x10
class = 0x020000
rom_kb = 64
rom_chip = "BFB5"
rom_contents = "../nic.bin"
bars = ["io:0xD800", "mem:0xE0000000", "mem:E1000010"]
[[pci]]
at = "00:0b.0"
id = "1106:3043"
rom_kb = 32
[[gate]]
kind = "pci"
at = "00:07.0"
reg = 0x4C
mask = 0x00040000
value = 0x00040000
[[gate]]
kind = "port"
port = 0x0E0
mask = 0x80
value = 0x00
[[gate]]
kind = "index"
index_port = 0x22
data_port = 0x23
reg = 0x1C
mask = 0x0C
value = 0x04
[[gate]]
kind = "superio"
reg = 0x24
mask = 0x02
value = 0x02
[superio]
port = 0x4E
id = 0x8712
[bios]
interface = "award"
award_id = "2A69KA1U"
id_text = "05/25/2000-i440BX-8671-2A69KA1UC-00"
dmi = false
dmi_revision = 0x23
bios_vendor = "Phoenix Technologies, LTD"
bios_version = "4.51 PG"
bios_date = "12/31/1999"
system_maker = "S-Maker"
system_product = "S-Product"
system_version = "S-Version"
system_serial = "S-Serial"
board_maker = "MSI"
board_product = "MS-6380"
board_version = "2.0"
[ctflash]
port = 0x280
window = 0xD8000
id = "1F5B"
contents = "ct/card.bin"
)";

// Numbers are written in both notations in the text and mostly in the other one below, so the
// comparison also proves the conversion: 0x3C00 must arrive as 15360 and 0x200 as 512.
TEST(ProfileLoader, ReadsEveryKeyInDecimalAndHex) {
    TempFolder temp;
    const auto result = LoadProfile(temp.Write("m/every.toml", kEveryKey));
    ASSERT_TRUE(result.ok()) << result.message();
    const Profile& p = *result;
    // The profile sits one level down, in "m", so that paths relative to the profile can be told
    // from paths relative to the temporary folder. "../nic.bin" must climb out of "m" to reach the
    // latter.
    const fs::path folder = temp.path() / "m";

    // Starting from the defaults means that only the overrides below need listing; the file and
    // folder members keep the values computed here.
    Profile expected = FormatDefaults(folder, "every");
    expected.name = "Every key";
    expected.cpu = {dos_runtime::CpuClass::I486, dos_runtime::CpuMode::V86, 66};
    // Filled by position: windows, ems, xms, free XMS KB, extended KB, A20 state, free
    // conventional KB. Reordering the struct's members would silently shift these values, as three
    // are booleans and others are plain numbers.
    expected.dos = {true, true, true, 15360, 16384, dos_runtime::A20State::Stuck, 512};
    // 0xFF is the last register of a 256-byte CMOS, so this is the upper bound for read_only. It
    // would be refused with the default size of 128, where the limit is 0x7F.
    expected.cmos = {256, folder / "state/cmos.dat", {0x40, 0xFF}};
    // Written "01a4" in the text: the hex digits of a chip id may be lower case.
    expected.flash.id = 0x01A4;
    // An absolute path is kept as it is, without the profile's folder in front.
    expected.flash.contents = "/roms/am29f040.bin";
    // By position: offsets where programming fails, offsets where erasing fails, pairs of offset
    // and stuck-bit mask, then the four flags from write_protect to lock_down in the order of the
    // text, and last the write count for the power failure.
    expected.flash.faults = {
        {0x1234, 0x7FFFF}, {0x10000}, {{0x100, 0x80}, {0x3FFFF, 0x01}}, true, true, true, true, 5000};
    // A function without an expansion ROM. The ROM members stay at their initial values, so the
    // loader must not invent a contents file for it.
    PciFunctionProfile isa;
    isa.at = {0, 7, 0};
    isa.vendor = 0x8086;
    isa.device = 0x7110;
    isa.revision = 2;
    isa.class_code = 0x060100;
    PciFunctionProfile nic;
    // The address is hexadecimal, bus:device.function, so "0A" is device 10. Function 7 is the
    // highest one accepted.
    nic.at = {1, 0x0A, 7};
    nic.vendor = 0x10EC;
    nic.device = 0x8139;
    nic.revision = 0x10;
    nic.class_code = 0x020000;
    nic.rom_kb = 64;
    nic.rom_chip = 0xBFB5;
    nic.rom_contents = temp.path() / "nic.bin";
    // The flag is true for an "io:" entry and false for "mem:". The third entry has no 0x prefix
    // in the text, which must give the same kind of result as the prefixed ones.
    nic.bars = {{true, 0xD800}, {false, 0xE0000000}, {false, 0xE1000010}};
    // Sets a ROM size but no chip, contents, revision or class, to show what the loader fills in
    // when only rom_kb is present.
    PciFunctionProfile plain_rom;
    plain_rom.at = {0, 0x0B, 0};
    plain_rom.vendor = 0x1106;
    plain_rom.device = 0x3043;
    plain_rom.rom_kb = 32;
    // The default ROM file is named after the function's address, in upper-case hex with dashes:
    // "00:0b.0" gives rom-00-0B-0.bin. Since one address cannot be used twice, two such defaults
    // do not collide.
    plain_rom.rom_contents = folder / "rom-00-0B-0.bin";
    expected.pci = {isa, nic, plain_rom};

    // One gate of each kind follows. Each sets only the members its kind uses and leaves the
    // others at their initial values, so a loader that filled in an unrelated member would fail
    // the comparison.
    GateProfile pci_gate;
    pci_gate.kind = GateKind::Pci;
    pci_gate.at = {0, 7, 0};
    pci_gate.reg = 0x4C;
    pci_gate.mask = 0x00040000;
    pci_gate.value = 0x00040000;
    GateProfile port_gate;
    port_gate.kind = GateKind::Port;
    port_gate.port = 0xE0;
    port_gate.mask = 0x80;
    // A value of 0 is valid as long as the mask is not 0: this gate asks for bit 7 of port 0xE0 to
    // be clear.
    port_gate.value = 0;
    GateProfile index_gate;
    index_gate.kind = GateKind::Index;
    index_gate.index_port = 0x22;
    index_gate.data_port = 0x23;
    index_gate.reg = 0x1C;
    index_gate.mask = 0x0C;
    index_gate.value = 0x04;
    GateProfile superio_gate;
    superio_gate.kind = GateKind::SuperIo;
    superio_gate.reg = 0x24;
    superio_gate.mask = 0x02;
    superio_gate.value = 0x02;
    // The order matters, because vectors compare element by element and the loader must keep the
    // order of the tables in the text.
    expected.gates = {pci_gate, port_gate, index_gate, superio_gate};
    expected.superio = SuperIoProfile{0x4E, 0x8712};

    // Another list filled by position, in the same order as the keys of [bios] in the text. Most
    // entries are strings, so two swapped ones would still compile.
    expected.bios = {BiosInterface::Award,
                     "2A69KA1U",
                     "05/25/2000-i440BX-8671-2A69KA1UC-00",
                     false,
                     0x23,
                     "Phoenix Technologies, LTD",
                     "4.51 PG",
                     "12/31/1999",
                     "S-Maker",
                     "S-Product",
                     "S-Version",
                     "S-Serial",
                     "MSI",
                     "MS-6380",
                     "2.0"};
    expected.ctflash = CtFlashProfile{0x280, 0xD8000, 0x1F5B, folder / "ct/card.bin"};

    // Field by field first, so a failure names the part that differs.
    EXPECT_EQ(p.cpu, expected.cpu);
    EXPECT_EQ(p.dos, expected.dos);
    EXPECT_EQ(p.cmos, expected.cmos);
    EXPECT_EQ(p.flash, expected.flash);
    // Stops the test on a wrong count, because the next lines index the vector without a bounds
    // check.
    ASSERT_EQ(p.pci.size(), 3u);
    EXPECT_EQ(p.pci[0], expected.pci[0]);
    EXPECT_EQ(p.pci[1], expected.pci[1]);
    EXPECT_EQ(p.pci[2], expected.pci[2]);
    EXPECT_EQ(p.gates, expected.gates);
    EXPECT_EQ(p.superio, expected.superio);
    EXPECT_EQ(p.bios, expected.bios);
    EXPECT_EQ(p.ctflash, expected.ctflash);
    // Covers the members not compared above, such as name, file and folder, and any member added
    // to Profile later that takes part in its equality.
    EXPECT_EQ(p, expected);
}

TEST(ProfileLoader, CtFlashTableAloneTakesItsDefaults) {
    TempFolder temp;
    const auto result = LoadProfile(temp.Write("ct.toml", "[ctflash]\n"));
    ASSERT_TRUE(result.ok()) << result.message();
    // Comparing the optional with a plain value also fails when it is empty. The outer parentheses
    // keep the macro from splitting the braced list at its commas. The default window is a valid
    // step: 0xC0000 + 3 * 0x4000 = 0xCC000.
    EXPECT_EQ(result->ctflash, (CtFlashProfile{0x300, 0xCC000, 0xDAC1, temp.path() / "ct.bin"}));
}

TEST(ProfileLoader, RelativeProfilePathResolvesAgainstTheWorkingFolder) {
    // ParseProfile works on the text it is given and uses the path only to name and resolve
    // things, so neither machines/m.toml nor the folder "sub" has to exist.
    const auto result = ParseProfile("[cmos]\ncontents = \"sub/../c.bin\"\n", "machines/m.toml");
    ASSERT_TRUE(result.ok()) << result.message();
    const fs::path folder = fs::current_path() / "machines";
    EXPECT_EQ(result->file, folder / "m.toml");
    EXPECT_EQ(result->folder, folder);
    // The result must already be normalised, with "sub/.." removed, because path equality compares
    // the spelling and does not look at the disk.
    EXPECT_EQ(result->cmos.contents, folder / "c.bin");
    EXPECT_EQ(result->flash.contents, folder / "flash.bin");
}

struct Refusal {
    // Shown when a case fails and also turned into the test's name, so it must stay unique after
    // every character other than a letter or digit has become an underscore.
    std::string what;
    // May break more than one rule; the expected error is then the one the loader reports first. A
    // gate with only a port lacks both kind and mask, and the answer must be about kind.
    // Reordering checks in the loader can therefore change these results.
    std::string text;
    std::string error;  // the whole line, for a profile named machine.toml
};

// Offending numbers are mostly echoed in the notation of the text, so size = 0x41 gives "got 0x41"
// while the limits keep their own notation. Some limits depend on other keys: read_only ends at
// 0x7F for the default CMOS and at 0x3F for 64 bytes. Others rest on defaults: extended_kb = 1024
// fails only because xms_free_kb is still 65536. Changing a default can thus change a message. PCI
// addresses are hex, so "00:20.0" is device 32, one too many.
const Refusal kRefusals[] = {
    // Keys that the format does not know, at every level.
    {"unknown top-level key", "colour = 1", "machine.toml: colour: unknown key"},
    {"unknown key in a section", "[cmos]\nsise = 64", "machine.toml: cmos.sise: unknown key"},
    {"unknown sub-table", "[cpu.cache]\nsize = 1", "machine.toml: cpu.cache: unknown key"},
    {"unknown key in the first [[pci]]", "[[pci]]\nat = \"00:00.0\"\nid = \"8086:7190\"\nvendor = 1",
     "machine.toml: pci[0].vendor: unknown key"},
    {"unknown key in the second [[pci]]",
     "[[pci]]\nat = \"00:00.0\"\nid = \"8086:7190\"\n[[pci]]\nat = \"00:01.0\"\nid = \"8086:7191\"\nirq = 5",
     "machine.toml: pci[1].irq: unknown key"},
    {"key of another gate kind", "[[gate]]\nkind = \"port\"\nport = 0xE0\nat = \"00:07.0\"\nmask = 1\nvalue = 1",
     "machine.toml: gate[0].at: unknown key for a gate of kind \"port\""},
    {"unknown key in [bios]", "[bios]\nvendor = \"x\"", "machine.toml: bios.vendor: unknown key"},
    {"unknown key in [superio]", "[superio]\nid = 1\nchip = 2", "machine.toml: superio.chip: unknown key"},
    {"unknown key in [ctflash]", "[ctflash]\nsize = 1", "machine.toml: ctflash.size: unknown key"},

    // Values of the wrong kind.
    {"string for a number", "[cpu]\nmhz = \"fast\"", "machine.toml: cpu.mhz: must be an integer (got a string)"},
    {"float for a number", "[cmos]\nsize = 128.0",
     "machine.toml: cmos.size: must be an integer (got a floating-point number)"},
    {"number for a boolean", "[dos]\nxms = 1", "machine.toml: dos.xms: must be true or false (got an integer)"},
    {"number for a string", "name = 5", "machine.toml: name: must be a string (got an integer)"},
    {"value for a section", "cmos = 5", "machine.toml: cmos: must be a table ([cmos]) (got an integer)"},
    {"table for [[pci]]", "[pci]\nat = \"00:00.0\"",
     "machine.toml: pci: must be an array of tables ([[pci]]) (got a table)"},
    {"array of numbers for [[gate]]", "gate = [1]", "machine.toml: gate[0]: must be a table (got an integer)"},
    {"number in a register list", "[cmos]\nread_only = [\"40\"]",
     "machine.toml: cmos.read_only[0]: must be an integer (got a string)"},
    {"number for a chip id", "[flash]\nid = 0xBFB6",
     "machine.toml: flash.id: must be a string: 4 hex digits, maker and device code, like \"BFB6\" (got an "
     "integer)"},
    {"date for a string", "[bios]\nbios_date = 2001-01-01",
     "machine.toml: bios.bios_date: must be a string (got a date)"},

    // Values out of range.
    {"cmos size", "[cmos]\nsize = 100", "machine.toml: cmos.size: must be 64, 128 or 256 (got 100)"},
    {"cmos size in hex", "[cmos]\nsize = 0x41", "machine.toml: cmos.size: must be 64, 128 or 256 (got 0x41)"},
    {"read-only register beyond the default CMOS", "[cmos]\nread_only = [0x40, 0x80]",
     "machine.toml: cmos.read_only[1]: must be from 0x00 to 0x7F (got 0x80)"},
    {"read-only register beyond a 64-byte CMOS", "[cmos]\nsize = 64\nread_only = [64]",
     "machine.toml: cmos.read_only[0]: must be from 0x00 to 0x3F (got 64)"},
    {"cpu class", "[cpu]\nclass = \"586\"",
     "machine.toml: cpu.class: must be \"286\", \"386\", \"486\" or \"pentium\" (got \"586\")"},
    {"cpu mode", "[cpu]\nmode = \"protected\"",
     "machine.toml: cpu.mode: must be \"real\" or \"v86\" (got \"protected\")"},
    {"cpu clock", "[cpu]\nmhz = 0", "machine.toml: cpu.mhz: must be from 1 to 10000 (got 0)"},
    {"flash start", "[flash]\ninitial = \"random\"",
     "machine.toml: flash.initial: must be \"erased\" or \"bios\" (got \"random\")"},
    {"a20 state", "[dos]\na20 = \"half\"",
     "machine.toml: dos.a20: must be \"off\", \"on\" or \"stuck\" (got \"half\")"},
    {"conventional memory", "[dos]\nconventional_free_kb = 641",
     "machine.toml: dos.conventional_free_kb: must be from 0 to 640 (got 641)"},
    {"negative memory", "[dos]\nextended_kb = -1", "machine.toml: dos.extended_kb: must be from 0 to 3145728 (got -1)"},
    {"xms block beyond extended memory", "[dos]\nextended_kb = 1024",
     "machine.toml: dos.xms_free_kb: must not exceed dos.extended_kb (1024) (got 65536)"},
    {"bios interface", "[bios]\ninterface = \"phoenix\"",
     "machine.toml: bios.interface: must be \"award\", \"ami\", \"asus\" or \"none\" (got \"phoenix\")"},
    {"award id of 9 characters", "[bios]\naward_id = \"2A69KA1UC\"",
     "machine.toml: bios.award_id: must be at most 8 characters (got 9)"},
    {"id text of 81 characters", "[bios]\nid_text = \"" + std::string(81, 'x') + "\"",
     "machine.toml: bios.id_text: must be at most 80 characters (got 81)"},
    {"DMI string of 256 characters", "[bios]\nsystem_product = \"" + std::string(256, 'x') + "\"",
     "machine.toml: bios.system_product: must be at most 255 characters (got 256)"},
    {"dmi revision", "[bios]\ndmi_revision = 0x100",
     "machine.toml: bios.dmi_revision: must be from 0x00 to 0xFF (got 0x100)"},
    {"NUL in a DMI string", "[bios]\nboard_maker = \"A\\u0000B\"",
     "machine.toml: bios.board_maker: must not hold a NUL character"},
    {"stuck bits mask", "[flash]\nstuck_zero_bits = [[0x10, 0x100]]",
     "machine.toml: flash.stuck_zero_bits[0][1]: must be from 0x01 to 0xFF (got 0x100)"},
    {"stuck bits not a pair", "[flash]\nstuck_zero_bits = [[0x10]]",
     "machine.toml: flash.stuck_zero_bits[0]: must be an [offset, mask] pair (got 1 values)"},
    {"stuck bits flat", "[flash]\nstuck_zero_bits = [0x10, 0x80]",
     "machine.toml: flash.stuck_zero_bits[0]: must be an [offset, mask] pair (got an integer)"},
    {"negative fault offset", "[flash]\nprogram_fails_at = [-1]",
     "machine.toml: flash.program_fails_at[0]: must be from 0x00 to 0xFFFFFFFF (got -1)"},
    {"empty contents name", "[flash]\ncontents = \"\"", "machine.toml: flash.contents: must name a file (got \"\")"},
    {"superio port", "[superio]\nport = 0x3F0\nid = 0x8712",
     "machine.toml: superio.port: must be 0x2E or 0x4E (got 0x3F0)"},
    {"superio without id", "[superio]\nport = 0x2E", "machine.toml: superio.id: missing (the chip's ID, like 0x8712)"},
    {"ct window between steps", "[ctflash]\nwindow = 0xCD000",
     "machine.toml: ctflash.window: must be 0xC0000 plus a multiple of 0x4000, up to 0xDC000 (got 0xCD000)"},
    {"ct port beyond ISA", "[ctflash]\nport = 0x400",
     "machine.toml: ctflash.port: must be from 0x01 to 0x3FF (got 0x400)"},

    // Chip ids.
    {"short chip id", "[flash]\nid = \"BFB\"",
     "machine.toml: flash.id: must be 4 hex digits, maker and device code, like \"BFB6\" (got \"BFB\")"},
    {"chip id with a non-hex digit", "[flash]\nid = \"BFBG\"",
     "machine.toml: flash.id: must be 4 hex digits, maker and device code, like \"BFB6\" (got \"BFBG\")"},
    {"chip id with a prefix", "[ctflash]\nid = \"0xDAC1\"",
     "machine.toml: ctflash.id: must be 4 hex digits, maker and device code, like \"BFB6\" (got \"0xDAC1\")"},
    {"rom chip id", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nrom_kb = 64\nrom_chip = \"BF-5\"",
     "machine.toml: pci[0].rom_chip: must be 4 hex digits, maker and device code, like \"BFB6\" (got \"BF-5\")"},

    // PCI functions.
    {"device 32", "[[pci]]\nat = \"00:20.0\"\nid = \"8086:7110\"",
     "machine.toml: pci[0].at: must be bus:device.function in hex with device below 20 and function below 8, "
     "like \"00:07.0\" (got \"00:20.0\")"},
    {"function 8", "[[pci]]\nat = \"00:07.8\"\nid = \"8086:7110\"",
     "machine.toml: pci[0].at: must be bus:device.function in hex with device below 20 and function below 8, "
     "like \"00:07.0\" (got \"00:07.8\")"},
    {"short at", "[[pci]]\nat = \"0:7.0\"\nid = \"8086:7110\"",
     "machine.toml: pci[0].at: must be bus:device.function in hex with device below 20 and function below 8, "
     "like \"00:07.0\" (got \"0:7.0\")"},
    {"at with wrong separators", "[[pci]]\nat = \"00.07:0\"\nid = \"8086:7110\"",
     "machine.toml: pci[0].at: must be bus:device.function in hex with device below 20 and function below 8, "
     "like \"00:07.0\" (got \"00.07:0\")"},
    {"missing at", "[[pci]]\nid = \"8086:7110\"",
     "machine.toml: pci[0].at: missing (bus:device.function, like \"00:07.0\")"},
    {"missing id", "[[pci]]\nat = \"00:07.0\"", "machine.toml: pci[0].id: missing (vendor:device, like \"8086:7110\")"},
    {"id with a dash", "[[pci]]\nat = \"00:07.0\"\nid = \"8086-7110\"",
     "machine.toml: pci[0].id: must be vendor:device in hex, like \"8086:7110\" (vendor FFFF means no device) "
     "(got \"8086-7110\")"},
    {"vendor FFFF", "[[pci]]\nat = \"00:07.0\"\nid = \"FFFF:7110\"",
     "machine.toml: pci[0].id: must be vendor:device in hex, like \"8086:7110\" (vendor FFFF means no device) "
     "(got \"FFFF:7110\")"},
    {"one function twice",
     "[[pci]]\nat = \"00:07.0\"\nid = \"8086:7110\"\n[[pci]]\nat = \"00:07.0\"\nid = \"8086:7111\"",
     "machine.toml: pci[1].at: \"00:07.0\" is already taken by pci[0]"},
    {"revision", "[[pci]]\nat = \"00:07.0\"\nid = \"8086:7110\"\nrevision = 256",
     "machine.toml: pci[0].revision: must be from 0x00 to 0xFF (got 256)"},
    {"class code", "[[pci]]\nat = \"00:07.0\"\nid = \"8086:7110\"\nclass = 0x1000000",
     "machine.toml: pci[0].class: must be from 0x00 to 0xFFFFFF (got 0x1000000)"},
    {"rom size not a power of two", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nrom_kb = 48",
     "machine.toml: pci[0].rom_kb: must be 0 or a power of two from 2 to 16384 (got 48)"},
    {"rom chip without a rom", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nrom_chip = \"BFB5\"",
     "machine.toml: pci[0].rom_chip: needs an expansion ROM (rom_kb)"},
    {"unaligned io bar", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nbars = [\"io:0xD801\"]",
     "machine.toml: pci[0].bars[0]: must be \"io:\" with a port that is a multiple of 4, or \"mem:\" with an "
     "address that is a multiple of 16, in hex, like \"io:0xD800\" (got \"io:0xD801\")"},
    {"io bar beyond 64 K", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nbars = [\"mem:0xE0000000\", \"io:0x10000\"]",
     "machine.toml: pci[0].bars[1]: must be \"io:\" with a port that is a multiple of 4, or \"mem:\" with an "
     "address that is a multiple of 16, in hex, like \"io:0xD800\" (got \"io:0x10000\")"},
    {"bar of an unknown space", "[[pci]]\nat = \"00:0A.0\"\nid = \"10EC:8139\"\nbars = [\"port:0xD800\"]",
     "machine.toml: pci[0].bars[0]: must be \"io:\" with a port that is a multiple of 4, or \"mem:\" with an "
     "address that is a multiple of 16, in hex, like \"io:0xD800\" (got \"port:0xD800\")"},

    // Gates.
    {"gate without kind", "[[gate]]\nport = 0xE0",
     "machine.toml: gate[0].kind: missing (\"pci\", \"port\", \"index\" or \"superio\")"},
    {"gate of unknown kind", "[[gate]]\nkind = \"magic\"",
     "machine.toml: gate[0].kind: must be \"pci\", \"port\", \"index\" or \"superio\" (got \"magic\")"},
    {"gate without mask", "[[gate]]\nkind = \"port\"\nport = 0xE0\nvalue = 1",
     "machine.toml: gate[0].mask: missing (the bits that decide)"},
    {"pci gate on a missing function", "[[gate]]\nkind = \"pci\"\nat = \"00:07.0\"\nreg = 0x4C\nmask = 4\nvalue = 4",
     "machine.toml: gate[0].at: no [[pci]] table has at = \"00:07.0\""},
    {"pci gate on a byte register",
     "[[pci]]\nat = \"00:07.0\"\nid = \"8086:7110\"\n[[gate]]\nkind = \"pci\"\nat = \"00:07.0\"\nreg = 0x4E\nmask = "
     "4\nvalue = 4",
     "machine.toml: gate[0].reg: must be a doubleword register, a multiple of 4 (got 0x4E)"},
    {"byte gate with a wide mask", "[[gate]]\nkind = \"port\"\nport = 0xE0\nmask = 0x100\nvalue = 0",
     "machine.toml: gate[0].mask: must be from 0x00 to 0xFF (got 0x100)"},
    {"gate value outside its mask", "[[gate]]\nkind = \"port\"\nport = 0xE0\nmask = 0x0F\nvalue = 0x10",
     "machine.toml: gate[0].value: has bits outside the mask (value 0x10, mask 0xF), so the gate could never hold"},
    {"gate with mask 0", "[[gate]]\nkind = \"port\"\nport = 0xE0\nmask = 0\nvalue = 0",
     "machine.toml: gate[0].mask: must not be 0 (the gate would always hold)"},
    {"index gate on one port",
     "[[gate]]\nkind = \"index\"\nindex_port = 0x22\ndata_port = 0x22\nreg = 1\nmask = 1\nvalue = 1",
     "machine.toml: gate[0].data_port: must differ from index_port (got 0x22)"},
    {"superio gate without a chip", "[[gate]]\nkind = \"superio\"\nreg = 0x24\nmask = 2\nvalue = 2",
     "machine.toml: gate[0].kind: a \"superio\" gate needs a [superio] table"},
    // A quoted key may hold a line end; the refusal stays one line.
    {"unknown key with a line end in it", "\"bad\\nname\" = 1", "machine.toml: bad name: unknown key"},
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same one
// as Refusal. It prints the short description in place of the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.what; }

class ProfileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ProfileRefusal, IsOneLineNamingFileKeyAndProblem) {
    const auto result = ParseProfile(GetParam().text, "machine.toml");
    ASSERT_FALSE(result.ok());
    // Compares the whole message, so wording, key path and quoted value are all part of what is
    // tested. The file appears as it was passed, "machine.toml", not as an absolute path.
    EXPECT_EQ(result.message(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ProfileRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& instance) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name and requires the names to differ within a suite.
                             // "unknown key in [bios]" becomes unknown_key_in__bios_.
                             std::string name;
                             // The cast keeps the argument of isalnum non-negative; a plain char
                             // may be negative, which that function does not allow.
                             for (char c : instance.param.what) name += std::isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

TEST(ProfileLoader, SyntaxErrorNamesFileAndLine) {
    // The unclosed bracket is on the third line, after a name and an empty line, so the expected
    // number proves that empty lines are counted.
    const auto result = ParseProfile("name = \"x\"\n\n[cpu\nmhz = 3\n", "machine.toml");
    ASSERT_FALSE(result.ok());
    EXPECT_THAT(result.message(), StartsWith("machine.toml:3: "));
    // Only the prefix is fixed, since the rest describes the syntax problem in words this test
    // does not pin. Something must follow the prefix, and it must not contain a line break.
    EXPECT_GT(result.message().size(), std::string_view("machine.toml:3: ").size());
    EXPECT_EQ(result.message().find('\n'), std::string::npos);
}

TEST(ProfileLoader, DuplicateKeyIsASyntaxError) {
    const auto result = ParseProfile("[cmos]\nsize = 64\nsize = 128\n", "machine.toml");
    ASSERT_FALSE(result.ok());
    // The line reported is that of the second "size", where the clash appears, not that of the
    // first.
    EXPECT_THAT(result.message(), StartsWith("machine.toml:3: "));
}

TEST(ProfileLoader, TwoDevicesOnOneFileAreRefused) {
    // The text never mentions the CMOS file. "./cmos.bin" normalises to /m/cmos.bin, which is the
    // default of cmos.contents, so the check must run on resolved paths after the defaults are
    // filled in.
    const auto result = ParseProfile("[flash]\ncontents = \"./cmos.bin\"\n", "/m/machine.toml");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), "/m/machine.toml: flash.contents: names the same file as cmos.contents (/m/cmos.bin)");

    // The profile counts as a taken file too; otherwise a device's contents could be written over
    // the description it came from.
    const auto profile_itself = ParseProfile("[ctflash]\ncontents = \"machine.toml\"\n", "/m/machine.toml");
    ASSERT_FALSE(profile_itself.ok());
    EXPECT_EQ(profile_itself.message(),
              "/m/machine.toml: ctflash.contents: names the same file as the profile (/m/machine.toml)");
}

TEST(ProfileLoader, MissingOrUnreadableFileIsOneLine) {
    TempFolder temp;
    const fs::path missing = temp.path() / "none.toml";
    // The reason after the colon is the system's text for a missing file, so this line expects the
    // wording used on POSIX systems.
    EXPECT_EQ(LoadProfile(missing).message(), missing.string() + ": cannot open: No such file or directory");
    // A folder exists, so it gets a message of its own instead of the one for a failed open.
    EXPECT_EQ(LoadProfile(temp.path()).message(), temp.path().string() + ": is a folder, not a profile");
}

// The sample machines that the end-to-end tests run on.
struct Sample {
    // File name within tests/machines. The view does not own its characters, so it must refer to a
    // string literal or other storage that outlives the tests.
    std::string_view file;
    std::function<bool(const Profile&)> differs;  // what sets it apart from the defaults
};

void PrintTo(const Sample& s, std::ostream* out) { *out << s.file; }

class SampleMachine : public ::testing::TestWithParam<Sample> {};

TEST_P(SampleMachine, LoadsWithItsOwnContentsFiles) {
    // ROMSMITH_SOURCE_DIR must be defined at compile time as the root of the source tree, so the
    // samples are found whatever the working folder is.
    const fs::path file = fs::path(ROMSMITH_SOURCE_DIR) / "tests/machines" / GetParam().file;
    const auto result = LoadProfile(file);
    ASSERT_TRUE(result.ok()) << result.message();
    // Guards the sample's purpose: a file that still loads but has lost the setting it exists for
    // would let the tests relying on it pass for the wrong reason.
    EXPECT_TRUE(GetParam().differs(*result));
    // Each sample keeps its state in files of its own, so samples never share
    // a CMOS or a flash chip.
    const std::string stem = file.stem().string();
    // For a20-stuck.toml this is a20-stuck.cmos.bin. The format's default would be plain cmos.bin,
    // so each sample has to set both contents keys explicitly.
    EXPECT_EQ(result->cmos.contents, file.parent_path() / (stem + ".cmos.bin"));
    EXPECT_EQ(result->flash.contents, file.parent_path() / (stem + ".flash.bin"));
}

// A new row needs a file in tests/machines that names its two contents files after itself, and a
// check for its special setting.
const Sample kSamples[] = {
    {"cmos64.toml", [](const Profile& p) { return p.cmos.size == 64; }},
    {"cmos256.toml", [](const Profile& p) { return p.cmos.size == 256; }},
    {"readonly-cmos.toml", [](const Profile& p) { return p.cmos.read_only == std::vector<uint8_t>{0x40}; }},
    {"windows.toml", [](const Profile& p) { return p.dos.windows; }},
    {"v86.toml", [](const Profile& p) { return p.cpu.mode == dos_runtime::CpuMode::V86; }},
    {"cpu386.toml", [](const Profile& p) { return p.cpu.cpu_class == dos_runtime::CpuClass::I386; }},
    {"noxms.toml", [](const Profile& p) { return !p.dos.xms; }},
    {"a20-stuck.toml", [](const Profile& p) { return p.dos.a20 == dos_runtime::A20State::Stuck; }},
    {"nopci.toml", [](const Profile& p) { return p.pci.empty() && p.gates.empty(); }},
};

INSTANTIATE_TEST_SUITE_P(Samples, SampleMachine, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& instance) {
                             // The name stops at the first dot and dashes become underscores:
                             // "a20-stuck.toml" gives a20_stuck. Two samples that differ only
                             // after the first dot would get the same name, which GoogleTest
                             // refuses.
                             std::string name;
                             for (char c : instance.param.file.substr(0, instance.param.file.find('.')))
                                 name += std::isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace romsmith::machine
