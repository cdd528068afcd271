#pragma once
// LPC Super I/O chips (ITE and Winbond) at configuration ports 2Eh and 4Eh:
// finding and naming the chip, and the configuration-mode access that the
// LPC methods and the board steps use on the chip found.
#include <cstdint>
#include <string>

#include "chipset/chipset_info.h"
#include "platform/hardware_access.h"
#include "platform/log.h"

namespace romsmith {

class SuperIo {
public:
    static constexpr uint8_t kFirstPort = 0x2E;
    static constexpr uint8_t kSecondPort = 0x4E;

    SuperIo(HardwareAccess& hardware, Log& log) : hardware_(hardware), log_(log) {}

    // Tries 2Eh, then 4Eh when nothing was recognised there; fills
    // SuperIoPort and the name, and returns the chip's LPC method.
    LpcMethodCode DetectSuperIo();

    // Both makers' entry keys in one sequence: two 87h in a row open a
    // Winbond chip, 87h 01h 55h and then 55h (at 2Eh) or AAh (at 4Eh) an ITE
    // chip; each maker's bytes are plain index writes to the other's chip.
    void SioEnterConfig();
    uint8_t SioRead(uint8_t index);
    void SioWrite(uint8_t index, uint8_t value);
    void SioExitIte();
    void SioExitWinbond();

    // On a machine shared with an operating system, a chip that answered
    // with an unknown ID is taken out of configuration mode again (ITE's
    // way for an 87xxh ID, else AAh to the index port), so its drivers find
    // it as the firmware left it. A DOS PC leaves it as it is.
    void LeaveUnknownChips() { leave_unknown_ = true; }

    // The index port of the chip found; 0 when none was recognised.
    uint8_t SuperIoPort = 0;
    const std::string& Name() const { return name_; }

private:
    LpcMethodCode Attempt(uint8_t port);
    Port IndexPort() const { return Port(SuperIoPort); }
    Port DataPort() const { return Port(uint16_t(SuperIoPort + 1)); }

    HardwareAccess& hardware_;
    Log& log_;
    std::string name_;
    bool leave_unknown_ = false;
};

}  // namespace romsmith
