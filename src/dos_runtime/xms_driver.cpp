/*
 * Answers a DOS program's extended memory calls on a set of CPU registers. Call picks a handler by
 * AH; the handlers get the registers by value and return a changed copy, with AX and BL usually
 * set through Succeed or Fail. Blocks sit in one list sorted by base address, which the searches
 * for free space rely on, and programs name them by handle. A global flag and a count of local
 * enables decide together when the A20 line may be closed.
 */
#include "dos_runtime/xms_driver.h"

#include <algorithm>

namespace romsmith::dos_runtime {

namespace {

// Error codes a driver returns in BL.
constexpr uint8_t kNotImplemented = 0x80;
constexpr uint8_t kA20Error = 0x82;
constexpr uint8_t kHmaInUse = 0x91;
constexpr uint8_t kHmaNotAllocated = 0x93;
constexpr uint8_t kA20StillEnabled = 0x94;
constexpr uint8_t kNoMemory = 0xA0;
constexpr uint8_t kNoHandles = 0xA1;
constexpr uint8_t kInvalidHandle = 0xA2;
constexpr uint8_t kInvalidSourceHandle = 0xA3;
constexpr uint8_t kInvalidSourceOffset = 0xA4;
constexpr uint8_t kInvalidDestinationHandle = 0xA5;
constexpr uint8_t kInvalidDestinationOffset = 0xA6;
constexpr uint8_t kInvalidLength = 0xA7;
constexpr uint8_t kNotLocked = 0xAA;
constexpr uint8_t kLocked = 0xAB;
constexpr uint8_t kLockOverflow = 0xAC;
constexpr uint8_t kNoUmb = 0xB1;
constexpr uint8_t kInvalidUmb = 0xB2;

// Replaces the low byte of EBX; the other 24 bits stay the caller's.
void SetBl(CpuRegs& regs, uint8_t value) { regs.ebx = (regs.ebx & ~0xFFu) | value; }
void SetBh(CpuRegs& regs, uint8_t value) { regs.ebx = (regs.ebx & ~0xFF00u) | uint32_t(value) << 8; }

CpuRegs Fail(CpuRegs regs, uint8_t code) {
    regs.set_ax(0);
    SetBl(regs, code);
    return regs;
}

CpuRegs Succeed(CpuRegs regs) {
    regs.set_ax(1);
    return regs;
}

// Caps instead of cutting off: 65536 KB becomes 65535, where a plain cast would give 0 and read as
// no memory.
uint16_t Clamp16(uint32_t value) { return uint16_t(std::min<uint32_t>(value, 0xFFFF)); }

// Put together byte by byte, lowest first, so neither the host's byte order nor the alignment of
// address matters.
uint32_t Dword(AddressSpace& memory, uint32_t address) {
    uint8_t bytes[4];
    memory.ReadBlock(address, bytes);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

XmsDriver::XmsDriver(AddressSpace& memory, A20Gate& a20, uint32_t pool_base, uint32_t pool_kb)
    : memory_(memory), a20_(a20), pool_base_(pool_base), pool_end_(pool_base + pool_kb * 1024) {}

// The pointer goes into blocks_ itself and holds until a block is added or removed.
XmsDriver::Block* XmsDriver::Find(uint16_t handle) {
    for (Block& b : blocks_)
        if (b.handle == handle) return &b;
    return nullptr;
}

// First fit: walks the blocks upwards and returns the first gap that is large enough, or 0 for
// none. With 64 KB blocks at 0 and 192 KB into the pool, a request for 128 KB lands at 64 KB.
uint32_t XmsDriver::Place(uint32_t size_kb) const {
    uint32_t at = pool_base_;
    for (const Block& b : blocks_) {
        if (b.size_kb == 0) continue;
        // Worked out in 64 bits, since a size from EDX can overflow 32: 400000h KB times 1024
        // would wrap to 0 and seem to fit.
        if (uint64_t(b.base) - at >= uint64_t(size_kb) * 1024) return at;
        at = std::max(at, b.base + b.size_kb * 1024);
    }
    if (uint64_t(pool_end_) - at >= uint64_t(size_kb) * 1024) return at;
    return 0;
}

// Walks the same gaps as Place, the one after the last block included, so a request for this many
// KB finds room.
uint32_t XmsDriver::LargestFreeKb() const {
    uint32_t largest = 0, at = pool_base_;
    for (const Block& b : blocks_) {
        if (b.size_kb == 0) continue;
        largest = std::max(largest, (b.base - at) / 1024);
        at = std::max(at, b.base + b.size_kb * 1024);
    }
    return std::max(largest, (pool_end_ - at) / 1024);
}

// The sum of all gaps, so it can exceed the largest single block when the pool is fragmented.
uint32_t XmsDriver::TotalFreeKb() const {
    uint32_t used = 0;
    for (const Block& b : blocks_) used += b.size_kb;
    return (pool_end_ - pool_base_) / 1024 - used;
}

uint16_t XmsDriver::NewHandle() const {
    if (blocks_.size() >= kHandles) return 0;
    // Takes the lowest number not in use: with 1 and 3 taken it gives 2. It starts at 1 because 0
    // means conventional memory in a move and failure here.
    for (uint16_t h = 1;; ++h) {
        bool used = std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.handle == h; });
        if (!used) return h;
    }
}

bool XmsDriver::SwitchA20(bool on) {
    a20_.SetKeyboardLine(on);
    // Either line can hold the gate open, so closing it clears both, while opening needs just one.
    if (!on) a20_.SetFastLine(false);
    // Read back from the gate, so a line that does not follow is reported as a failure.
    return a20_.Enabled() == on;
}

CpuRegs XmsDriver::Allocate(CpuRegs regs, uint32_t size_kb) {
    const uint16_t handle = NewHandle();
    if (handle == 0) return Fail(regs, kNoHandles);
    // An empty block takes no room but still uses up a handle; it gets the pool's start as its
    // base.
    const uint32_t base = size_kb == 0 ? pool_base_ : Place(size_kb);
    if (base == 0) return Fail(regs, kNoMemory);
    Block block{handle, base, size_kb, 0};
    // Inserted in order of base, as Place and LargestFreeKb go through the list once from low to
    // high.
    blocks_.insert(std::upper_bound(blocks_.begin(), blocks_.end(), block,
                                    [](const Block& a, const Block& b) { return a.base < b.base; }),
                   block);
    regs = Succeed(regs);
    regs.set_dx(handle);
    SetBl(regs, 0);
    return regs;
}

// Resizes in place: the block never moves, so a larger size is refused when the space directly
// above is too small, even if the pool has room elsewhere.
CpuRegs XmsDriver::Reallocate(CpuRegs regs, uint16_t handle, uint32_t size_kb) {
    Block* block = Find(handle);
    if (!block) return Fail(regs, kInvalidHandle);
    if (block->locks) return Fail(regs, kLocked);
    // The ceiling is the nearest block with a size above this one, or the pool's end. With the
    // next block 256 KB higher, 256 KB is accepted and 257 KB is not.
    uint32_t limit = pool_end_;
    for (const Block& b : blocks_)
        if (b.size_kb && b.base > block->base) limit = std::min(limit, b.base);
    if (uint64_t(size_kb) * 1024 > uint64_t(limit) - block->base) return Fail(regs, kNoMemory);
    block->size_kb = size_kb;
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

// Handle 0 is conventional memory, the offset a segment:offset pair. Gives
// 0 and the address, or the error code.
uint8_t XmsDriver::ResolveMoveEnd(const MoveEnd& end, uint32_t length, uint32_t& address) {
    if (end.handle == 0) {
        // For example, offset 12340005h is 1234:0005, which gives address 12345h.
        address = (end.offset >> 16) * 16 + (end.offset & 0xFFFF);
        return 0;
    }
    const Block* block = Find(end.handle);
    if (!block) return end.bad_handle;
    const uint64_t size = uint64_t(block->size_kb) * 1024;
    // An offset equal to the size passes here, and then only a length of 0 passes the next check.
    if (end.offset > size) return end.bad_offset;
    if (end.offset + uint64_t(length) > size) return kInvalidLength;
    address = block->base + end.offset;
    return 0;
}

CpuRegs XmsDriver::MoveBlock(CpuRegs regs) {
    // DS:SI points to a packed table: length (4 bytes), source handle (2) and offset (4),
    // destination handle (2) and offset (4).
    const uint32_t table = uint32_t(regs.ds) * 16 + uint16_t(regs.esi);
    const uint32_t length = Dword(memory_, table);
    const MoveEnd source{uint16_t(Dword(memory_, table + 4)), Dword(memory_, table + 6), kInvalidSourceHandle,
                         kInvalidSourceOffset};
    const MoveEnd destination{uint16_t(Dword(memory_, table + 10)), Dword(memory_, table + 12),
                              kInvalidDestinationHandle, kInvalidDestinationOffset};
    if (length & 1) return Fail(regs, kInvalidLength);
    uint32_t from = 0, to = 0;
    // Both ends are resolved before anything is copied, so a refused move changes no memory; a bad
    // source is reported ahead of a bad destination.
    if (uint8_t e = ResolveMoveEnd(source, length, from)) return Fail(regs, e);
    if (uint8_t e = ResolveMoveEnd(destination, length, to)) return Fail(regs, e);
    // The driver opens A20 for the move and restores it afterwards.
    memory_.SetA20(true);
    memory_.Copy(from, to, length);
    memory_.SetA20(a20_.Enabled());
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::Version(CpuRegs regs) {
    // Versions are in BCD: 3.00 of the specification in AX, 3.50 of the driver in BX.
    regs.set_ax(0x0300);
    regs.set_bx(0x0350);
    regs.set_dx(1);  // the high memory area exists
    return regs;
}

CpuRegs XmsDriver::GlobalEnableA20(CpuRegs regs) {
    if (!SwitchA20(true)) return Fail(regs, kA20Error);
    global_enable_ = true;
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::GlobalDisableA20(CpuRegs regs) {
    // Cleared even when the call then fails: with a local enable outstanding the line stays open,
    // and the last LocalDisableA20 can close it because this flag is gone.
    global_enable_ = false;
    if (local_enables_ > 0) return Fail(regs, kA20StillEnabled);
    if (!SwitchA20(false)) return Fail(regs, kA20Error);
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::LocalEnableA20(CpuRegs regs) {
    if (!SwitchA20(true)) return Fail(regs, kA20Error);
    // Counted once the line is open, so a failed enable needs no matching disable.
    ++local_enables_;
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::LocalDisableA20(CpuRegs regs) {
    if (local_enables_ == 0) return Fail(regs, kA20StillEnabled);
    // The count drops first. From 2 to 1 the line is left alone; from 1 to 0 it closes, unless a
    // global enable still holds it open.
    if (--local_enables_ == 0 && !global_enable_ && !SwitchA20(false)) return Fail(regs, kA20Error);
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::QueryA20(CpuRegs regs) {
    regs.set_ax(a20_.Enabled() ? 1 : 0);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::QueryFree(CpuRegs regs) {
    const uint32_t largest = LargestFreeKb();
    regs.set_ax(Clamp16(largest));
    regs.set_dx(Clamp16(TotalFreeKb()));
    SetBl(regs, largest == 0 ? kNoMemory : 0);
    return regs;
}

CpuRegs XmsDriver::QueryAnyFree(CpuRegs regs) {
    const uint32_t largest = LargestFreeKb();
    regs.eax = largest;
    regs.edx = TotalFreeKb();
    // The address of the pool's last byte, which this call reports in ECX.
    regs.ecx = pool_end_ - 1;
    SetBl(regs, largest == 0 ? kNoMemory : 0);
    return regs;
}

CpuRegs XmsDriver::Free(CpuRegs regs) {
    Block* block = Find(regs.dx());
    if (!block) return Fail(regs, kInvalidHandle);
    if (block->locks) return Fail(regs, kLocked);
    // The pointer's distance from the start of the list is the block's index.
    blocks_.erase(blocks_.begin() + (block - blocks_.data()));
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::Lock(CpuRegs regs) {
    Block* block = Find(regs.dx());
    if (!block) return Fail(regs, kInvalidHandle);
    // The count is reported in one byte, so it stops at 255 instead of wrapping to 0 and making
    // the block look unlocked.
    if (block->locks == 0xFF) return Fail(regs, kLockOverflow);
    ++block->locks;
    regs = Succeed(regs);
    // The linear address goes out in DX:BX: a base of 110000h gives DX 0011h and BX 0000h. BL is
    // part of it, so it is not cleared as in other calls.
    regs.set_dx(uint16_t(block->base >> 16));
    regs.set_bx(uint16_t(block->base));
    return regs;
}

CpuRegs XmsDriver::Unlock(CpuRegs regs) {
    Block* block = Find(regs.dx());
    if (!block) return Fail(regs, kInvalidHandle);
    if (block->locks == 0) return Fail(regs, kNotLocked);
    --block->locks;
    regs = Succeed(regs);
    SetBl(regs, 0);
    return regs;
}

CpuRegs XmsDriver::HandleInformation(CpuRegs regs) {
    const Block* block = Find(regs.dx());
    if (!block) return Fail(regs, kInvalidHandle);
    regs = Succeed(regs);
    SetBh(regs, block->locks);
    // BL carries the number of free handles here, not an error code.
    SetBl(regs, uint8_t(FreeHandles()));
    regs.set_dx(Clamp16(block->size_kb));
    return regs;
}

CpuRegs XmsDriver::AnyHandleInformation(CpuRegs regs) {
    const Block* block = Find(regs.dx());
    if (!block) return Fail(regs, kInvalidHandle);
    regs = Succeed(regs);
    SetBh(regs, block->locks);
    regs.set_cx(uint16_t(FreeHandles()));
    // The full size in KB, where HandleInformation caps it at 65535.
    regs.edx = block->size_kb;
    return regs;
}

CpuRegs XmsDriver::RequestUmb(CpuRegs regs) {
    regs = Fail(regs, kNoUmb);
    // On failure DX tells the largest upper memory block to be had: none.
    regs.set_dx(0);
    return regs;
}

CpuRegs XmsDriver::Call(CpuRegs regs) {
    // Functions with the high bit set (88h, 89h, 8Eh, 8Fh) are the 32-bit forms of 08h, 09h, 0Eh
    // and 0Fh: sizes pass in whole registers, beyond the 65535 KB that 16 bits hold.
    switch (regs.ah()) {
        case 0x00: return Version(regs);
        case 0x01: return Fail(regs, kHmaInUse);         // request HMA: DOS holds it
        case 0x02: return Fail(regs, kHmaNotAllocated);  // release HMA
        case 0x03: return GlobalEnableA20(regs);
        case 0x04: return GlobalDisableA20(regs);
        case 0x05: return LocalEnableA20(regs);
        case 0x06: return LocalDisableA20(regs);
        case 0x07: return QueryA20(regs);
        case 0x08: return QueryFree(regs);
        case 0x88: return QueryAnyFree(regs);
        case 0x09: return Allocate(regs, regs.dx());
        case 0x89: return Allocate(regs, regs.edx);
        case 0x0A: return Free(regs);
        case 0x0B: return MoveBlock(regs);
        case 0x0C: return Lock(regs);
        case 0x0D: return Unlock(regs);
        case 0x0E: return HandleInformation(regs);
        case 0x8E: return AnyHandleInformation(regs);
        case 0x0F: return Reallocate(regs, regs.dx(), regs.bx());
        case 0x8F: return Reallocate(regs, regs.dx(), regs.ebx);
        case 0x10: return RequestUmb(regs);
        case 0x11:                                  // release UMB
        case 0x12: return Fail(regs, kInvalidUmb);  // reallocate UMB
        default: return Fail(regs, kNotImplemented);
    }
}

}  // namespace romsmith::dos_runtime
