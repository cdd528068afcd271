#include "platform/extended_memory.h"

#include <limits>
#include <utility>

#include "platform/conversions.h"

namespace romsmith {
namespace {

constexpr Port kKeyboardData{0x60};
constexpr Port kKeyboardStatus{0x64};  // reads status, takes commands
constexpr Port kSystemControlA{0x92};
constexpr uint8_t kControllerReadOutputPort = 0xD0;
constexpr uint8_t kControllerWriteOutputPort = 0xD1;
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusInputFull = 0x02;
constexpr uint8_t kA20Bit = 0x02;  // in port 92h and in the controller's output port

constexpr uint8_t kXmsEnableA20 = 0x03;
constexpr uint8_t kXmsDisableA20 = 0x04;
constexpr uint8_t kXmsQueryFree = 0x08;
constexpr uint8_t kXmsAllocate = 0x09;
constexpr uint8_t kXmsFree = 0x0A;
constexpr uint8_t kXmsLock = 0x0C;
constexpr uint8_t kXmsUnlock = 0x0D;

constexpr uint32_t kFlagsIoplNt = 0x7000;            // bits 12-14: fixed at 0 on a 286 in real mode
constexpr uint32_t kFlagsAlignmentCheck = 1u << 18;  // not implemented by a 386

constexpr PhysAddr kWrapLow = RealModeAddress(0x0000, 0x0000);
constexpr PhysAddr kWrapHigh = RealModeAddress(0xFFFF, 0x0010);

constexpr uint32_t kOneMegabyte = 0x100000;
constexpr uint32_t kPageSize = 0x1000;

}  // namespace

ExtendedMemory::ExtendedMemory(HardwareAccess& hardware, LogSink log, ExitChain* exit_chain)
    : hardware_(hardware), machine_(hardware.machine()), log_(std::move(log)), exit_chain_(exit_chain) {}

// The driver is entered by a far call with the function number in AH and its argument in DX. Apart
// from the free-memory query, the callers here take AX = 1 as success.
CpuRegs ExtendedMemory::CallXms(uint8_t function, uint16_t dx) {
    CpuRegs regs;
    regs.set_ax(uint16_t(function << 8));
    regs.set_dx(dx);
    return machine_.FarCall(state_.XmsEntry.segment, state_.XmsEntry.offset, regs);
}

void ExtendedMemory::InitExtendedMemory() {
    state_.XmsBlockHeld = false;
    state_.ExtendedFree = 0;
    state_.ExtendedNext = 0;

    CpuRegs regs;
    regs.set_ax(0x4300);
    // AL = 80h is the installed driver's answer; function 4310h then gives its entry point in
    // ES:BX.
    if (machine_.Interrupt(0x2F, regs).al() != 0x80) {
        EnableA20WithoutDriver();
    } else {
        regs.set_ax(0x4310);
        const CpuRegs entry = machine_.Interrupt(0x2F, regs);
        state_.XmsEntry = FarPointer{entry.es, entry.bx()};

        const uint16_t largest_kb = CallXms(kXmsQueryFree).ax();
        if (largest_kb != 0) {
            const CpuRegs allocated = CallXms(kXmsAllocate, largest_kb);
            if (allocated.ax() == 1) {
                state_.XmsHandle = allocated.dx();
                // Set before the lock is tried, so a block that cannot be locked is still given
                // back. ExtendedNext then stays 0, which keeps ExtendedFree at 0 below.
                state_.XmsBlockHeld = true;
                ArrangeRelease();
                const CpuRegs locked = CallXms(kXmsLock, state_.XmsHandle);
                if (locked.ax() == 1) {
                    // The lock returns the physical address in DX:BX: DX = 0011h and BX = 0000h
                    // give 110000h.
                    state_.ExtendedNext = uint32_t(locked.dx()) << 16 | locked.bx();
                }
            }
        }
        if (CallXms(kXmsEnableA20).ax() == 1 && state_.ExtendedNext != 0) {
            // AX counts kilobytes, so even 65535 gives 67,107,840 bytes, well within the signed
            // range.
            state_.ExtendedFree = int32_t(uint32_t(largest_kb) * 1024);
        }
    }
    // The memory itself has the last word, whatever the driver or the ports reported. This also
    // replaces kNotProbed, so no probe runs while addresses wrap.
    if (IsA20Disabled()) state_.ExtendedFree = ExtendedMemoryState::kUnreachable;
}

void ExtendedMemory::ArrangeRelease() {
    // Once only: the exit procedures added after it (the shell's exit
    // handler) then run before it, also after a restart.
    if (release_arranged_ || exit_chain_ == nullptr) return;
    release_arranged_ = true;
    // The procedure captures this object, which must therefore still exist when the chain runs.
    exit_chain_->Add([this] { ReleaseExtendedMemory(); });
}

void ExtendedMemory::EnableA20WithoutDriver() {
    // A20 is tested before each attempt, so no port is touched when it is already on. The keyboard
    // controller is tried only when port 92h had no effect.
    for (int attempt = 0; attempt < kA20Attempts && IsA20Disabled(); ++attempt) {
        EnableA20ThroughPort92();
        if (IsA20Disabled()) EnableA20ThroughController();
    }
    state_.ExtendedFree = ExtendedMemoryState::kNotProbed;
}

void ExtendedMemory::EnableA20ThroughPort92() {
    machine_.DisableInterrupts();
    const uint8_t control = machine_.In8(kSystemControlA);
    // Only bit 1 is added. The other bits go back as read, since setting bit 0 of this port resets
    // the processor.
    machine_.Out8(kSystemControlA, uint8_t(control | kA20Bit));
    machine_.EnableInterrupts();
    hardware_.DelayMilliseconds(10);
}

void ExtendedMemory::EnableA20ThroughController() {
    machine_.DisableInterrupts();
    // A step whose status never comes gives up this attempt: writing a value
    // that was never read back into the output port could reset the machine.
    machine_.Out8(kKeyboardStatus, kControllerReadOutputPort);
    if (WaitForControllerStatus(kStatusOutputFull, true)) {
        const uint8_t output_port = machine_.In8(kKeyboardData);
        machine_.Out8(kKeyboardStatus, kControllerWriteOutputPort);
        // The controller must have taken the command before the data byte follows, or the byte
        // could be lost.
        if (WaitForControllerStatus(kStatusInputFull, false)) {
            machine_.Out8(kKeyboardData, uint8_t(output_port | kA20Bit));
        }
    }
    machine_.EnableInterrupts();
    hardware_.DelayMilliseconds(10);
}

bool ExtendedMemory::WaitForControllerStatus(uint8_t bit, bool set) {
    for (uint32_t poll = 0; poll < kControllerPollBudget; ++poll) {
        const bool is_set = (machine_.In8(kKeyboardStatus) & bit) != 0;
        if (is_set == set) return true;
    }
    return false;
}

// Writes a marker at 1 MB and looks for it at address 0. Interrupts stay off because address 0
// belongs to the interrupt vector table, which holds a wrong byte for a moment when addresses
// wrap.
bool ExtendedMemory::IsA20Disabled() {
    machine_.DisableInterrupts();
    const uint8_t low = machine_.Read8(kWrapLow);
    const uint8_t high = machine_.Read8(kWrapHigh);
    // The XOR makes the marker differ from the low byte in every case, so a match cannot be
    // chance: 12h gives 47h.
    const auto marker = uint8_t(low ^ 0x55);
    machine_.Write8(kWrapHigh, marker);
    const bool wrapped = machine_.Read8(kWrapLow) == marker;
    machine_.Write8(kWrapLow, low);
    // When addresses wrap, both saved values came from the same byte, so this second write does no
    // harm.
    machine_.Write8(kWrapHigh, high);
    machine_.EnableInterrupts();
    return wrapped;
}

bool ExtendedMemory::EnterFlatRealMode() {
    if (machine_.ProtectionEnabled()) return false;

    const uint32_t saved = machine_.ReadFlags();
    // Only the 16-bit FLAGS are loaded here, as a real-mode POPF does.
    const uint32_t loaded = machine_.LoadFlags((saved & ~0xFFFFu) | kFlagsIoplNt);
    machine_.LoadFlags(saved);
    if ((loaded & kFlagsIoplNt) == 0) return false;  // below a 386

    // A processor from the 486 on keeps the flipped bit; the XOR with the saved flags below shows
    // whether it did.
    const uint32_t flipped = machine_.LoadFlags(saved ^ kFlagsAlignmentCheck);
    machine_.LoadFlags(saved);
    if (((flipped ^ saved) & kFlagsAlignmentCheck) == 0) return false;  // a 386

    machine_.DisableInterrupts();
    machine_.LoadFlatDataSegment(true);
    machine_.EnableInterrupts();
    return true;
}

void ExtendedMemory::LeaveFlatRealMode() {
    machine_.DisableInterrupts();
    machine_.LoadFlatDataSegment(false);
    machine_.EnableInterrupts();
}

// Walks upward in 4 KB pages, testing the first and last byte of each and overwriting them. With 2
// MB present above 1 MB, 512 pages pass, the test fails at 300000h, and ExtendedFree ends at
// 200000h.
void ExtendedMemory::ProbeRawExtendedMemory() {
    if (state_.ExtendedFree != ExtendedMemoryState::kNotProbed) return;
    state_.ExtendedNext = kOneMegabyte;
    state_.ExtendedFree = 0;

    const auto holds = [this](PhysAddr address) {
        // The two patterns are complements, so each bit must hold both a 0 and a 1.
        for (const uint8_t pattern : {uint8_t(0x55), uint8_t(0xAA)}) {
            machine_.Write8(address, pattern);
            if (machine_.Read8(address) != pattern) return false;
        }
        return true;
    };
    // The count stays within ExtendedFree's signed range, and the walk stops
    // short of the 4 GB wrap.
    constexpr int32_t kMostFree = std::numeric_limits<int32_t>::max() - int32_t(kPageSize - 1);
    // At the limit the count is 7FFFF000h and ExtendedNext has reached 800FF000h.
    while (state_.ExtendedFree < kMostFree) {
        const PhysAddr page(state_.ExtendedNext);
        if (!holds(page) || !holds(page + (kPageSize - 1))) {
            state_.ExtendedNext = kOneMegabyte;
            return;
        }
        state_.ExtendedFree += int32_t(kPageSize);
        state_.ExtendedNext += kPageSize;
    }
    state_.ExtendedNext = kOneMegabyte;
}

uint32_t ExtendedMemory::AllocateMemoryBlock(uint32_t size) {
    if (log_) log_("Allocating memory block " + HexLong(size));
    // A request within 3 bytes of 4 GB would round to 0; nothing can hold it.
    if (size > 0xFFFFFFFCu) return 0;
    // Rounding up to a multiple of 4 keeps the bump pointer's alignment: 10 becomes 12.
    size = (size + 3) & ~3u;

    CpuRegs query;
    query.set_ax(0x4800);
    // No block of FFFFh paragraphs can exist, so DOS refuses and returns the largest free size in
    // BX, in units of 16 bytes.
    query.set_bx(0xFFFF);
    const uint32_t largest_conventional = uint32_t(machine_.Interrupt(0x21, query).bx()) * 16;
    if (largest_conventional >= size) {
        CpuRegs allocate;
        allocate.set_ax(0x4800);
        // Rounded up to whole paragraphs, so 12 bytes take one. The check above limits size to
        // 65535 paragraphs, so the cast loses nothing.
        allocate.set_bx(uint16_t((size + 15) / 16));
        const CpuRegs result = machine_.Interrupt(0x21, allocate);
        // On failure AX holds an error code, not a segment.
        if (!result.carry) return uint32_t(result.ax()) * 16;
    }
    // Compared in 64 bits, so the negative special values admit no request and sizes from 2 GB up
    // do not turn negative.
    if (int64_t(size) <= int64_t(state_.ExtendedFree)) {
        const uint32_t address = state_.ExtendedNext;
        state_.ExtendedNext += size;
        state_.ExtendedFree -= int32_t(size);
        return address;
    }
    return 0;
}

void ExtendedMemory::ReleaseExtendedMemory() {
    if (!state_.XmsBlockHeld) return;
    // The order matters: an XMS driver does not free a block that is still locked.
    CallXms(kXmsUnlock, state_.XmsHandle);
    CallXms(kXmsFree, state_.XmsHandle);
    CallXms(kXmsDisableA20);
    state_.XmsBlockHeld = false;
}

}  // namespace romsmith
