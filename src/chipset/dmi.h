#pragma once
// DMI board information from the BIOS segment: the entry point "_DMI_" at a
// 16-byte boundary, the BIOS (type 0), system (1) and base-board (2)
// strings, and the board text that board-specific steps compare against.
#include <cstdint>
#include <span>
#include <string>

#include "platform/hardware_access.h"
#include "platform/log.h"
#include "ui/console.h"

namespace romsmith {

struct DmiInfo {
    std::string DmiBiosVendor, DmiBiosVersion, DmiBiosDate;
    std::string DmiSystemMaker, DmiSystemProduct, DmiSystemVersion, DmiSystemSerial;
    std::string DmiBoardMaker, DmiBoardProduct, DmiBoardVersion;
    uint8_t revision = 0;  // major in the high nibble

    // Product, after the maker and a blank when there is a maker, before a
    // blank and the version when there is a version.
    std::string DmiBoardText() const;
};

// The walk over a copy of segment F000h: no byte outside the segment, the
// table or the structure being read is looked at, whatever the bytes say.
// Empty when no entry point with a good checksum exists; without strings
// when the entry point places the table outside the segment.
struct DmiParse {
    bool found = false;
    DmiInfo info;
    uint32_t table_address = 0;  // where the entry point says the table lies
};
[[nodiscard]] DmiParse ParseDmi(std::span<const uint8_t> segment);

class DmiBoardInfo {
public:
    DmiBoardInfo(HardwareAccess& hardware, Log& log, Console& console)
        : hardware_(hardware), log_(log), console_(console) {}

    // True when an entry point was found; shows the board text at the right
    // end of row 24 and logs it.
    bool FindDmiBoardInfo();

    const DmiInfo& Info() const { return info_; }
    std::string DmiBoardText() const { return info_.DmiBoardText(); }

private:
    HardwareAccess& hardware_;
    Log& log_;
    Console& console_;
    DmiInfo info_;
};

}  // namespace romsmith
