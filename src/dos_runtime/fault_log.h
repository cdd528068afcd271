#pragma once
// What a real processor would have refused: an instruction the profile's
// CPU class lacks, memory above the 1 MB real-mode reach without the flat
// data segment, a far call into nothing. The machine goes on (the access
// is ignored) and records it here, where tests look for it.
#include <cstdint>
#include <string>

namespace romsmith::dos_runtime {

struct FaultLog {
    uint64_t count = 0;
    std::string last;

    void Record(std::string what) {
        ++count;
        last = std::move(what);
    }
};

}  // namespace romsmith::dos_runtime
