#pragma once
// The firmware and DOS answers a real-mode program gets by software
// interrupt on the profile's machine:
//   10h  video BIOS: colour text mode 3, 80 columns; cursor shape and place
//   13h  disk BIOS, drive type (15h): one floppy drive A with change line,
//        one fixed disk
//   16h  keyboard BIOS: returns the registers unchanged (the AMI flash
//        interface is plugged in by its own model)
//   21h  DOS 6.22: memory allocation (48h/49h) from the conventional memory
//        the profile leaves free, date and time of the host's local clock,
//        version, current drive (A: and C: exist) and the drive check of
//        the file-name parser
//   2Fh  multiplex: the Windows enhanced-mode check, the XMS installation
//        check and entry point
// Unknown DOS functions fail with carry set and AX = 1 (invalid function).
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

#include "dos_runtime/address_space.h"
#include "dos_runtime/runtime_profile.h"
#include "platform/machine.h"

namespace romsmith::dos_runtime {

struct LocalTime {
    int year = 2001, month = 1, day = 1, weekday = 1;  // weekday 0 = Sunday
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class DosServices {
public:
    static constexpr uint16_t kConventionalTop = 0xA000;  // segment of 640 KB
    // Below: the interrupt table, BIOS data, DOS, drivers and the program.
    static constexpr uint16_t kLowestFreeSegment = 0x0600;

    DosServices(const DosProfile& profile, AddressSpace& memory);

    CpuRegs Interrupt(uint8_t vector, CpuRegs regs);

    void SetLocalTimeSource(std::function<LocalTime()> source) { local_time_ = std::move(source); }
    uint16_t CursorShape() const { return cursor_shape_; }
    uint16_t LargestFreeParagraphs() const;

private:
    CpuRegs Video(CpuRegs regs);
    CpuRegs Disk(CpuRegs regs);
    CpuRegs Dos(CpuRegs regs);
    // The INT 21h functions, one each (AH 0Eh, 29h, 2Ah, 2Ch, 48h, 49h).
    CpuRegs SelectDisk(CpuRegs regs);
    CpuRegs ParseFileName(CpuRegs regs);
    CpuRegs GetDate(CpuRegs regs);
    CpuRegs GetTime(CpuRegs regs);
    CpuRegs AllocateMemory(CpuRegs regs);
    CpuRegs FreeMemory(CpuRegs regs);
    CpuRegs Multiplex(CpuRegs regs);
    static bool DriveExists(uint8_t drive);  // 0 = A

    DosProfile profile_;
    AddressSpace& memory_;
    std::function<LocalTime()> local_time_;
    uint16_t cursor_shape_ = 0x0607;
    uint16_t cursor_place_ = 0;  // row << 8 | column
    uint8_t video_mode_ = 0x03;
    uint8_t current_drive_ = 2;  // C:
    // The arena's next memory control block and the blocks handed out.
    struct Allocation {
        uint16_t segment = 0;
        bool freed = false;
    };
    uint16_t next_block_ = 0;
    std::vector<Allocation> allocated_;
};

}  // namespace romsmith::dos_runtime
