/*
 * Turns TOML text into a Profile and stops at the first mistake. LoadProfile reads the file's
 * bytes and hands them to ParseProfile, which parses the TOML, sets the defaults that depend on
 * where the file lies and runs ReadProfile over the tables. ReadProfile gives each table to its
 * section reader; they share one TomlReader and fill the same Profile. The order matters: gates
 * are checked against the PCI functions and Super I/O chip already stored, and the contents files
 * are compared last, once their paths are settled.
 */
#include "machine/profile_loader.h"

#include <toml++/toml.h>

#include <array>
#include <utility>
#include <vector>

#include "dos_runtime/whole_file.h"
#include "machine/profile_reading/sections.h"
#include "machine/profile_reading/toml_reader.h"

namespace romsmith::machine {
namespace {

namespace fs = std::filesystem;
using profile_reading::PciAddressText;
using profile_reading::Quoted;
using profile_reading::ReadBios;
using profile_reading::ReadCmos;
using profile_reading::ReadCpu;
using profile_reading::ReadCtFlash;
using profile_reading::ReadDos;
using profile_reading::ReadFlash;
using profile_reading::ReadGate;
using profile_reading::ReadPciFunction;
using profile_reading::ReadSuperIo;
using profile_reading::Scope;
using profile_reading::TomlReader;

// ReadProfile checks the top level against this list before reading anything, so a new section
// needs its key here as well as a reader.
constexpr std::array<std::string_view, 10> kTopKeys = {"name", "cpu",  "dos",     "cmos", "flash",
                                                       "pci",  "gate", "superio", "bios", "ctflash"};

constexpr size_t kMaxName = 255;

// One file under two names (a symbolic or hard link) is the same file too.
bool SameFile(const fs::path& a, const fs::path& b) {
    // Equal paths match without a stamp. Otherwise both stamps must exist and agree on device and
    // inode; with either one missing, the two names count as different files.
    if (a == b) return true;
    const std::optional<dos_runtime::FileStamp> first = dos_runtime::StampOf(a), second = dos_runtime::StampOf(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

// Two devices backed by one file would overwrite each other's contents.
Result<void> DistinctContents(const TomlReader& r, const Profile& p) {
    // The profile's own path is in the list, so no contents key can name the profile itself.
    std::vector<std::pair<std::string, fs::path>> files = {
        {"the profile", p.file}, {"cmos.contents", p.cmos.contents}, {"flash.contents", p.flash.contents}};
    for (size_t i = 0; i < p.pci.size(); ++i) {
        // A function with rom_kb 0 has no expansion ROM, so its rom_contents takes no part in the
        // comparison.
        if (p.pci[i].rom_kb != 0) {
            files.push_back({TomlReader::IndexName("pci", i) + ".rom_contents", p.pci[i].rom_contents});
        }
    }
    if (p.ctflash) files.push_back({"ctflash.contents", p.ctflash->contents});
    // Each entry is compared with those before it, so the later key gets the blame: if
    // cmos.contents (1) and flash.contents (2) match, the refusal is on flash.contents and
    // mentions cmos.contents.
    for (size_t i = 1; i < files.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (SameFile(files[i].second, files[j].second)) {
                return r.Fail(files[i].first,
                              "names the same file as " + files[j].first + " (" + files[i].second.string() + ")");
            }
        }
    }
    return {};
}

// The first mistake found, in the order later sections rely on.
Result<void> ReadProfile(TomlReader& r, const toml::table& root, Profile& p) {
    const Scope top{root, ""};
    TRY(r.KnownKeys(top, kTopKeys));
    TRY(r.String(top, "name", kMaxName, p.name));

    // An absent table counts as success and leaves the defaults already in the target. Sections
    // whose mere presence means something, superio and ctflash, are read by hand below.
    auto section = [&](std::string_view key, auto read, auto& into) -> Result<void> {
        Result<const toml::table*> table = r.SubTable(top, key);
        if (!table.ok()) return table.error();
        if (*table == nullptr) return {};
        return read(r, Scope{**table, std::string(key)}, into);
    };
    TRY(section("cpu", ReadCpu, p.cpu));
    TRY(section("dos", ReadDos, p.dos));
    TRY(section("cmos", ReadCmos, p.cmos));
    TRY(section("flash", ReadFlash, p.flash));

    Result<std::vector<const toml::table*>> pci = r.TableArray(top, "pci");
    if (!pci.ok()) return pci.error();
    for (size_t i = 0; i < pci->size(); ++i) {
        PciFunctionProfile function;
        const Scope s{*(*pci)[i], TomlReader::IndexName("pci", i)};
        TRY(ReadPciFunction(r, s, function));
        // The new function is not in p.pci yet, so it meets only earlier ones and the second table
        // to claim an address is refused.
        for (size_t j = 0; j < p.pci.size(); ++j) {
            if (p.pci[j].at == function.at) {
                return r.Fail(s.Name("at"), Quoted(PciAddressText(function.at)) + " is already taken by " +
                                                TomlReader::IndexName("pci", j));
            }
        }
        p.pci.push_back(std::move(function));
    }

    // Gates refer to the PCI functions and the Super I/O chip, so those come first.
    Result<const toml::table*> superio_table = r.SubTable(top, "superio");
    if (!superio_table.ok()) return superio_table.error();
    // Without the table p.superio stays empty, which is how the gate reader knows there is no chip
    // to refer to.
    if (*superio_table != nullptr) {
        SuperIoProfile superio;
        TRY(ReadSuperIo(r, Scope{**superio_table, "superio"}, superio));
        p.superio = superio;
    }

    Result<std::vector<const toml::table*>> gates = r.TableArray(top, "gate");
    if (!gates.ok()) return gates.error();
    for (size_t i = 0; i < gates->size(); ++i) {
        GateProfile gate;
        TRY(ReadGate(r, Scope{*(*gates)[i], TomlReader::IndexName("gate", i)}, p, gate));
        p.gates.push_back(gate);
    }

    TRY(section("bios", ReadBios, p.bios));
    Result<const toml::table*> ctflash_table = r.SubTable(top, "ctflash");
    if (!ctflash_table.ok()) return ctflash_table.error();
    if (*ctflash_table != nullptr) {
        CtFlashProfile ct;
        // CtFlashProfile starts with an empty path, so the default has to be in place before the
        // table is read.
        ct.contents = r.Resolve("ct.bin");
        TRY(ReadCtFlash(r, Scope{**ctflash_table, "ctflash"}, ct));
        p.ctflash = ct;
    }
    return DistinctContents(r, p);
}

// Swaps characters one for one, so a CR LF pair becomes two spaces.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

Result<Profile> ParseProfile(std::string_view text, const fs::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    // If no absolute path can be formed, the path is kept as given. The normalising step below
    // works on the text alone, so the file need not exist.
    if (ec) absolute = file;
    absolute = absolute.lexically_normal();

    toml::table root;
    // The parser reports bad syntax by throwing; catching it here turns that into the same kind of
    // Error as other refusals, in the form file:line: description.
    try {
        root = toml::parse(text, label);
    } catch (const toml::parse_error& error) {
        return Error(
            OneLine(label + ":" + std::to_string(error.source().begin.line) + ": " + std::string(error.description())));
    }

    Profile profile;
    profile.file = absolute;
    profile.folder = absolute.parent_path();
    // The defaults go in before ReadProfile so that keys in the file can replace them. For
    // pc/test.toml the name starts as "test" and the contents files as cmos.bin and flash.bin in
    // pc.
    profile.name = file.stem().string();
    TomlReader reader(label, profile.folder);
    profile.cmos.contents = reader.Resolve("cmos.bin");
    profile.flash.contents = reader.Resolve("flash.bin");
    // A quoted key or value may hold a line end; the refusal stays one line.
    if (Result<void> read = ReadProfile(reader, root, profile); !read.ok()) return Error(OneLine(read.message()));
    return profile;
}

Result<Profile> LoadProfile(const fs::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    // With ec passed in, a path that cannot be examined gives false instead of throwing, and
    // ReadWholeFile is left to report the failure.
    if (fs::is_directory(file, ec)) return Error(label + ": is a folder, not a profile");
    Result<std::vector<uint8_t>> read = dos_runtime::ReadWholeFile(file);
    if (!read.ok()) return read.error();
    const std::string text(read->begin(), read->end());
    return ParseProfile(text, file);
}

}  // namespace romsmith::machine
