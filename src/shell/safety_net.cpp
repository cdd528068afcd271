#include "shell/safety_net.h"

#include <vector>

#include "platform/conversions.h"

namespace romsmith::shell {

std::string SafetyNet::TargetName() const {
    const Settings& settings = shell_.settings;
    if (settings.OptPciRom) {
        return "pci-" + HexByte(settings.PciBus) + "-" + HexByte(settings.PciDevice) + "-" +
               std::to_string(settings.PciFunction);
    }
    return settings.OptCtFlash ? "ct" : "system";
}

uint16_t SafetyNet::ChipNumber() const {
    const Settings& settings = shell_.settings;
    if (settings.OptForce) return settings.ForcedId;
    return uint16_t(engine_.Ids.MakerId << 8 | engine_.Ids.DeviceId);
}

bool SafetyNet::BeforeWrite() {
    if (archived_ || !shell_.safety.archive) return true;
    std::vector<uint8_t> image(target_.ChipSize);
    shell_.hardware.machine().ReadBlock(target_.BackupImage, image);
    ArchiveResult stored = shell_.safety.archive(ArchiveRequest{TargetName(), ChipNumber(), image, ""});
    if (!stored.ok()) {
        shell_.LogLine("Backup image not archived, nothing written: " + stored.error +
                       " (--no-archive writes without it)");
        return false;
    }
    archived_ = true;
    shell_.LogLine("Backup image archived to " + stored.path);
    return true;
}

}  // namespace romsmith::shell
