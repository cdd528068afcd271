#pragma once
// A device whose contents outlive the run (a flash chip, a ROM that can be
// rewritten). When the machine saves its state it asks each one for the
// files whose contents differ from the device's, and writes them all
// together.
#include <filesystem>
#include <functional>
#include <vector>

#include "dos_runtime/whole_file.h"
#include "machine/state_file.h"

namespace romsmith::machine {

// A file to write back, and what the device records once it is written.
// The bytes stay valid until the device changes.
struct StateChange {
    dos_runtime::FileWrite write;
    std::function<void()> written;
};

struct StateChanges {
    std::vector<StateChange> writes;
    // Files rewritten or replaced by someone else while the device's state
    // stayed as it was loaded or last saved: that change is the newer, so
    // they are left as they are.
    std::vector<std::filesystem::path> changed_outside;
};

class PersistentDevice {
public:
    virtual ~PersistentDevice() = default;
    virtual void AddChanges(StateChanges& changes) = 0;
};

}  // namespace romsmith::machine
