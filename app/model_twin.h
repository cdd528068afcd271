#pragma once
// The dry run's twin of the detected chip: a model of the same part from
// the emulated PC's catalogue, holding the contents read from the chip.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/chip_twin.h"
#include "machine/flash/flash_model.h"
#include "machine/profile.h"

namespace romsmith::app {

// Builds the twin of jedec_id holding contents, with the faults given (the
// emulated chip's own, when the twin stands for it). clock: the emulated
// PC's, whose waits the program's delays advance; nullptr on a real
// machine, where the twin follows the host's monotonic clock. nullptr when
// the catalogue has no model of the chip.
std::unique_ptr<ChipTwin> MakeModelTwin(uint16_t jedec_id, std::vector<uint8_t> contents,
                                        const machine::FlashFaults& faults, HardwareAccess& hardware,
                                        dos_runtime::VirtualClock* clock);

}  // namespace romsmith::app
