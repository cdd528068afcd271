#pragma once
// Kernel drivers that drive the same hardware as the program: the CMOS
// clock, the PC speaker and the Super I/O hardware monitors and watchdogs.
// Their accesses and the program's would interleave on the same index
// ports, so the native backend does not start while one is bound.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace romsmith::host {

struct RacingDriver {
    std::string_view name;
    std::string_view hardware;  // what the driver and the program both use
};
std::span<const RacingDriver> RacingDrivers();

struct BoundDriver {
    std::string name;
    std::string bus;     // "platform", "pnp", "isa"
    std::string device;  // the device the driver is bound to
    bool operator==(const BoundDriver&) const = default;
};

// The drivers of RacingDrivers bound to a device in the sysfs tree at root
// (/sys/bus/<bus>/drivers/<name>/<device> links).
std::vector<BoundDriver> FindRacingDrivers(const std::string& root = "/sys/bus");

// Ok when none is bound; else the refusal, naming the driver and how to
// unbind it.
Result<void> RacingDriverRefusal(const std::vector<BoundDriver>& bound);

}  // namespace romsmith::host
