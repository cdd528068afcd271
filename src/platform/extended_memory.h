#pragma once
// Flat real mode, the A20 gate and memory blocks on 32-bit physical addresses:
// one large XMS block (or raw memory above 1 MB when no XMS driver is loaded)
// carved with a bump pointer, with conventional memory preferred whenever a
// request fits there.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/addresses.h"
#include "platform/exit_chain.h"
#include "platform/hardware_access.h"

namespace romsmith {

struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

struct ExtendedMemoryState {
    // Special values of ExtendedFree.
    static constexpr int32_t kUnreachable = -1;  // A20 stays off
    static constexpr int32_t kNotProbed = -2;    // A20 on, no XMS driver, size unknown

    int32_t ExtendedFree = 0;   // bytes still free above 1 MB
    uint32_t ExtendedNext = 0;  // physical address of the next free extended byte
    FarPointer XmsEntry;
    uint16_t XmsHandle = 0;
    bool XmsBlockHeld = false;
};

class ExtendedMemory {
public:
    using LogSink = std::function<void(std::string_view)>;

    // Polls of the keyboard controller's status port before one step of the
    // A20 command sequence is given up (the controller answers within a few
    // microseconds; a missing or hung one must not hang the start-up).
    static constexpr uint32_t kControllerPollBudget = 100'000;
    // Attempts to switch A20 on without an XMS driver.
    static constexpr int kA20Attempts = 3;

    // log receives the texts of log lines (time stamps are the log's
    // business). Once an XMS block is held, ReleaseExtendedMemory is added to
    // exit_chain (when given) so the block returns to the driver at the end.
    ExtendedMemory(HardwareAccess& hardware, LogSink log, ExitChain* exit_chain = nullptr);

    // Finds the XMS driver and takes its largest block, or switches A20 on
    // itself; sets ExtendedFree to -1 when memory above 1 MB stays out of
    // reach.
    void InitExtendedMemory();
    // False when the processor is below a 486 or already in protected or
    // virtual-8086 mode.
    [[nodiscard]] bool EnterFlatRealMode();
    void LeaveFlatRealMode();
    // Sizes raw memory from 1 MB upward; acts only when ExtendedFree is -2.
    void ProbeRawExtendedMemory();
    // Physical address of a new block of at least size bytes; 0 when there
    // is no room. Blocks are never freed individually.
    [[nodiscard]] uint32_t AllocateMemoryBlock(uint32_t size);
    // Returns the XMS block; does nothing unless one is held. Runs from the
    // exit chain at the end, and is called before a restart runs
    // InitExtendedMemory again.
    void ReleaseExtendedMemory();
    // True when addresses wrap at 1 MB.
    [[nodiscard]] bool IsA20Disabled();

    const ExtendedMemoryState& State() const { return state_; }

private:
    CpuRegs CallXms(uint8_t function, uint16_t dx = 0);
    void EnableA20WithoutDriver();
    void EnableA20ThroughPort92();
    void EnableA20ThroughController();
    bool WaitForControllerStatus(uint8_t bit, bool set);
    void ArrangeRelease();

    HardwareAccess& hardware_;
    Machine& machine_;
    LogSink log_;
    ExitChain* exit_chain_;
    bool release_arranged_ = false;
    ExtendedMemoryState state_;
};

}  // namespace romsmith
