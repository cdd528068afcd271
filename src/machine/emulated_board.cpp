/*
 * Puts the flash chip behind the board's chipset on the memory map for as long as the board
 * exists. Accesses pass through the gated flash, then through the A17 wiring if the profile has a
 * matching ALi bridge, and end at the chip.
 */
#include "machine/emulated_board.h"

namespace romsmith::machine {

namespace {

constexpr uint16_t kAli = 0x10B9;
constexpr uint16_t kAliPmu = 0x7101;
constexpr uint32_t kIsaBridgeClass = 0x0601;

// An ALi M15xx south bridge can drive the chip's A17 from a PMU output.
std::unique_ptr<AliA17Wiring> A17WiringOf(const Profile& profile, ChipsetDevices& chipset,
                                          dos_runtime::MemoryDevice& chip) {
    const PciFunction* south = nullptr;
    const PciFunction* pmu = nullptr;
    for (const PciFunctionProfile& f : profile.pci) {
        if (f.vendor != kAli) continue;
        // Class 060100h shifted right by 8 gives 0601h, and device 1533h gives 15h; the first
        // match is kept.
        if (!south && (f.class_code >> 8) == kIsaBridgeClass && (f.device >> 8) == 0x15) {
            south = chipset.Pci().Find(f.at);
        }
        if (!pmu && f.device == kAliPmu) pmu = chipset.Pci().Find(f.at);
    }
    if (south == nullptr) return nullptr;
    // Without a separate PMU function the south bridge stands in for it.
    return std::make_unique<AliA17Wiring>(chip, *south, pmu ? *pmu : *south);
}

}  // namespace

EmulatedBoard::EmulatedBoard(EmulatedPc& pc, dos_runtime::MemoryDevice& chip, uint32_t chip_size)
    : pc_(pc),
      chip_(chip),
      chip_size_(chip_size),
      chipset_(std::make_unique<ChipsetDevices>(pc.Ports(), pc.profile())),
      a17_(A17WiringOf(pc.profile(), *chipset_, chip)),
      flash_(std::make_unique<GatedFlash>(a17_ ? static_cast<dos_runtime::MemoryDevice&>(*a17_) : chip, chip_size,
                                          *chipset_)),
      firmware_(std::make_unique<BiosFirmware>(pc, *chipset_)) {
    // The bare chip leaves the map before the gated flash takes its range.
    pc_.UnmapDevice(chip_);
    pc_.MapDevice(PhysAddr(flash_->Base()), chip_size_, *flash_);
    ali_windows_ = std::make_unique<AliBiosWindows>(pc_, *chipset_, *flash_, chip_size_);
}

EmulatedBoard::~EmulatedBoard() {
    // Undone in reverse: the windows were built on flash_, so they go first.
    ali_windows_.reset();
    pc_.UnmapDevice(*flash_);
    pc_.MapDevice(PhysAddr(flash_->Base()), chip_size_, chip_);
}

}  // namespace romsmith::machine
