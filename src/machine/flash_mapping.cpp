#include "machine/flash_mapping.h"

#include <utility>
#include <vector>

#include "machine/flash/chip_catalogue.h"
#include "machine/rom_device.h"
#include "machine/state_file.h"

namespace romsmith::machine {

void FlashSocket::AddChanges(StateChanges& changes) {
    if (contents_file_.empty()) return;
    const uint64_t generation = model_->CellGeneration();
    if (saved_.ChangedOutside(contents_file_, generation)) {
        changes.changed_outside.push_back(contents_file_);
    } else if (!saved_.Holds(contents_file_, generation)) {
        changes.writes.push_back(
            {{contents_file_, model_->Contents()}, [this, generation] { saved_.Record(contents_file_, generation); }});
    }
    AddIdCells(changes);
    AddBootLock(changes);
}

void FlashSocket::AddIdCells(StateChanges& changes) {
    const std::filesystem::path id_file = ChipIdFileOf(contents_file_);
    const uint64_t id_generation = model_->IdGeneration();
    if (id_generation == 0 && !dos_runtime::StampOf(id_file)) return;  // never rewritten: the chip's own ID
    if (saved_id_.Holds(id_file, id_generation)) return;
    if (saved_id_.ChangedOutside(id_file, id_generation)) {
        changes.changed_outside.push_back(id_file);
        return;
    }
    id_to_write_ = model_->IdCells();
    changes.writes.push_back(
        {{id_file, id_to_write_}, [this, id_file, id_generation] { saved_id_.Record(id_file, id_generation); }});
}

// Until a run changes the lock the chip is as its profile says and needs
// no file; from then on the file holds the lock, so an unlock stays.
void FlashSocket::AddBootLock(StateChanges& changes) {
    const std::filesystem::path lock_file = BootLockFileOf(contents_file_);
    const bool locked = model_->BootBlockLocked();
    if (locked == lock_at_start_ && !dos_runtime::StampOf(lock_file)) return;
    if (saved_lock_.Holds(lock_file, locked)) return;
    if (saved_lock_.ChangedOutside(lock_file, locked)) {
        changes.changed_outside.push_back(lock_file);
        return;
    }
    lock_to_write_ = {uint8_t(locked ? 1 : 0)};
    changes.writes.push_back(
        {{lock_file, lock_to_write_}, [this, lock_file, locked] { saved_lock_.Record(lock_file, locked); }});
}

FlashModel* MapFlashChip(EmulatedPc& pc) {
    const Profile& profile = pc.profile();
    // An unknown chip leaves the plain ROM in place, contents and all.
    if (FindCatalogueRow(profile.flash.id) == nullptr) return nullptr;
    dos_runtime::MemoryDevice& rom = pc.FlashRom();
    std::vector<uint8_t> contents;
    if (auto* plain = dynamic_cast<RomDevice*>(&rom)) contents = plain->TakeContents();
    // The ROM was loaded from the flash file: when it has the model's size,
    // the file holds the cells as they start.
    const size_t loaded = contents.size();

    std::unique_ptr<FlashModel> model = MakeFlashModel(profile.flash.id, std::move(contents), profile.flash.faults,
                                                       pc.Clock());
    if (model == nullptr) return nullptr;
    const bool id_saved = pc.SavedChipId().has_value();
    if (id_saved) model->RestoreIdCells(*pc.SavedChipId());
    const bool lock_saved = pc.SavedBootBlockLock().has_value();
    if (lock_saved) model->RestoreBootBlockLock(*pc.SavedBootBlockLock());

    FlashModel& chip = *model;
    const uint32_t size = chip.Size();
    const uint32_t base = FlashChipBase(size);
    pc.UnmapDevice(rom);
    auto socket = std::make_unique<FlashSocket>(std::move(model), profile.flash.contents, loaded == size, id_saved,
                                                lock_saved);
    FlashSocket& placed = *socket;
    // The model decodes its pins modulo its power-of-two span; a chip smaller
    // than its span sits at the span's top, so the span is what gets mapped.
    const uint32_t span = chip.DecodeSpan();
    pc.MapDevice(PhysAddr(FlashChipBase(span)), span, std::move(socket));
    pc.AddPersistentDevice(placed);
    for (size_t plane = 0; plane < chip.LockPlaneCount(); ++plane) {
        const uint32_t below = uint32_t(plane + 1) * FlashModel::kLockPlaneDistance;
        pc.MapDevice(PhysAddr(base - below), size, chip.LockPlane(plane));
    }
    chip.SetPowerFailHandler([&pc] {
        // The cut's cells reach the file even if the run never ends orderly;
        // a failing save is reported again by the machine's own save.
        (void)pc.SaveState();
    });
    return &chip;
}

}  // namespace romsmith::machine
