#pragma once
// The processor facts a real-mode program can see: which FLAGS/EFLAGS bits
// the class implements, CPUID, the time-stamp counter, control register 0,
// the protection-enable bit and the flat data segment.
//
// Models: 286 (FLAGS bits 12-15 always read 0 in real mode), 386 (IOPL/NT
// writable, AC bit 18 fixed at 0), 486 (AC writable, ID bit 21 fixed),
// Pentium (ID writable, CPUID with leaf 1 reporting the TSC). Mode v86 is a
// memory manager holding the CPU: protection enabled, paging on.
// Not modelled: the other instructions, exceptions (recorded as faults).
#include <cstdint>

#include "dos_runtime/fault_log.h"
#include "dos_runtime/runtime_profile.h"
#include "platform/machine.h"

namespace romsmith::dos_runtime {

class CpuModel {
public:
    CpuModel(const CpuProfile& profile, FaultLog& faults);

    uint32_t LoadFlags(uint32_t value);
    uint32_t Flags() const { return flags_; }
    bool InterruptsEnabled() const { return (flags_ & kInterruptFlag) != 0; }
    void SetInterruptFlag(bool enabled);

    CpuidResult Cpuid(uint32_t leaf);
    bool HasTimeStampCounter() const { return profile_.cpu_class == CpuClass::Pentium; }

    bool ProtectionEnabled() const { return (cr0_ & 1) != 0; }
    uint32_t ReadCr0();
    void WriteCr0(uint32_t value);
    void WriteBackAndInvalidateCaches();

    // The short switch into protected mode and back that gives ES a 4 GB
    // (or again a 64 KB) limit; refused below a 386 and in v86 mode.
    void LoadFlatDataSegment(bool four_gigabyte_limit);
    bool FlatDataSegment() const { return flat_; }

    uint64_t Cr0Writes() const { return cr0_writes_; }
    uint64_t CacheFlushes() const { return cache_flushes_; }
    const CpuProfile& Profile() const { return profile_; }

    static constexpr uint32_t kInterruptFlag = 1u << 9;

private:
    CpuProfile profile_;
    FaultLog& faults_;
    uint32_t writable_ = 0;
    uint32_t flags_ = 0;
    uint32_t cr0_ = 0;
    bool flat_ = false;
    uint64_t cr0_writes_ = 0;
    uint64_t cache_flushes_ = 0;
};

}  // namespace romsmith::dos_runtime
