#pragma once
// An XMS 3.0 driver as HIMEM.SYS answers far calls to its entry point: the
// A20 functions (through the keyboard controller's A20 line, as on an AT),
// extended memory blocks carved from a pool of real extended RAM of the
// address space, handles, locks and moves, with the error codes in BL that
// the driver gives. The high memory area belongs to DOS (DOS=HIGH) and
// there are no upper memory blocks.
#include <cstdint>
#include <vector>

#include "dos_runtime/a20_gate.h"
#include "dos_runtime/address_space.h"
#include "platform/machine.h"

namespace romsmith::dos_runtime {

class XmsDriver {
public:
    static constexpr uint16_t kEntrySegment = 0x0253;
    static constexpr uint16_t kEntryOffset = 0x0010;
    static constexpr unsigned kHandles = 32;

    XmsDriver(AddressSpace& memory, A20Gate& a20, uint32_t pool_base, uint32_t pool_kb);

    CpuRegs Call(CpuRegs regs);

    uint32_t LargestFreeKb() const;
    uint32_t TotalFreeKb() const;

private:
    struct Block {
        uint16_t handle = 0;
        uint32_t base = 0;
        uint32_t size_kb = 0;
        uint8_t locks = 0;
    };

    Block* Find(uint16_t handle);
    // First address with room for size_kb, or 0.
    uint32_t Place(uint32_t size_kb) const;
    uint16_t NewHandle() const;
    void Allocate(CpuRegs& regs, uint32_t size_kb);
    void Reallocate(CpuRegs& regs, uint16_t handle, uint32_t size_kb);
    void Move(CpuRegs& regs);
    bool SwitchA20(bool on);

    AddressSpace& memory_;
    A20Gate& a20_;
    uint32_t pool_base_;
    uint32_t pool_end_;
    std::vector<Block> blocks_;  // sorted by base
    bool global_enable_ = false;
    uint32_t local_enables_ = 0;
};

}  // namespace romsmith::dos_runtime
