#include "machine/emulated_board.h"

namespace romsmith::machine {

EmulatedBoard::EmulatedBoard(EmulatedPc& pc, dos_runtime::MemoryDevice& chip, uint32_t chip_size)
    : pc_(pc),
      chip_(chip),
      chip_size_(chip_size),
      chipset_(std::make_unique<ChipsetDevices>(pc.Ports(), pc.profile())),
      flash_(std::make_unique<GatedFlash>(chip, chip_size, *chipset_)),
      firmware_(std::make_unique<BiosFirmware>(pc, *chipset_)) {
    pc_.UnmapDevice(chip_);
    pc_.MapDevice(PhysAddr(flash_->Base()), chip_size_, *flash_);
    ali_windows_ = std::make_unique<AliBiosWindows>(pc_, *chipset_, *flash_, chip_size_);
}

EmulatedBoard::~EmulatedBoard() {
    ali_windows_.reset();
    pc_.UnmapDevice(*flash_);
    pc_.MapDevice(PhysAddr(flash_->Base()), chip_size_, chip_);
}

}  // namespace romsmith::machine
