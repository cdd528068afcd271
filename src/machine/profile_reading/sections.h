#pragma once
// The readers of a profile's sections, one per table of the format, each
// checking what its table may hold on top of the types and ranges the
// TomlReader checks. The profile loader calls them in the order that lets
// later sections refer to earlier ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/profile.h"
#include "machine/profile_reading/toml_reader.h"

namespace romsmith::machine::profile_reading {

Result<void> ReadCpu(TomlReader& r, const Scope& s, dos_runtime::CpuProfile& cpu);
Result<void> ReadDos(TomlReader& r, const Scope& s, dos_runtime::DosProfile& dos);
Result<void> ReadCmos(TomlReader& r, const Scope& s, CmosProfile& cmos);
Result<void> ReadFlash(TomlReader& r, const Scope& s, FlashProfile& flash);
Result<void> ReadCtFlash(TomlReader& r, const Scope& s, CtFlashProfile& ct);
Result<void> ReadPciFunction(TomlReader& r, const Scope& s, PciFunctionProfile& pci);
// A gate names a [[pci]] function or the [superio] chip, read before it.
Result<void> ReadGate(TomlReader& r, const Scope& s, const Profile& profile, GateProfile& gate);
Result<void> ReadSuperIo(TomlReader& r, const Scope& s, SuperIoProfile& superio);
Result<void> ReadBios(TomlReader& r, const Scope& s, BiosProfile& bios);

// A flash chip's ID: maker and device code as 4 hex digits.
Result<void> ChipId(TomlReader& r, const Scope& s, std::string_view key, uint16_t& out);

// A PCI function's address, written bb:dd.f.
inline constexpr std::string_view kPciAddressForm =
    "bus:device.function in hex with device below 20 and function below 8, like \"00:07.0\"";
std::optional<PciAddress> ParsePciAddress(std::string_view text);
std::string PciAddressText(const PciAddress& at);

}  // namespace romsmith::machine::profile_reading
