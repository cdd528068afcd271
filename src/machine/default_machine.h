#pragma once
// The built-in default machine: an Intel 440BX board with a PIIX4E south
// bridge and an SST 39SF020A flash chip holding a generated Award-style BIOS.
// It lives in the user's data folder and is created on first use; files that
// exist are never overwritten, so the machine keeps what earlier runs wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace romsmith::machine {

// $XDG_DATA_HOME/romsmith/default when XDG_DATA_HOME is an absolute path,
// else $HOME/.local/share/romsmith/default; the error names what is missing.
Result<std::filesystem::path> DefaultMachineFolder();

// Makes sure the default machine exists in its folder and returns its
// profile file, or why it cannot be had.
Result<std::filesystem::path> EnsureDefaultMachine();

// The same in a given folder: creates the folder, profile.toml, cmos.bin and
// flash.bin where they are missing.
Result<std::filesystem::path> EnsureDefaultMachineIn(const std::filesystem::path& folder);

// The commented profile text written as profile.toml.
std::string_view DefaultProfileText();

// The first CMOS contents of the default machine for a CMOS of size bytes:
// the clock at 1 January 2001, 12:00:00, its status registers, the
// settings bytes of a 440BX board and their checksum at 2Eh/2Fh.
std::vector<uint8_t> DefaultCmosContents(uint16_t size);

// The size of the SST 39SF020A, the chip of the default machine.
inline constexpr uint32_t kDefaultFlashSize = 256 * 1024;
inline constexpr uint16_t kDefaultFlashId = 0xBFB6;

}  // namespace romsmith::machine
