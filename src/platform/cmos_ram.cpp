#include "platform/cmos_ram.h"

#include <algorithm>

namespace romsmith {
namespace {
constexpr Port kLowerIndex{0x70}, kLowerData{0x71}, kUpperIndex{0x72}, kUpperData{0x73};
}

uint8_t CmosRam::ReadRegister(uint8_t index) {
    if (index >= 0x80) return ReadUpper(index);
    hardware_.PortOut8(kLowerIndex, index);
    return hardware_.PortIn8(kLowerData);
}

void CmosRam::WriteRegister(uint8_t index, uint8_t value) {
    if (index >= 0x80) {
        WriteUpper(index, value);
        return;
    }
    hardware_.PortOut8(kLowerIndex, index);
    hardware_.PortOut8(kLowerData, value);
}

uint8_t CmosRam::ReadUpper(uint8_t index) {
    hardware_.PortOut8(kUpperIndex, index);
    return hardware_.PortIn8(kUpperData);
}

void CmosRam::WriteUpper(uint8_t index, uint8_t value) {
    hardware_.PortOut8(kUpperIndex, index);
    hardware_.PortOut8(kUpperData, value);
}

uint8_t CmosRam::DetectCmosSize() {
    // The probe writes cells that the BIOS checksums: nothing may end the
    // run between a write and its undoing.
    SignalHold held(hardware_.machine());
    uint8_t a = ReadRegister(0x10);
    uint8_t b = ReadRegister(0x50);
    if (a == b) {
        // A 64-byte part decodes six address bits: 50h is the cell of 10h.
        WriteRegister(0x50, uint8_t(a ^ 0x55));
        uint8_t c = ReadRegister(0x10);
        WriteRegister(0x10, a);
        WriteRegister(0x50, b);
        if (c == uint8_t(a ^ 0x55)) return 63;
    }
    uint8_t c = ReadRegister(0x10);
    uint8_t d = ReadUpper(0x90);
    WriteRegister(0x10, 0x55);
    WriteUpper(0x90, 0xAA);
    bool upper_bank = ReadRegister(0x10) == 0x55 && ReadUpper(0x90) == 0xAA;
    WriteRegister(0x10, c);
    WriteUpper(0x90, d);
    return upper_bank ? 255 : 127;
}

std::vector<uint8_t> CmosRam::ReadSettings(uint8_t cmos_top) {
    std::vector<uint8_t> settings;
    settings.reserve(CmosSettingsBytes(cmos_top));
    for (unsigned r = kFirstSettingsRegister; r <= cmos_top; ++r) settings.push_back(ReadRegister(uint8_t(r)));
    return settings;
}

void CmosRam::WriteSettings(uint8_t cmos_top, std::span<const uint8_t> settings) {
    for (unsigned r = kFirstSettingsRegister; r <= cmos_top && r - kFirstSettingsRegister < settings.size(); ++r)
        WriteRegister(uint8_t(r), settings[r - kFirstSettingsRegister]);
}

bool CmosRam::WriteAndVerify(uint8_t cmos_top, std::span<const uint8_t> settings) {
    WriteSettings(cmos_top, settings);
    std::vector<uint8_t> back = ReadSettings(cmos_top);
    return std::equal(back.begin(), back.end(), settings.begin(), settings.end());
}

}  // namespace romsmith
