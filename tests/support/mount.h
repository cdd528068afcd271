#pragma once
// File systems mounted for a test: a small one that fills up, or a folder
// made read-only. Mounting needs root; a test checks Ok() and skips without.
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <utility>

namespace romsmith::e2e {

// A mount over a folder of the sandbox, taken away at the end of the test.
class Mount {
public:
    // A small file system.
    static Mount Tmpfs(const std::filesystem::path& at, const std::string& size) {
        std::filesystem::create_directories(at);
        return Mount(at, ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0);
    }
    // The folder itself, read-only from now on.
    static Mount ReadOnly(const std::filesystem::path& at) {
        bool ok = ::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
        Mount m(at, ok);
        if (ok) m.ok_ = ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        return m;
    }
    // The moved-from mount forgets its folder, so that only one of the two
    // unmounts it.
    Mount(Mount&& other) noexcept : at_(std::exchange(other.at_, {})), ok_(std::exchange(other.ok_, false)) {}
    ~Mount() {
        if (!at_.empty()) ::umount(at_.c_str());
    }
    bool Ok() const { return ok_; }

private:
    Mount(std::filesystem::path at, bool ok) : at_(ok ? at : std::filesystem::path()), ok_(ok) {}
    std::filesystem::path at_;
    bool ok_;
};

}  // namespace romsmith::e2e
