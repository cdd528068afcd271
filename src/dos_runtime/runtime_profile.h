#pragma once
// What a machine profile says about the processor and the DOS the program
// runs under: the parts of a profile that the software DOS and BIOS follow
// on either backend.
#include <cstdint>

namespace romsmith::dos_runtime {

enum class CpuClass { I286, I386, I486, Pentium };
enum class CpuMode { Real, V86 };
enum class A20State { Off, On, Stuck };

struct CpuProfile {
    CpuClass cpu_class = CpuClass::Pentium;
    CpuMode mode = CpuMode::Real;
    uint32_t mhz = 450;

    bool operator==(const CpuProfile&) const = default;
};

struct DosProfile {
    bool windows = false;
    bool ems = false;
    bool xms = true;
    uint32_t xms_free_kb = 65536;
    uint32_t extended_kb = 65536;
    A20State a20 = A20State::Off;
    uint32_t conventional_free_kb = 560;

    bool operator==(const DosProfile&) const = default;
};

}  // namespace romsmith::dos_runtime
