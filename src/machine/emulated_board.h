#pragma once
// The chipset, board and BIOS of an emulated PC put in place: the devices of
// ChipsetDevices on the port bus, the flash chip behind the bridges' decode
// and write gates (and the ALi windows below 1 MB), and the BIOS segment
// with its firmware.
#include <cstdint>
#include <memory>

#include "machine/ali_a17_wiring.h"
#include "machine/ali_bios_windows.h"
#include "machine/bios_segment.h"
#include "machine/chipset_devices.h"
#include "machine/emulated_pc.h"
#include "machine/gated_flash.h"

namespace romsmith::machine {

class EmulatedBoard {
public:
    // chip is the flash chip model mapped at the top of 4 GB, chip_size bytes
    // long; from now on the processor reaches it through the bridges. pc and
    // chip must outlive the board.
    EmulatedBoard(EmulatedPc& pc, dos_runtime::MemoryDevice& chip, uint32_t chip_size);
    ~EmulatedBoard();
    EmulatedBoard(const EmulatedBoard&) = delete;
    EmulatedBoard& operator=(const EmulatedBoard&) = delete;

    ChipsetDevices& Chipset() { return *chipset_; }
    GatedFlash& Flash() { return *flash_; }
    BiosFirmware& Firmware() { return *firmware_; }

private:
    EmulatedPc& pc_;
    dos_runtime::MemoryDevice& chip_;
    uint32_t chip_size_;
    std::unique_ptr<ChipsetDevices> chipset_;
    std::unique_ptr<AliA17Wiring> a17_;  // only on boards that wire A17 to a PMU output
    std::unique_ptr<GatedFlash> flash_;
    std::unique_ptr<BiosFirmware> firmware_;
    std::unique_ptr<AliBiosWindows> ali_windows_;
};

}  // namespace romsmith::machine
