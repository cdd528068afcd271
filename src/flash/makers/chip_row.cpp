#include "flash/makers/chip_row.h"

namespace romsmith {

const ChipRow* FindRow(std::span<const ChipRow> rows, uint8_t device_code) {
    for (const ChipRow& row : rows) {
        if (row.Code == device_code) return &row;
    }
    return nullptr;
}

bool IdentifyFromTable(std::span<const ChipRow> rows, std::string_view maker_name, uint8_t device_code,
                       FlashChip& chip) {
    const ChipRow* row = FindRow(rows, device_code);
    if (row == nullptr) return false;
    chip.MakerName = maker_name;
    chip.ChipName = row->ChipName;
    chip.EraseBlock = row->Routines.EraseBlock;
    chip.ProgramChunk = row->Routines.ProgramChunk;
    chip.LockRegisters = row->Routines.LockRegisters;
    chip.Layout = row->Layout;
    chip.SizeKb = row->SizeKb;
    chip.ChunkSize = row->ChunkSize;
    chip.Kind = row->Kind;
    return true;
}

}  // namespace romsmith
