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

std::string ChipBaseRefusal(uint32_t base, uint32_t chip_size) {
    const uint64_t top = 0x100000000ull;
    const uint64_t needed = chip_size == 0 ? kCommandReach : chip_size;
    const std::string window = HexLong(kFlashWindowStart) + "-FFFFFFFF";
    if (base < kFlashWindowStart)
        return "Chip base " + HexLong(base) + " is not flash: it lies outside the flash window " + window;
    if (base + needed > top)
        return "Chip base " + HexLong(base) + " leaves no room below 4 GB for " +
               (chip_size == 0 ? std::string("the chip") : "a " + std::to_string(chip_size / 1024) + " KB chip");
    return {};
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
