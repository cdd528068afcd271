#pragma once
// What the fuzz targets share: a scratch folder as the current directory, so
// that whatever a target makes the program write (the log, a machine's state
// files) lands there and not where the fuzzer was started.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace romsmith::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/romsmith-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        std::filesystem::path path(made);
        std::filesystem::current_path(path);
        // Left behind only if the fuzzer is killed.
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return path;
    }();
    return folder;
}

// A check that must hold for every input: a fuzzer reports it as a crash.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "requirement failed: %s\n", what);
    std::abort();
}

}  // namespace romsmith::fuzz
