#include "shell/safety_net.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/conversions.h"
#include "platform/crc32.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {

// A target as a sentence names it, from the word archive names carry.
std::string TargetOf(const std::string& word) {
    if (word == "system") return "the mainboard";
    if (word == "ct") return "the c't card";
    // "pci-BB-DD-F"
    if (word.size() == 11 && word.rfind("pci-", 0) == 0)
        return "the PCI card at " + word.substr(4, 2) + ":" + word.substr(7, 2) + "." + word.substr(10);
    return word;
}

std::string KbOrBytes(uint32_t size) {
    return size % 1024 == 0 ? std::to_string(size / 1024) + " KB" : std::to_string(size) + " bytes";
}

}  // namespace

SafetyNet::SafetyNet(ShellContext& shell, FlashEngine& engine, FlashTarget& target)
    : shell_(shell), engine_(engine), target_(target) {
    if (shell_.safety.journal) unfinished_ = shell_.safety.journal->Unfinished();
}

std::string SafetyNet::TargetName() const {
    const Settings& settings = shell_.settings;
    if (settings.OptPciRom) {
        return "pci-" + HexByte(settings.PciBus) + "-" + HexByte(settings.PciDevice) + "-" +
               std::to_string(settings.PciFunction);
    }
    return settings.OptCtFlash ? "ct" : "system";
}

std::string SafetyNet::TargetText() const { return TargetOf(TargetName()); }

uint16_t SafetyNet::ChipNumber() const {
    const Settings& settings = shell_.settings;
    if (settings.OptForce) return *settings.OptForce;
    return uint16_t(engine_.Ids.MakerId << 8 | engine_.Ids.DeviceId);
}

Result<void> CheckChipBase(uint32_t base, uint32_t chip_size, uint32_t window_start, uint32_t decoded_bytes) {
    const uint64_t top = 0x100000000ull;
    const uint64_t needed = chip_size == 0 ? kCommandReach : chip_size;
    std::string window_name = "the flash window ";
    if (decoded_bytes != 0 && top - decoded_bytes > window_start) {
        window_start = uint32_t(top - decoded_bytes);
        window_name = "the flash range the chipset decodes, ";
    }
    const std::string window = HexLong(window_start) + "-FFFFFFFF";
    if (base < window_start)
        return Error("Chip base " + HexLong(base) + " is not flash: it lies outside " + window_name + window);
    if (base + needed > top)
        return Error("Chip base " + HexLong(base) + " leaves no room below 4 GB for " +
                     (chip_size == 0 ? std::string("the chip") : "a " + std::to_string(chip_size / 1024) + " KB chip"));
    return {};
}

void SafetyNet::BackupRead() {
    archived_ = false;
    archive_.clear();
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
    // Install hands back the replaced route; discarding it destroys the twin, so twin_ is cleared
    // next.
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

const char* SafetyNet::RefuseWrite(const FlashedImage* flash) {
    std::string stored_now;
    // A dry run writes only the twin: the chip keeps what it has.
    if (!archived_ && shell_.safety.archive && !DryRun()) {
        Machine& machine = shell_.hardware.machine();
        auto pieces = [&](size_t offset, std::span<uint8_t> into) {
            machine.ReadBlock(target_.BackupImage + uint32_t(offset), into);
        };
        Result<std::string> stored = shell_.safety.archive(
            ArchiveRequest{TargetName(), ChipNumber(), target_.ChipSize, pieces, ""});
        if (!stored.ok()) {
            shell_.ReportOutcome("Backup image not archived, nothing written: " + stored.message() +
                                 " (--no-archive writes without it)");
            return kNotArchived;
        }
        archived_ = true;
        archive_ = stored_now = *stored;
    }
    // The archive is told once the journal names it: the line stays the
    // last one before the chip is erased.
    Result<void> journaled = flash ? BeginFlash(*flash) : Result<void>();
    if (!stored_now.empty()) shell_.ReportOutcome("Backup image archived to " + stored_now);
    if (journaled.ok()) return nullptr;
    shell_.ReportOutcome("Flash journal entry not written, nothing written: " + journaled.message());
    return kNotJournaled;
}

void SafetyNet::TellUnfinishedFlashes() {
    if (!shell_.safety.journal) return;
    for (const std::string& note : shell_.safety.journal->Notes()) shell_.ReportOutcome(note);
    if (unfinished_.empty()) return;
    for (const FlashRecord& flash : unfinished_) {
        const std::string held = flash.archive.empty()
                                     ? "no archive holds the chip as it was (it was flashed with --no-archive)"
                                     : "the chip as it was is in " + flash.archive;
        shell_.ReportOutcome("Unfinished flash found: begun " + flash.started + " on " + TargetOf(flash.target) +
                             ", chip " + HexWord(flash.chip_id) + " (" + flash.chip_name + ", " +
                             KbOrBytes(flash.chip_size) + "), image " + flash.image + " (" +
                             std::to_string(flash.image_size) + " bytes, CRC-32 " + HexLong(flash.image_crc32) + "); " +
                             held + "; journal entry " + flash.entry);
    }
    shell_.ReportOutcome("The chip may hold a half-written image: --restore flashes the chip as it was before it back");
    // The message row keeps it until something else is shown there; the
    // wait lets it be read at a terminal before a batch run goes on.
    Console& screen = shell_.Screen();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kWideMessageArea);
    screen.Write("Unfinished flash of " + unfinished_.front().started + " found: --restore puts the chip back");
    screen.SetTextColor(colour::kLightGrey);
    shell_.hardware.DelayMilliseconds(2000);
}

FlashedImage DescribeImage(Machine& machine, std::string name, PhysAddr at, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    machine.ReadBlock(at, bytes);
    return FlashedImage{std::move(name), size, Crc32(bytes)};
}

std::string WholePath(const std::string& name) {
    std::error_code no_path;
    const std::filesystem::path whole = std::filesystem::absolute(name, no_path);
    return no_path ? name : whole.string();
}

Result<void> SafetyNet::BeginFlash(const FlashedImage& image) {
    FlashJournal* journal = shell_.safety.journal;
    if (!journal || DryRun() || !own_entry_.empty()) return {};
    const FlashChip& chip = engine_.Chip;
    FlashRecord record;
    record.target = TargetName();
    record.chip_id = ChipNumber();
    record.chip_name = std::string(chip.MakerName) + " " + std::string(chip.ChipName);
    record.chip_size = target_.ChipSize;
    record.image = image.name;
    record.image_size = image.size;
    record.image_crc32 = image.crc32;
    record.archive = archive_;
    Result<FlashRecord> begun = journal->Begin(record);
    if (!begun.ok()) return begun.error();
    own_entry_ = begun->entry;
    unfinished_.push_back(std::move(begun).value());
    return {};
}

void SafetyNet::ChipVerified() {
    FlashJournal* journal = shell_.safety.journal;
    if (!journal || DryRun()) return;
    const std::string target = TargetName();
    const uint16_t chip = ChipNumber();
    std::erase_if(unfinished_, [&](const FlashRecord& flash) {
        if (flash.target != target || flash.chip_id != chip) return false;
        if (Result<void> finished = journal->Finish(flash.entry); !finished.ok()) {
            shell_.ReportOutcome("Flash journal entry not marked finished: " + finished.message());
            return false;
        }
        if (flash.entry != own_entry_)
            shell_.ReportOutcome("Unfinished flash of " + flash.started + " marked finished: the chip verifies");
        return true;
    });
    own_entry_.clear();
}

void SafetyNet::NothingWritten() {
    FlashJournal* journal = shell_.safety.journal;
    if (!journal || own_entry_.empty()) return;
    if (Result<void> finished = journal->Finish(own_entry_); !finished.ok()) {
        shell_.ReportOutcome("Flash journal entry not marked finished: " + finished.message());
        return;
    }
    std::erase_if(unfinished_, [this](const FlashRecord& flash) { return flash.entry == own_entry_; });
    own_entry_.clear();
}

const FlashRecord* SafetyNet::RestorePoint() const {
    const std::string target = TargetName();
    const uint16_t chip = ChipNumber();
    for (const FlashRecord& flash : unfinished_) {
        if (flash.target == target && flash.chip_id == chip) return &flash;
    }
    return nullptr;
}

}  // namespace romsmith::shell
