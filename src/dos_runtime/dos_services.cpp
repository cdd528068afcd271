/*
 * Answers software interrupts by taking the caller's registers by value and returning the changed
 * copy. Interrupt picks the service by vector, and the service picks the function by AH or AX;
 * vectors without a case hand the registers back untouched. Conventional memory is a bump
 * allocator: next_block_ marks the paragraph before the free space, allocation moves it up, and
 * freeing moves it down again once the last blocks are free. No control blocks are written to
 * emulated memory; the list of allocations is the only record.
 */
#include "dos_runtime/dos_services.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "dos_runtime/xms_driver.h"

namespace romsmith::dos_runtime {

namespace {

constexpr uint16_t kInvalidFunction = 0x0001;
constexpr uint16_t kInsufficientMemory = 0x0008;
constexpr uint16_t kInvalidBlock = 0x0009;
constexpr uint8_t kLogicalDrives = 5;  // LASTDRIVE=E

LocalTime HostLocalTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    // Taken from the same clock reading as the seconds, then cut to hundredths, 0 to 99.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms / 10)};
}

void SetAl(CpuRegs& regs, uint8_t value) { regs.eax = (regs.eax & ~0xFFu) | value; }
void SetAh(CpuRegs& regs, uint8_t value) { regs.eax = (regs.eax & ~0xFF00u) | uint32_t(value) << 8; }
void SetBh(CpuRegs& regs, uint8_t value) { regs.ebx = (regs.ebx & ~0xFF00u) | uint32_t(value) << 8; }

// Changes only AX and carry, so a caller that must return more, as AllocateMemory does with BX,
// sets it afterwards.
CpuRegs DosError(CpuRegs regs, uint16_t code) {
    regs.set_ax(code);
    regs.carry = true;
    return regs;
}

}  // namespace

DosServices::DosServices(const DosProfile& profile, AddressSpace& memory)
    : profile_(profile), memory_(memory), local_time_(HostLocalTime) {
    // One paragraph is kept back for the first block's control block. With 600 KB free, that is
    // 0x9600 paragraphs, next_block_ becomes 0x09FF and the first block handed out starts at
    // segment 0x0A00.
    const uint32_t room = kConventionalTop - kLowestFreeSegment - 1;
    const uint32_t free = std::min<uint32_t>(profile.conventional_free_kb * 64, room);
    next_block_ = uint16_t(kConventionalTop - 1 - free);
}

uint16_t DosServices::LargestFreeParagraphs() const {
    // The test keeps the subtraction from wrapping: after everything has been allocated
    // next_block_ equals kConventionalTop and the answer is 0.
    return next_block_ + 1 < kConventionalTop ? uint16_t(kConventionalTop - next_block_ - 1) : 0;
}

CpuRegs DosServices::Interrupt(uint8_t vector, CpuRegs regs) {
    switch (vector) {
        case 0x10: return Video(regs);
        case 0x13: return Disk(regs);
        case 0x21: return Dos(regs);
        case 0x2F: return Multiplex(regs);
        default: return regs;
    }
}

CpuRegs DosServices::Video(CpuRegs regs) {
    switch (regs.ah()) {
        // Bit 7 of the mode asks the BIOS not to clear the screen and is no part of the mode
        // number.
        case 0x00: video_mode_ = regs.al() & 0x7F; break;
        case 0x01: cursor_shape_ = regs.cx(); break;
        case 0x02: cursor_place_ = regs.dx(); break;
        case 0x03:
            regs.set_cx(cursor_shape_);
            regs.set_dx(cursor_place_);
            break;
        case 0x0F:
            SetAl(regs, video_mode_);
            SetAh(regs, 80);
            SetBh(regs, 0);
            break;
        default: break;
    }
    return regs;
}

bool DosServices::DriveExists(uint8_t drive) { return drive == 0 || drive == 2; }

CpuRegs DosServices::Disk(CpuRegs regs) {
    // Other disk functions return with the carry flag as the caller had it, so neither success nor
    // failure is signalled.
    if (regs.ah() != 0x15) return regs;
    regs.carry = false;
    switch (regs.dx() & 0xFF) {
        case 0x00: SetAh(regs, 0x02); break;  // diskette with change line
        case 0x80:
            SetAh(regs, 0x03);  // fixed disk of 2 097 152 sectors (1 GB)
            // CX:DX is the 32-bit sector count: 0x00200000 sectors of 512 bytes.
            regs.set_cx(0x0020);
            regs.set_dx(0x0000);
            break;
        default: SetAh(regs, 0x00); break;  // no such drive
    }
    return regs;
}

CpuRegs DosServices::Dos(CpuRegs regs) {
    // Success is the default; a function that fails sets carry again through DosError.
    regs.carry = false;
    switch (regs.ah()) {
        case 0x0E: return SelectDisk(regs);
        case 0x19: SetAl(regs, current_drive_); return regs;
        case 0x29: return ParseFileName(regs);
        case 0x2A: return GetDate(regs);
        case 0x2C: return GetTime(regs);
        case 0x30:
            regs.set_ax(0x1606);  // 6.22
            regs.set_bx(0);
            regs.set_cx(0);
            return regs;
        case 0x48: return AllocateMemory(regs);
        case 0x49: return FreeMemory(regs);
        default: return DosError(regs, kInvalidFunction);
    }
}

CpuRegs DosServices::SelectDisk(CpuRegs regs) {
    // A drive that doesn't exist is ignored without an error; a program finds out by asking for
    // the current drive with 19h.
    if (DriveExists(uint8_t(regs.dx() & 0xFF))) current_drive_ = uint8_t(regs.dx());
    SetAl(regs, kLogicalDrives);
    return regs;
}

// Only the drive check of the parser: "X:" names a drive that must exist;
// the FCB's drive byte gets its number.
CpuRegs DosServices::ParseFileName(CpuRegs regs) {
    const uint32_t text = uint32_t(regs.ds) * 16 + uint16_t(regs.esi);
    const uint8_t letter = uint8_t(std::toupper(memory_.Read8(text)));
    uint8_t drive = 0;
    bool valid = true;
    if (memory_.Read8(text + 1) == ':' && letter >= 'A' && letter <= 'Z') {
        // The FCB counts from 1 for A, with 0 for the default drive, while DriveExists counts from
        // 0. "C:" stores 3 and checks 2; "B:" stores 2 and returns AL = FFh, since the byte is
        // written even for an invalid drive.
        drive = uint8_t(letter - 'A' + 1);
        valid = DriveExists(uint8_t(drive - 1));
    }
    memory_.Write8(uint32_t(regs.es) * 16 + uint16_t(regs.edi), drive);
    SetAl(regs, valid ? 0x00 : 0xFF);
    return regs;
}

CpuRegs DosServices::GetDate(CpuRegs regs) {
    const LocalTime t = local_time_();
    SetAl(regs, uint8_t(t.weekday));
    regs.set_cx(uint16_t(t.year));
    regs.set_dx(uint16_t(t.month << 8 | t.day));
    return regs;
}

CpuRegs DosServices::GetTime(CpuRegs regs) {
    const LocalTime t = local_time_();
    regs.set_cx(uint16_t(t.hour << 8 | t.minute));
    regs.set_dx(uint16_t(t.second << 8 | t.hundredths));
    SetAl(regs, 0);
    return regs;
}

CpuRegs DosServices::AllocateMemory(CpuRegs regs) {
    const uint16_t wanted = regs.bx();
    const uint16_t largest = LargestFreeParagraphs();
    if (wanted > largest) {
        regs = DosError(regs, kInsufficientMemory);
        regs.set_bx(largest);
        return regs;
    }
    // The paragraph at next_block_ is left for the control block, so blocks never touch. From
    // 0x09FF, a request for 0x100 paragraphs returns 0x0A00 and moves next_block_ to 0x0B00; the
    // following block starts at 0x0B01.
    const uint16_t segment = uint16_t(next_block_ + 1);
    next_block_ = uint16_t(segment + wanted);
    allocated_.push_back({segment, false});
    regs.set_ax(segment);
    return regs;
}

CpuRegs DosServices::FreeMemory(CpuRegs regs) {
    auto it = std::find_if(allocated_.begin(), allocated_.end(),
                           [&](const Allocation& a) { return a.segment == regs.es; });
    // A second free of a block still waiting in the list fails just like an unknown segment.
    if (it == allocated_.end() || it->freed) return DosError(regs, kInvalidBlock);
    it->freed = true;
    // Freed blocks at the end of the arena join the free space.
    while (!allocated_.empty() && allocated_.back().freed) {
        // Back to the paragraph before the block. If A lies below B, freeing A alone gains
        // nothing; freeing B then removes both, and next_block_ returns to where it stood before
        // A.
        next_block_ = uint16_t(allocated_.back().segment - 1);
        allocated_.pop_back();
    }
    return regs;
}

CpuRegs DosServices::Multiplex(CpuRegs regs) {
    switch (regs.ax()) {
        case 0x1600:
            // Windows 3.1 in enhanced mode answers with its version.
            if (profile_.windows)
                regs.set_ax(0x0A03);
            else
                SetAl(regs, 0x00);
            return regs;
        case 0x4300:
            // Without XMS the registers stay as they came, so the caller sees no 80h in AL unless
            // it put it there.
            if (profile_.xms) SetAl(regs, 0x80);
            return regs;
        case 0x4310:
            if (profile_.xms) {
                regs.es = XmsDriver::kEntrySegment;
                regs.set_bx(XmsDriver::kEntryOffset);
            }
            return regs;
        default: return regs;
    }
}

}  // namespace romsmith::dos_runtime
