/*
 * Reads the [cpu] and [dos] tables into the runtime's own profile structs. Each function refuses
 * unknown keys first, then passes every key to TomlReader with its range or word list. The one
 * rule that spans two keys, free XMS against extended memory, is checked after both have been
 * read.
 */
#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

constexpr std::array<std::string_view, 3> kCpuKeys = {"class", "mode", "mhz"};
constexpr std::array<std::string_view, 7> kDosKeys = {
    "windows", "ems", "xms", "xms_free_kb", "extended_kb", "a20", "conventional_free_kb"};

// Upper bounds that keep a profile within what the emulated PC can hold.
constexpr int64_t kMaxMemoryKb = 3 * 1024 * 1024;  // below the PCI and ROM area

// In these tables each word a profile may use stands beside the value stored for it.
constexpr std::array<Choice<dos_runtime::CpuClass>, 4> kCpuClasses = {{{"286", dos_runtime::CpuClass::I286},
                                                                       {"386", dos_runtime::CpuClass::I386},
                                                                       {"486", dos_runtime::CpuClass::I486},
                                                                       {"pentium", dos_runtime::CpuClass::Pentium}}};
constexpr std::array<Choice<dos_runtime::CpuMode>, 2> kCpuModes = {
    {{"real", dos_runtime::CpuMode::Real}, {"v86", dos_runtime::CpuMode::V86}}};
constexpr std::array<Choice<dos_runtime::A20State>, 3> kA20States = {
    {{"off", dos_runtime::A20State::Off}, {"on", dos_runtime::A20State::On}, {"stuck", dos_runtime::A20State::Stuck}}};

}  // namespace

Result<void> ReadCpu(TomlReader& r, const Scope& s, dos_runtime::CpuProfile& cpu) {
    TRY(r.KnownKeys(s, kCpuKeys));
    TRY(r.Enum(s, "class", kCpuClasses, cpu.cpu_class));
    TRY(r.Enum(s, "mode", kCpuModes, cpu.mode));
    return r.Integer(s, "mhz", {1, 10000}, cpu.mhz);
}

Result<void> ReadDos(TomlReader& r, const Scope& s, dos_runtime::DosProfile& dos) {
    TRY(r.KnownKeys(s, kDosKeys));
    TRY(r.Bool(s, "windows", dos.windows));
    TRY(r.Bool(s, "ems", dos.ems));
    TRY(r.Bool(s, "xms", dos.xms));
    // Both memory sizes may go up to 3 * 1024 * 1024 = 3 145 728 KB, which is 3 GB.
    TRY(r.Integer(s, "xms_free_kb", {0, kMaxMemoryKb}, dos.xms_free_kb));
    TRY(r.Integer(s, "extended_kb", {0, kMaxMemoryKb}, dos.extended_kb));
    TRY(r.Enum(s, "a20", kA20States, dos.a20));
    // 640 KB is the whole of conventional memory on a PC.
    TRY(r.Integer(s, "conventional_free_kb", {0, 640}, dos.conventional_free_kb));
    // The XMS driver hands out extended memory; it cannot offer more.
    if (dos.xms && dos.xms_free_kb > dos.extended_kb) {
        // The final values are compared, defaults included, so setting only one of the keys can
        // still end here. 2048 free against 1024 extended is refused, equal amounts pass, and with
        // xms off the two are not compared.
        return r.Fail(s.Name("xms_free_kb"), "must not exceed dos.extended_kb (" + std::to_string(dos.extended_kb) +
                                                 ") (got " + std::to_string(dos.xms_free_kb) + ")");
    }
    return {};
}

}  // namespace romsmith::machine::profile_reading
