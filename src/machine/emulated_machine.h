#pragma once
// The emulated PC of a profile put together as a board is: the machine, the
// profile's flash chip in its socket behind the chipset's decode and write
// gates (a plain ROM when the catalogue has no chip of that id), and the
// expansion-ROM cards and the c't Flasher on the board's buses.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "machine/emulated_board.h"
#include "machine/emulated_pc.h"
#include "machine/flash/flash_model.h"
#include "machine/profile.h"
#include "platform/result.h"

namespace romsmith::machine {

struct EmulatedMachine {
    std::unique_ptr<EmulatedPc> pc;
    std::unique_ptr<EmulatedBoard> board;  // declared after pc: it goes first
    FlashModel* chip = nullptr;            // the model in the socket; nullptr for a plain ROM
};

struct EmulatedMachineOptions {
    std::optional<std::filesystem::path> trace;  // the bus trace file, from the first cycle
    bool realtime = false;
    // Called when the simulated power fails during a write to the chip; it
    // does not return.
    std::function<void()> power_failed;
};

// The error names the file or profile key.
Result<std::unique_ptr<EmulatedMachine>> AssembleEmulatedMachine(const Profile& profile,
                                                                 const EmulatedMachineOptions& options);

}  // namespace romsmith::machine
