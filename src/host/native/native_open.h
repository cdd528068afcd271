#pragma once
// Starting the native backend: the preflight, then the kernel's memory map,
// the ports and /dev/mem. Nothing touches the hardware before the preflight
// has passed.
#include "host/native/native_machine.h"

namespace romsmith::host {

struct NativeOptions {
    CtFlasherTarget ct_target = CtFlasherTarget::No;
    uint16_t ct_port = 0;  // the port -CTFLASH names; 0: none
};

// The refusal (error set) is one line for the user; the host ends with
// exit code 2.
Result<std::unique_ptr<NativeMachine>> OpenNativeMachine(const NativeOptions& options);

}  // namespace romsmith::host
