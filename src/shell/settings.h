#pragma once
// What the command line asked for. Written while the command line is read;
// read-only afterwards except where the main flow says otherwise.
#include <cstdint>
#include <string>

namespace romsmith::shell {

struct Settings {
    uint8_t CurrentLanguage = 1;
    bool EmergencyMode = false;
    std::string EmergencyFile;
    bool OptPciRom = false;
    uint8_t PciBus = 0, PciDevice = 0, PciFunction = 0;
    bool OptCtFlash = false;
    uint16_t CtPort = 0;
    bool OptAmi = false, OptAsus = false;
    bool OptMono = false;
    bool OptForce = false;
    uint16_t ForcedId = 0;
    bool OptRepair = false;
    bool OptUnlock = false;
    bool OptSave = false;
    std::string SaveFileName;
    bool OptCmos = false;
    bool OptQuit = false;
    bool OptReboot = false;
    uint32_t BaseOverride = 0;
    uint8_t CmosTop = 0;
    char YesKey = 'Y', NoKey = 'N';
};

}  // namespace romsmith::shell
