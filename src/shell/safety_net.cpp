#include "shell/safety_net.h"

#include <algorithm>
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
    if (settings.OptForce) return *settings.OptForce;
    return uint16_t(engine_.Ids.MakerId << 8 | engine_.Ids.DeviceId);
}

Result<void> CheckChipBase(uint32_t base, uint32_t chip_size, uint32_t window_start) {
    const uint64_t top = 0x100000000ull;
    const uint64_t needed = chip_size == 0 ? kCommandReach : chip_size;
    const std::string window = HexLong(window_start) + "-FFFFFFFF";
    if (base < window_start)
        return Error("Chip base " + HexLong(base) + " is not flash: it lies outside the flash window " + window);
    if (base + needed > top)
        return Error("Chip base " + HexLong(base) + " leaves no room below 4 GB for " +
                     (chip_size == 0 ? std::string("the chip") : "a " + std::to_string(chip_size / 1024) + " KB chip"));
    return {};
}

void SafetyNet::BackupRead() {
    archived_ = false;
    if (!DryRun()) return;
    std::vector<uint8_t> image(target_.ChipSize);
    shell_.hardware.machine().ReadBlock(target_.BackupImage, image);
    const uint16_t chip = ChipNumber();
    std::unique_ptr<ChipTwin> twin = shell_.safety.twin ? shell_.safety.twin(chip, std::move(image), shell_.hardware)
                                                        : nullptr;
    if (!twin)
        shell_.output.ShowFatal("--dry-run: no emulated model of chip " + HexWord(chip) + "; nothing was written");
    twin_ = twin.get();
    real_route_ = engine_.Bus.Install(std::move(twin));
    shell_.ReportOutcome("Dry run: writes go to an emulated twin of chip " + HexWord(chip) + ", not to the chip");
}

void SafetyNet::BeforeRedetect() {
    if (!twin_) return;
    if (&engine_.Bus.Route() == twin_) (void)engine_.Bus.Install(std::move(real_route_));
    twin_ = nullptr;
    real_route_.reset();
}

void SafetyNet::ReportDryRun(std::optional<bool> verified) {
    if (!twin_) return;
    if (verified) shell_.ReportOutcome(*verified ? "Dry run: verification passed" : "Dry run: verification failed");
    std::vector<uint8_t> contents = twin_->Contents();
    if (shell_.safety.archive) {
        auto pieces = [&](size_t offset, std::span<uint8_t> into) {
            std::copy_n(contents.begin() + std::ptrdiff_t(offset), into.size(), into.begin());
        };
        Result<std::string> stored = shell_.safety.archive(
            ArchiveRequest{TargetName(), ChipNumber(), contents.size(), pieces, "_dryrun"});
        if (!stored.ok()) {
            // The result is what a dry run is for: without it the run failed.
            shell_.ReportOutcome("Dry run: the chip was not written");
            shell_.output.ShowFatal("Dry run: what the chip would now hold could not be stored: " + stored.message());
        }
        shell_.ReportOutcome("Dry run: what the chip would now hold is in " + *stored);
    }
    shell_.ReportOutcome("Dry run: the chip was not written");
}

bool SafetyNet::BeforeWrite() {
    // A dry run writes only the twin: the chip keeps what it has.
    if (archived_ || !shell_.safety.archive || DryRun()) return true;
    Machine& machine = shell_.hardware.machine();
    auto pieces = [&](size_t offset, std::span<uint8_t> into) {
        machine.ReadBlock(target_.BackupImage + uint32_t(offset), into);
    };
    Result<std::string> stored = shell_.safety.archive(
        ArchiveRequest{TargetName(), ChipNumber(), target_.ChipSize, pieces, ""});
    if (!stored.ok()) {
        shell_.ReportOutcome("Backup image not archived, nothing written: " + stored.message() +
                             " (--no-archive writes without it)");
        return false;
    }
    archived_ = true;
    shell_.ReportOutcome("Backup image archived to " + *stored);
    return true;
}

}  // namespace romsmith::shell
