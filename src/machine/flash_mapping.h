#pragma once
// Puts the profile's flash chip into the emulated PC: the chip model of
// flash.id from the catalogue, holding the contents of the flash ROM, takes
// the plain ROM's place at the top of 4 GB, with its firmware-hub lock
// register planes 4 MB (and 8 MB) below it. The model's cells are written
// back to the profile's flash file whenever the machine saves its state, and
// at once when the simulated power fails; its ID cells, once a run has
// rewritten them, to the file beside it (ChipIdFileOf).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "machine/emulated_pc.h"
#include "machine/flash/flash_model.h"
#include "machine/persistent_device.h"
#include "machine/state_file.h"

namespace romsmith::machine {

// The chip in its socket: forwards every bus cycle to the model and saves
// the model's cells to the flash file, its ID cells to the ID file.
class FlashSocket final : public dos_runtime::MemoryDevice, public PersistentDevice {
public:
    // file_holds_cells: the flash file already holds exactly the model's
    // cells (it was loaded whole into them); id_file_exists: the ID file
    // holds the model's ID cells; lock_file_exists: the boot lock file holds
    // the model's lock state.
    FlashSocket(std::unique_ptr<FlashModel> model, std::filesystem::path contents_file, bool file_holds_cells,
                bool id_file_exists, bool lock_file_exists = false)
        : model_(std::move(model)),
          contents_file_(std::move(contents_file)),
          lock_at_start_(model_->BootBlockLocked()) {
        if (contents_file_.empty()) return;
        if (file_holds_cells) saved_.Record(contents_file_, model_->CellGeneration());
        if (id_file_exists) saved_id_.Record(ChipIdFileOf(contents_file_), model_->IdGeneration());
        if (lock_file_exists) saved_lock_.Record(BootLockFileOf(contents_file_), model_->BootBlockLocked());
    }

    uint8_t Read(uint32_t offset) override { return model_->Read(offset); }
    void Write(uint32_t offset, uint8_t value) override { model_->Write(offset, value); }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override { model_->ReadBlock(offset, into); }
    bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) override {
        return model_->CompareBlock(offset, with);
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override { model_->WriteBlock(offset, from); }
    // Nothing to save when the profile keeps the flash in memory only, nor
    // when the file holds the cells already (no program or erase reached
    // them since it was loaded or last saved, and the file is untouched).
    // The ID file is written once a rewrite has changed the ID cells, the
    // boot lock file once a run has locked or unlocked the boot block.
    void AddChanges(StateChanges& changes) override;

    FlashModel& Model() { return *model_; }

private:
    std::unique_ptr<FlashModel> model_;
    std::filesystem::path contents_file_;
    SavedState<uint64_t> saved_;     // by the model's cell generation
    SavedState<uint64_t> saved_id_;  // by the model's ID generation
    SavedState<bool> saved_lock_;    // by the boot block's lock state
    bool lock_at_start_;
    // The bytes of the small files while a save writes them.
    std::array<uint8_t, 2> id_to_write_{};
    std::array<uint8_t, 1> lock_to_write_{};

    void AddIdCells(StateChanges& changes);
    void AddBootLock(StateChanges& changes);
};

// Physical address of the chip's offset 0: the chip ends at FFFFFFFFh.
constexpr uint32_t FlashChipBase(uint32_t size) { return uint32_t(0x100000000ull - size); }

// Replaces the plain ROM by the model of the profile's chip. Returns the
// model, or nullptr when the catalogue has no chip of that id (the plain ROM
// stays, as an unknown chip that answers no commands).
FlashModel* MapFlashChip(EmulatedPc& pc);

}  // namespace romsmith::machine
