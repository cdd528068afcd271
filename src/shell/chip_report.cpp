#include "shell/chip_report.h"

#include <algorithm>

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {

namespace {

// The work buffer of the write loop, by the chip's organisation.
uint32_t WorkSizeOf(const FlashChip& chip, uint32_t chip_size) {
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            uint16_t largest = 0;
            for (const LayoutEntry& entry : chip.Layout) {
                if (entry.BlockCount == 0) break;
                largest = std::max(largest, entry.BlockUnits);
            }
            return (uint32_t(largest) + 1) * 128;
        }
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite: return chip.ChunkSize;
        case ChipOrganisation::WholeChip: return chip_size;
    }
    return chip_size;
}

}  // namespace

std::string LayoutText(const FlashChip& chip, const MessageCatalogue& catalogue) {
    std::string text;
    uint32_t chunks = chip.ChunkSize ? chip.SizeBytes() / chip.ChunkSize : 0;
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            text = catalogue.GetMessage(MessageId::Sectored);
            bool first = true;
            for (const LayoutEntry& entry : chip.Layout) {
                if (entry.BlockCount == 0) break;
                if (!first) text += ",";
                first = false;
                text += IntToText(entry.BlockCount) + "x";
                text += entry.BlockUnits >= 8 ? IntToText(entry.BlockUnits / 8) + "k"
                                              : IntToText(entry.BlockUnits * 128) + "b";
            }
            break;
        }
        case ChipOrganisation::PageWrite:
            text = IntToText(int32_t(chunks)) + catalogue.GetMessage(MessageId::PagesOf) + IntToText(chip.ChunkSize) +
                   catalogue.GetMessage(MessageId::Bytes);
            break;
        case ChipOrganisation::WholeChip: text = catalogue.GetMessage(MessageId::BulkErase); break;
        case ChipOrganisation::SectorWrite:
            text = IntToText(int32_t(chunks)) + catalogue.GetMessage(MessageId::SectorsOf) + IntToText(chip.ChunkSize) +
                   catalogue.GetMessage(MessageId::Bytes);
            break;
    }
    return text;
}

std::string SizeText(uint16_t size_kb) {
    return size_kb % 1024 != 0 ? IntToText(size_kb) + "K" : IntToText(size_kb / 1024) + "M";
}

std::string OrganisationText(const FlashEngine& engine, const MessageCatalogue& catalogue) {
    if (engine.Status != WriteStatus::NoFailure) return catalogue.GetMessage(MessageId::OrganisationNotAvailable);
    return LayoutText(engine.Chip, catalogue) + " (" + SizeText(engine.Chip.SizeKb) + ")";
}

void ChipReport::ReportChip(FlashTarget& target, uint32_t card_rom_size) {
    const bool identified = engine_.Status == WriteStatus::NoFailure;
    SizeTarget(target, card_rom_size, identified);
    ShowChipName(identified);

    Console& screen = shell_.Screen();
    const DetectedIds& id = engine_.Ids;
    std::string id_text = HexByte(id.MakerId) + HexByte(id.DeviceId) + "," + HexByte(id.FirstMethodMakerId) +
                          HexByte(id.FirstMethodDeviceId);
    screen.MoveTo(layout::kChipIdBytes);
    screen.Write(" (" + id_text + ")");
    screen.TranscribeRow(layout::kChipRow);
    shell_.LogLine("Flash ROM ID: " + id_text);

    screen.MoveTo(layout::kOrganisationLabel);
    screen.SetTextColor(colour::kYellow);
    screen.ClearToEndOfLine();
    screen.Write(shell_.Message(MessageId::OrganisationLabel));
    screen.SetTextColor(colour::kWhite);
    screen.Write(OrganisationText(engine_, shell_.catalogue));
    screen.TranscribeRow(layout::kOrganisationRow);
    screen.MoveTo(layout::kLastWriteLabel);
}

// The chip's size and the buffers of the run; an unknown chip gets the
// backup buffer only.
void ChipReport::SizeTarget(FlashTarget& target, uint32_t card_rom_size, bool identified) {
    const Settings& settings = shell_.settings;
    const FlashChip& chip = engine_.Chip;
    FlashBus& bus = engine_.Bus;
    auto allocate = [&](uint32_t size) {
        uint32_t address = memory_.AllocateMemoryBlock(size);
        if (address == 0) shell_.output.ShowFatal(shell_.Message(MessageId::NotEnoughMemory));
        return PhysAddr(address);
    };

    if (identified) {
        target.ChipSize = chip.SizeBytes();
        target.WorkSize = WorkSizeOf(chip, target.ChipSize);
        target.BackupImage = allocate(target.ChipSize);
        target.FileImage = allocate(target.ChipSize);
        target.WorkBuffer = allocate(target.WorkSize);
        return;
    }
    if (settings.OptPciRom) {
        target.ChipSize = card_rom_size;
    } else {
        target.ChipSize = 0x20000;
        uint32_t base = bus.ChipBase().value;
        if (!settings.BaseOverride && (base == 0 || base == 0xFFF00000u)) bus.SetChipBase(PhysAddr(0xFFFE0000u));
    }
    target.BackupImage = allocate(target.ChipSize);
    target.FileImage = target.WorkBuffer = PhysAddr(0);
    target.WorkSize = 0;
}

void ChipReport::ShowChipName(bool identified) {
    const Settings& settings = shell_.settings;
    Console& screen = shell_.Screen();
    const FlashChip& chip = engine_.Chip;
    std::string name = std::string(chip.MakerName) + " " + std::string(chip.ChipName);
    shell_.ClearRowFrom(layout::kChipLabel);
    screen.SetTextColor(colour::kYellow);
    screen.Write(shell_.Message(MessageId::ChipLabel));
    screen.SetTextColor(colour::kWhite);
    screen.Write(identified ? name : shell_.Message(MessageId::UnknownChip));
    if (settings.OptForce) screen.Write(" (forced)");

    if (settings.OptForce)
        shell_.LogLine("Flash ROM chip forced: " + (identified ? name : shell_.Message(MessageId::UnknownChip)));
    else if (!identified)
        shell_.LogLine("Flash ROM chip not detected");
    else
        shell_.LogLine("Flash ROM chip detected: " + name);
}

void ChipReport::ShowMemoryLine() {
    Console& screen = shell_.Screen();
    const ExtendedMemoryState& state = memory_.State();
    // The colour is not put back afterwards, so later writers must set their own.
    screen.SetTextColor(8);
    screen.MoveTo(layout::kMemoryLine);
    screen.Write(shell_.Message(MessageId::MemoryLabel) + "XMSPos=" + HexLong(state.ExtendedNext) +
                 ", XMSLeft=" + IntToText(state.ExtendedFree));
    PhysAddr base = engine_.Bus.ChipBase();
    screen.MoveTo(layout::kRomBaseLine);
    // Reads the two words at base and base + 2 from physical memory, so the line shows what
    // actually answers at the chip base.
    screen.Write(shell_.Message(MessageId::RomBaseLabel) + HexLong(base.value) +
                 shell_.Message(MessageId::MemoryDumpAt) + HexLong(base.value) + "-->(" +
                 HexWord(shell_.hardware.ReadPhysWord(base)) + HexWord(shell_.hardware.ReadPhysWord(base + 2)) + ")");
    screen.TranscribeRow(layout::kRomBaseRow);
    screen.TranscribeRow(layout::kMemoryRow);
}

}  // namespace romsmith::shell
