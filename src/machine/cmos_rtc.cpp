/*
 * Serves the CMOS cells through index and data ports: a write to 70h or 72h selects a cell, which
 * 71h or 73h then reads or writes. The selection stays until the next index write. AddChanges
 * offers the cells for saving, with saved_ as the record of what the file held.
 */
#include "machine/cmos_rtc.h"

namespace romsmith::machine {

CmosRtc::CmosRtc(uint16_t size, std::vector<uint8_t> contents, const std::vector<uint8_t>& read_only,
                 std::filesystem::path path)
    : cells_(std::move(contents)), path_(std::move(path)) {
    // Recorded before the resize and only at the full size, so padding is not taken for what the
    // file held.
    if (!path_.empty() && cells_.size() == size) saved_.Record(path_, cells_);
    cells_.resize(size, 0);
    for (uint8_t reg : read_only) read_only_.set(reg);
}

uint8_t CmosRtc::LowerRegister(uint8_t index) const { return uint8_t(index & (cells_.size() == 64 ? 0x3F : 0x7F)); }

uint8_t CmosRtc::In8(uint16_t port) {
    switch (port) {
        case 0x71: return cells_[LowerRegister(lower_index_)];
        case 0x73: return cells_.size() == 256 ? cells_[upper_index_] : 0xFF;
        default: return 0xFF;  // the index ports are write-only
    }
}

void CmosRtc::Out8(uint16_t port, uint8_t value) {
    const uint8_t byte = uint8_t(value);
    switch (port) {
        case 0x70:
            lower_index_ = byte & 0x7F;
            nmi_masked_ = (byte & 0x80) != 0;
            return;
        case 0x71: {
            const uint8_t reg = LowerRegister(lower_index_);
            if (!read_only_.test(reg)) cells_[reg] = byte;
            return;
        }
        // Bit 7 is forced on: 05h selects cell 85h, and 73h never reaches the lower bank.
        case 0x72: upper_index_ = uint8_t(0x80 | (byte & 0x7F)); return;
        case 0x73:
            if (cells_.size() == 256 && !read_only_.test(upper_index_)) cells_[upper_index_] = byte;
            return;
        default: return;
    }
}

void CmosRtc::AddChanges(StateChanges& changes) {
    // A file that holds the cells already is left alone: no rewrite and no
    // flush to the disk on a run that did not change the settings.
    if (path_.empty() || saved_.Holds(path_, cells_)) return;
    if (saved_.ChangedOutside(path_, cells_)) {
        changes.changed_outside.push_back(path_);
        return;
    }
    // The callback keeps its own copy, so it records the bytes queued here even if cells_ changes
    // first.
    changes.writes.push_back({{path_, cells_}, [this, cells = cells_] { saved_.Record(path_, cells); }});
}

}  // namespace romsmith::machine
