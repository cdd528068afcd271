#pragma once
// A device whose contents outlive the run (a flash chip, a ROM that can be
// rewritten). The machine asks each one to write itself back when it saves
// its state.
#include "machine/state_file.h"

namespace romsmith::machine {

class PersistentDevice {
public:
    virtual ~PersistentDevice() = default;
    virtual Result<void> SaveContents() = 0;
};

}  // namespace romsmith::machine
