#pragma once
// Reads a machine profile from its TOML file and checks every key, so that a
// mistake in a profile stops the run before anything is emulated. The
// accepted keys, their ranges and their defaults are those of the profile
// format; a refusal is one line naming the file, the key and what is wrong.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "machine/profile.h"
#include "platform/result.h"

namespace romsmith::machine {

// Reads and checks the profile at file: the profile, or the one-line reason
// why it was refused. Relative paths inside it resolve against its folder;
// the paths in the result are absolute.
Result<Profile> LoadProfile(const std::filesystem::path& file);

// The same for profile text already in memory: file names the text in
// messages and gives the folder that relative paths resolve against.
Result<Profile> ParseProfile(std::string_view text, const std::filesystem::path& file);

}  // namespace romsmith::machine
