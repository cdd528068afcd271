#pragma once
// Helpers for the emulated PC's tests: a profile whose state stays in
// memory, a machine built from it, and a scratch folder for state files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "machine/emulated_pc.h"
#include "machine/profile.h"

namespace romsmith::machine::testing {

inline Profile MemoryProfile() {
    Profile profile;
    profile.name = "test";
    return profile;
}

inline std::unique_ptr<EmulatedPc> MakePc(const Profile& profile = MemoryProfile()) {
    auto created = EmulatedPc::Create(profile);
    EXPECT_TRUE(created.ok()) << created.message();
    return std::move(created).value();
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "romsmith-machine-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace romsmith::machine::testing
