#pragma once
// The command cycles that every chip family shares, on the installed bus.
#include <cstdint>

#include "flash/flash_bus.h"

namespace romsmith {

// The two unlock addresses of the JEDEC command cycles (there is no variant
// with 555h/2AAh addressing).
inline constexpr ChipOffset kJedecAddress1{0x5555};
inline constexpr ChipOffset kJedecAddress2{0x2AAA};

// How detection asks a chip for its codes.
enum class IdEntryMethod : uint8_t {
    SoftwareId = 0,  // AA 55 80 AA 55 60: the six-cycle software-ID entry
    Autoselect = 1,  // AA 55 90
};

// AAh at 5555h, 55h at 2AAAh, then the command at 5555h.
void JedecCommand(FlashBus& bus, uint8_t command);
// Sends the method's entry cycles, then waits 50 us for the chip to switch.
void EnterIdMode(FlashBus& bus, IdEntryMethod method);
// Returns every family to reading its array: F0h for JEDEC chips, FFh for
// Intel-command chips, 00h for the 12-volt 28F0x0 generation.
void ExitIdMode(FlashBus& bus);
// FFh twice at offset 0: the Intel-command chips' read-array reset.
void ResetToReadArray(FlashBus& bus);
// JEDEC maker codes have odd parity.
constexpr bool HasOddParity(uint8_t value) {
    bool odd = false;
    for (; value != 0; value &= uint8_t(value - 1)) odd = !odd;
    return odd;
}

}  // namespace romsmith
