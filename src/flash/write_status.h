#pragma once
// How the last erase or program call, or the last identification, ended.
// Routines only ever report a failure; the callers reset the value before
// each call, and the shell's verification decides the outcome of a write.
#include <cstdint>
#include <ostream>

namespace romsmith {

enum class WriteStatus : int16_t {
    NoFailure = 0,
    NoChip = 1,
    ProgramFailure = 2,
    EraseFailure = 3,
};

inline std::ostream& operator<<(std::ostream& out, WriteStatus status) {
    switch (status) {
        case WriteStatus::NoFailure: return out << "NoFailure";
        case WriteStatus::NoChip: return out << "NoChip";
        case WriteStatus::ProgramFailure: return out << "ProgramFailure";
        case WriteStatus::EraseFailure: return out << "EraseFailure";
    }
    return out << "WriteStatus(" << int16_t(status) << ")";
}

}  // namespace romsmith
