/*
 * Sets up the machine used by default: a folder with a profile, a CMOS file and a flash file.
 * EnsureDefaultMachine picks the folder from the environment and hands it to
 * EnsureDefaultMachineIn, which writes the built-in profile, loads it back and creates the
 * contents files that it names. Each file is made only when it is missing, so a user's edits and
 * the saved state survive later runs, and a run that stopped halfway is completed by the next one.
 */
#include "machine/default_machine.h"

#include <cstdlib>
#include <span>
#include <utility>

#include "machine/bios_image.h"
#include "machine/profile_loader.h"
#include "machine/state_file.h"

namespace romsmith::machine {
namespace {

namespace fs = std::filesystem;

// Written out byte for byte as profile.toml, so the remarks inside are the user's documentation. A
// change here reaches only folders that have no profile yet. The text must satisfy LoadProfile,
// which reads it back at once: a mistake would leave a bad file behind that later runs keep and
// fail on. The id under [flash] has to equal kDefaultFlashId, or no BIOS image is generated.
constexpr std::string_view kProfileText = R"(# RomSmith machine profile: the built-in default machine.
#
# This file describes one emulated PC. To make a machine of your own, copy
# this file into a new folder, change what you need and start RomSmith with
# --machine=PATH-TO-THE-COPY. Paths are relative to the folder of the
# profile; numbers may be written in hex (0x4C); a key that is left out takes
# its default, and a key RomSmith does not know stops the run with a message.

name = "Intel 440BX + PIIX4E, SST 39SF020A"

# The processor. class: "286", "386", "486" or "pentium" (a 486 with CPUID
# and a time-stamp counter). mode: "real", or "v86" for a CPU held in
# virtual-8086 mode by a memory manager such as EMM386. mhz clocks the
# time-stamp counter and the delay calibration.
[cpu]
class = "pentium"
mode = "real"
mhz = 450

# What DOS and its drivers offer the program. windows: Windows enhanced mode
# answers its install check. ems: the EMMXXXX0 device can be opened. xms: an
# XMS driver is loaded, whose largest free block is xms_free_kb. extended_kb
# is the memory above 1 MB. a20: "off", "on" or "stuck" (cannot be switched
# on). conventional_free_kb: free DOS memory below 640 KB.
[dos]
windows = false
ems = false
xms = true
xms_free_kb = 65536
extended_kb = 65536
a20 = "off"
conventional_free_kb = 560

# The CMOS RAM of the real-time clock: 64, 128 or 256 bytes (256 adds the
# upper bank at ports 72h/73h). contents is the file that keeps it between
# runs. read_only lists registers that ignore writes, e.g. [0x40, 0x41].
[cmos]
size = 128
contents = "cmos.bin"
read_only = []

# The flash chip at the top of the 4 GB address space. id: maker and device
# code of the emulated chip model ("BFB6": SST 39SF020A, 256 KB). contents is
# the file with the chip's bytes; initial = "bios": a file that does not
# exist yet (in this folder or a copy of it) starts as a generated BIOS image
# ("erased": all FFh).
# Faults for experiments, all off here:
#   program_fails_at = [0x1234]        chip offsets whose byte never programs
#   erase_fails_at = [0x20000]         offsets whose erase block never erases
#   stuck_zero_bits = [[0x100, 0x80]]  [offset, mask]: bits that read 0
#   write_protect = true               the chip ignores every write (WP pin)
#   id_erased = true                   ID mode answers FF FF
#   boot_block_locked = true           locked boot block (a new machine's; -UNLOCK stays)
#   lock_down = true                   firmware-hub lock registers locked down
#   power_fail_after_writes = 5000     the power fails at that write cycle
[flash]
id = "BFB6"
contents = "flash.bin"
initial = "bios"

# The PCI functions on the bus, one [[pci]] table each: at is
# bus:device.function in hex, id is vendor:device, then revision and the
# class code (class, subclass, programming interface). A card with an
# expansion ROM adds rom_kb, rom_chip (the flash chip behind it, e.g.
# "BFB5"), rom_contents (its file) and bars, e.g. ["io:0xD800",
# "mem:0xE0000000"].

# Intel 82443BX host bridge.
[[pci]]
at = "00:00.0"
id = "8086:7190"
revision = 0x02
class = 0x060000

# Intel 82443BX AGP bridge.
[[pci]]
at = "00:01.0"
id = "8086:7191"
class = 0x060400

# Intel 82371EB (PIIX4E) PCI-to-ISA bridge: it decodes the BIOS range and
# holds the flash write enable.
[[pci]]
at = "00:07.0"
id = "8086:7110"
revision = 0x02
class = 0x060100

# PIIX4E IDE controller.
[[pci]]
at = "00:07.1"
id = "8086:7111"
class = 0x010180

# PIIX4E USB controller.
[[pci]]
at = "00:07.2"
id = "8086:7112"
class = 0x0C0300

# PIIX4E power management.
[[pci]]
at = "00:07.3"
id = "8086:7113"
class = 0x068000

# Conditions that must all hold for a write cycle to reach the flash chip.
# Here: the BIOS write enable of the PIIX4E, bit 2 of its X-Bus chip select
# register at 4Eh, seen as bit 18 of the doubleword at 4Ch. Other kinds:
#   kind = "port"    with port, mask, value
#   kind = "index"   with index_port, data_port, reg, mask, value
#   kind = "superio" with reg, mask, value (needs a [superio] table)
[[gate]]
kind = "pci"
at = "00:07.0"
reg = 0x4C
mask = 0x00040000
value = 0x00040000

# A Super I/O chip answering at 2Eh or 4Eh would be described so:
#   [superio]
#   port = 0x2E
#   id = 0x8712

# What the BIOS itself shows. interface: the vendor flash routines the BIOS
# offers, "award", "ami", "asus" or "none"; with "none" the program opens the
# flash through the chipset, as it must on most boards. award_id: the 8 bytes
# at FFFFFFE8h (empty: all 00h); while they are all 00h the program takes the
# Award BIOS ID from id_text, the BIOS ID text at F000:EC71. The rest fills
# the DMI tables of the BIOS segment (dmi_revision 0x21 is DMI 2.1).
[bios]
interface = "none"
award_id = ""
id_text = "01/01/2001-i440BX-W977EF-2A69KG0JC-00"
dmi = true
dmi_revision = 0x21
bios_vendor = "Award Software International, Inc."
bios_version = "6.00 PG"
bios_date = "01/01/2001"
system_maker = "ABIT"
system_product = "BH6"
system_version = "1.0"
system_serial = "BH6-0001"
board_maker = "ABIT"
board_product = "BH6"
board_version = "1.0"

# A c't Flasher programmer card would be described so:
#   [ctflash]
#   port = 0x300
#   window = 0xCC000
#   id = "DAC1"
#   contents = "ct.bin"
)";

std::string Describe(const std::error_code& error) { return error.message(); }

// Creates file with make() when it is missing; an existing file is kept.
template <typename Make>
Result<void> CreateIfMissing(const fs::path& file, Make make) {
    std::error_code error;
    // A missing file is not an error to fs::exists; error is set only when the state cannot be
    // determined, for example in a folder that may not be searched. That case also returns false,
    // so error is tested first, or an unreadable place would be treated as a missing file.
    const bool exists = fs::exists(file, error);
    if (error) return Error("cannot look at " + file.string() + ": " + Describe(error));
    if (exists) return {};
    // Through a temporary file of its own, so an interrupted run never
    // leaves a half-written file that a later run would take as the
    // machine's.
    const std::vector<uint8_t> bytes = make();
    // make() has run only on this path, so an existing file costs no image generation.
    return dos_runtime::WriteFileAtomically(file, bytes);
}

// Packs two decimal digits into one byte, tens in the high nibble: 12 gives 1 << 4 | 2 = 12h.
// Valid for 0 to 99 only; 100 would give A0h, which is not BCD.
uint8_t Bcd(unsigned value) { return uint8_t(value / 10 << 4 | value % 10); }

}  // namespace

std::string_view DefaultProfileText() { return kProfileText; }

// Starts from all zeros, so registers not set below, such as the seconds and minutes, read 0.
// set() drops registers beyond the part's size: a 64-byte part gets nothing from 45h up. Sizes in
// kilobytes take two registers, low byte first: 15h and 16h hold 0280h, which is 640, and 17h and
// 18h hold FC00h, which is 64512 or 63 MB.
std::vector<uint8_t> DefaultCmosContents(uint16_t size) {
    std::vector<uint8_t> cmos(size, 0);
    auto set = [&](size_t reg, uint8_t value) {
        if (reg < cmos.size()) cmos[reg] = value;
    };
    // The clock: Monday, 1 January 2001, 12:00:00, BCD, 24-hour mode.
    set(0x04, Bcd(12));
    set(0x06, 2);  // day of the week, Sunday = 1
    set(0x07, Bcd(1));
    set(0x08, Bcd(1));
    set(0x09, Bcd(1));
    set(0x0A, 0x26);  // 32.768 kHz time base, 1024 Hz periodic rate
    set(0x0B, 0x02);  // 24-hour mode, BCD, no interrupts
    set(0x0D, 0x80);  // the battery is good
    // Standard settings: a 1.44 MB drive A:, hard disk C: of user type 47,
    // a coprocessor, VGA, 640 KB base memory and 63 MB above 1 MB.
    set(0x10, 0x40);
    set(0x12, 0xF0);
    set(0x14, 0x03);
    set(0x15, 0x80);
    set(0x16, 0x02);
    set(0x17, 0x00);
    set(0x18, 0xFC);
    set(0x19, 0x2F);
    // Board settings: boot sequence, typematic rate, shadowing, power
    // management; only their presence matters to a settings backup.
    set(0x1B, 0x3F);
    set(0x1D, 0x80);
    set(0x25, 0x10);
    set(0x2D, 0x20);
    // The standard CMOS checksum covers 10h to 2Dh and is stored high byte first, in 2Eh and 2Fh.
    // It must be taken after the last setting in that range. The values above add up to 03CFh, so
    // 2Eh gets 03h and 2Fh gets CFh. Changing registers from 30h up does not affect it.
    uint16_t sum = 0;
    // Reads the cells directly, without the bounds test in set(), so size must be at least 46; the
    // smallest part has 64.
    for (size_t reg = 0x10; reg <= 0x2D; ++reg) sum = uint16_t(sum + cmos[reg]);
    set(0x2E, uint8_t(sum >> 8));
    set(0x2F, uint8_t(sum));
    set(0x30, 0x00);
    set(0x31, 0xFC);
    set(0x32, Bcd(20));  // century
    set(0x35, 0x0E);
    set(0x3C, 0x40);
    set(0x45, 0x64);
    set(0x52, 0x11);
    set(0x5C, 0x80);
    set(0x7A, 0x5A);
    return cmos;
}

// Only works out the path; nothing is created or checked on the disk here.
Result<fs::path> DefaultMachineFolder() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base
    // directory rules ask.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset. With /srv/data the result is /srv/data/romsmith/default.
    if (data_home != nullptr && *data_home != '\0' && fs::path(data_home).is_absolute()) {
        return fs::path(data_home) / "romsmith" / "default";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        // The data folder that the XDG rules name for when XDG_DATA_HOME gives none.
        return fs::path(home) / ".local" / "share" / "romsmith" / "default";
    }
    return Error("no place for the default machine: neither XDG_DATA_HOME nor HOME is set");
}

Result<fs::path> EnsureDefaultMachine() {
    Result<fs::path> folder = DefaultMachineFolder();
    // The path may be taken out of the result only once ok() has been tested.
    if (!folder.ok()) return folder.error();
    return EnsureDefaultMachineIn(*folder);
}

// The order matters: the folder must exist before the profile is written, and the profile must be
// loaded before the contents files, since it names their paths, the CMOS size and the chip. A
// failure returns at once and leaves the files made so far in place.
Result<fs::path> EnsureDefaultMachineIn(const fs::path& folder) {
    auto failed = [](const std::string& why) { return Error("default machine: " + why); };
    std::error_code error;
    // Returns false for a folder that exists already, so success is judged by the error code and
    // not by the return value.
    fs::create_directories(folder, error);
    if (error) return failed("cannot create " + folder.string() + ": " + Describe(error));

    const fs::path profile_file = folder / "profile.toml";
    Result<void> created = CreateIfMissing(
        profile_file, [] { return std::vector<uint8_t>(kProfileText.begin(), kProfileText.end()); });
    if (!created.ok()) return failed(created.message());

    // The contents files follow the profile as it stands now, which the user
    // may have edited since it was written.
    Result<Profile> loaded = LoadProfile(profile_file);
    // Passed on as it is, without the prefix that failed() adds to the other messages.
    if (!loaded.ok()) return loaded.error();
    // Refers into loaded, which has to live until the last use below. The lambdas that capture it
    // run inside CreateIfMissing, so they do not outlive it.
    const Profile& profile = *loaded;

    // The size counts only for a new file. If the user later changes it in the profile, the
    // existing file is kept at its old length.
    created = CreateIfMissing(profile.cmos.contents, [&] { return DefaultCmosContents(profile.cmos.size); });
    if (!created.ok()) return failed(created.message());
    // The generated image fits the default chip only; for another chip the
    // machine starts from an erased chip as with any profile.
    if (profile.flash.id == kDefaultFlashId) {
        // Built from the [bios] values of the loaded profile, so edits made before flash.bin
        // exists show in the image; later edits do not change a file already there.
        created = CreateIfMissing(profile.flash.contents,
                                  [&] { return BuildBiosImage(profile.bios, kDefaultFlashSize); });
        if (!created.ok()) return failed(created.message());
    }
    // The path of the profile itself, not of its folder.
    return profile_file;
}

}  // namespace romsmith::machine
