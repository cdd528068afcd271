#pragma once
// What the command line asked for. Written while the command line is read;
// read-only afterwards except where the main flow says otherwise.
#include <cstdint>
#include <optional>
#include <string>

namespace romsmith::shell {

struct Settings {
    uint8_t CurrentLanguage = 1;
    // -E: the image to flash without menus (emergency mode); none: the menus.
    std::optional<std::string> EmergencyFile;
    bool OptPciRom = false;
    uint8_t PciBus = 0, PciDevice = 0, PciFunction = 0;
    bool OptCtFlash = false;
    uint16_t CtPort = 0;
    bool OptAmi = false, OptAsus = false;
    bool OptMono = false;
    // -FORCE: the chip ID (maker code in the high byte) used in place of
    // detection; none: detect.
    std::optional<uint16_t> OptForce;
    bool OptRepair = false;
    bool OptUnlock = false;
    // -SAVE: where the backup image goes without a question; none: ask.
    std::optional<std::string> SaveFileName;
    bool OptCmos = false;
    bool OptQuit = false;
    bool OptReboot = false;
    // -BASE: the physical address of the ROM window; none: the chip's own.
    std::optional<uint32_t> BaseOverride;
    uint8_t CmosTop = 0;
    char YesKey = 'Y', NoKey = 'N';
};

}  // namespace romsmith::shell
