#pragma once
// The battery-backed settings RAM of the real-time clock. Registers 0 to 13
// (clock, alarm, status) are never touched; every operation covers
// registers 14 up to the top register.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hardware_access.h"

namespace romsmith {

constexpr uint8_t kFirstSettingsRegister = 14;
// Bytes of the settings for a top register: 50, 114 or 242.
constexpr uint32_t CmosSettingsBytes(uint8_t cmos_top) { return uint32_t(cmos_top) - 13; }

class CmosRam {
public:
    explicit CmosRam(HardwareAccess& hardware) : hardware_(hardware) {}

    // 63, 127 or 255; the probed registers keep their values.
    uint8_t DetectCmosSize();

    std::vector<uint8_t> ReadSettings(uint8_t cmos_top);
    void WriteSettings(uint8_t cmos_top, std::span<const uint8_t> settings);
    // Writes every register, then reads them all back; false on a difference
    // (the values already written stay written).
    [[nodiscard]] bool WriteAndVerify(uint8_t cmos_top, std::span<const uint8_t> settings);

    uint8_t ReadRegister(uint8_t index);
    void WriteRegister(uint8_t index, uint8_t value);

private:
    uint8_t ReadUpper(uint8_t index);
    void WriteUpper(uint8_t index, uint8_t value);

    HardwareAccess& hardware_;
};

}  // namespace romsmith
