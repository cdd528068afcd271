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

    // One end of a move: a handle and offset, and the error codes that name
    // this end.
    struct MoveEnd {
        uint16_t handle;
        uint32_t offset;
        uint8_t bad_handle;
        uint8_t bad_offset;
    };

    Block* Find(uint16_t handle);
    // First address with room for size_kb, or 0.
    uint32_t Place(uint32_t size_kb) const;
    uint16_t NewHandle() const;
    uint32_t FreeHandles() const { return kHandles - uint32_t(blocks_.size()); }
    bool SwitchA20(bool on);
    uint8_t ResolveMoveEnd(const MoveEnd& end, uint32_t length, uint32_t& address);

    // One handler per driver function (AH); the "Any" forms are the 32-bit
    // functions of XMS 3.0.
    CpuRegs Version(CpuRegs regs);
    CpuRegs GlobalEnableA20(CpuRegs regs);
    CpuRegs GlobalDisableA20(CpuRegs regs);
    CpuRegs LocalEnableA20(CpuRegs regs);
    CpuRegs LocalDisableA20(CpuRegs regs);
    CpuRegs QueryA20(CpuRegs regs);
    CpuRegs QueryFree(CpuRegs regs);
    CpuRegs QueryAnyFree(CpuRegs regs);
    CpuRegs Allocate(CpuRegs regs, uint32_t size_kb);
    CpuRegs Free(CpuRegs regs);
    CpuRegs MoveBlock(CpuRegs regs);
    CpuRegs Lock(CpuRegs regs);
    CpuRegs Unlock(CpuRegs regs);
    CpuRegs HandleInformation(CpuRegs regs);
    CpuRegs AnyHandleInformation(CpuRegs regs);
    CpuRegs Reallocate(CpuRegs regs, uint16_t handle, uint32_t size_kb);
    CpuRegs RequestUmb(CpuRegs regs);

    AddressSpace& memory_;
    A20Gate& a20_;
    uint32_t pool_base_;
    uint32_t pool_end_;
    std::vector<Block> blocks_;  // sorted by base
    bool global_enable_ = false;
    uint32_t local_enables_ = 0;
};

}  // namespace romsmith::dos_runtime
