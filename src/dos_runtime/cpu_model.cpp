#include "dos_runtime/cpu_model.h"

namespace romsmith::dos_runtime {

namespace {

// CF PF AF ZF SF TF IF DF OF: what every x86 lets POPF change.
constexpr uint32_t kArithmeticAndControl = 0x0FD5;
constexpr uint32_t kIoplAndNestedTask = 0x7000;
constexpr uint32_t kAlignmentCheck = 1u << 18;
constexpr uint32_t kId = 1u << 21;
constexpr uint32_t kReservedOne = 0x0002;

constexpr uint32_t kCr0Pe = 1u << 0;
constexpr uint32_t kCr0Et = 1u << 4;
constexpr uint32_t kCr0Nw = 1u << 29;
constexpr uint32_t kCr0Cd = 1u << 30;
constexpr uint32_t kCr0Pg = 1u << 31;

uint32_t WritableFlags(CpuClass cpu_class) {
    switch (cpu_class) {
        case CpuClass::I286: return kArithmeticAndControl;
        case CpuClass::I386: return kArithmeticAndControl | kIoplAndNestedTask;
        case CpuClass::I486: return kArithmeticAndControl | kIoplAndNestedTask | kAlignmentCheck;
        case CpuClass::Pentium: return kArithmeticAndControl | kIoplAndNestedTask | kAlignmentCheck | kId;
    }
    return kArithmeticAndControl;
}

uint32_t Text4(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

}  // namespace

CpuModel::CpuModel(const CpuProfile& profile, FaultLog& faults)
    : profile_(profile), faults_(faults), writable_(WritableFlags(profile.cpu_class)) {
    flags_ = kReservedOne | kInterruptFlag;
    // After the BIOS has switched the caches on: only ET stays set. A
    // memory manager runs the program in v86 mode with paging.
    cr0_ = profile.cpu_class == CpuClass::I286 ? 0xFFF0 : kCr0Et;
    if (profile.mode == CpuMode::V86) cr0_ |= kCr0Pe | (profile.cpu_class == CpuClass::I286 ? 0 : kCr0Pg);
}

uint32_t CpuModel::LoadFlags(uint32_t value) {
    flags_ = (value & writable_) | kReservedOne;
    return flags_;
}

void CpuModel::SetInterruptFlag(bool enabled) { flags_ = enabled ? flags_ | kInterruptFlag : flags_ & ~kInterruptFlag; }

CpuidResult CpuModel::Cpuid(uint32_t leaf) {
    if (profile_.cpu_class != CpuClass::Pentium) {
        faults_.Record("CPUID on a processor without it");
        return {};
    }
    if (leaf == 0) return {1, Text4("Genu"), Text4("ntel"), Text4("ineI")};
    // Leaves above the highest answer as the highest one does. Family 5,
    // model 2: FPU VME DE PSE TSC MSR MCE CX8.
    return {0x0000052C, 0, 0, 0x000001BF};
}

uint32_t CpuModel::ReadCr0() {
    if (profile_.cpu_class == CpuClass::I286) faults_.Record("CR0 read on a 286 (machine status word only)");
    return cr0_;
}

void CpuModel::WriteCr0(uint32_t value) {
    ++cr0_writes_;
    if (profile_.cpu_class == CpuClass::I286) {
        faults_.Record("CR0 write on a 286");
        return;
    }
    if (profile_.mode == CpuMode::V86) {
        faults_.Record("CR0 write in v86 mode");
        return;
    }
    // The cache bits exist from the 486 on; ET stays set.
    uint32_t kept = profile_.cpu_class == CpuClass::I386 ? value & ~(kCr0Cd | kCr0Nw) : value;
    cr0_ = kept | kCr0Et;
}

void CpuModel::WriteBackAndInvalidateCaches() {
    if (profile_.cpu_class == CpuClass::I286 || profile_.cpu_class == CpuClass::I386) {
        faults_.Record("WBINVD on a processor without it");
        return;
    }
    ++cache_flushes_;
}

void CpuModel::LoadFlatDataSegment(bool four_gigabyte_limit) {
    if (profile_.cpu_class == CpuClass::I286) {
        faults_.Record("flat data segment on a 286");
        return;
    }
    if (ProtectionEnabled()) {
        faults_.Record("protected-mode switch while in protected or v86 mode");
        return;
    }
    flat_ = four_gigabyte_limit;
}

}  // namespace romsmith::dos_runtime
