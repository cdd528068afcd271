#pragma once
// The BIOS windows of two ALi 486 chipsets, whose flash is written through
// memory below 1 MB rather than at the top of 4 GB.
//
// Models:
// - ALi M1451 (10B9:1451): E0000h-FFFFFh is the chip's top 128 KB. Reads
//   come from the ROM while register 4Dh of the host bridge is 0 and from the
//   shadow copy otherwise (FFh for E0000h-EFFFFh, which has none); writes
//   always go to the ROM, where the write gates decide.
// - ALi M1489 (10B9:1489): the top 64 KB below 4 GB and segment F000h show
//   one 64 KB bank of a 128 KB chip, the lower one while bit 5 of internal
//   register 2Bh (ports 22h/23h) is set, the upper one otherwise; writes to
//   segment F000h go to that bank of the ROM, reads there come from the
//   shadow copy.
// Not modelled: the shadow RAM's own write enables; the shadow copy never
// changes.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "machine/chipset_devices.h"
#include "machine/emulated_pc.h"
#include "machine/gated_flash.h"

namespace romsmith::machine {

class AliBiosWindows {
public:
    // Maps the windows of the board's ALi host bridge, if it has one of the
    // two; flash is the chip as the bridges reach it (chip_size bytes).
    AliBiosWindows(EmulatedPc& pc, ChipsetDevices& chipset, GatedFlash& flash, uint32_t chip_size);
    ~AliBiosWindows();
    AliBiosWindows(const AliBiosWindows&) = delete;
    AliBiosWindows& operator=(const AliBiosWindows&) = delete;

    bool Present() const { return !windows_.empty(); }

private:
    EmulatedPc& pc_;
    std::vector<std::unique_ptr<dos_runtime::MemoryDevice>> windows_;
};

}  // namespace romsmith::machine
