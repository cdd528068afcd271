#include "host/native/native_open.h"

#include <sys/reboot.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/native/gate_record_file.h"
#include "host/native/kernel_drivers.h"
#include "host/native/linux_hardware.h"
#include "host/native/preflight.h"

namespace romsmith::host {
namespace {

constexpr const char* kPciDevices = "/sys/bus/pci/devices";
constexpr const char* kPnpDevices = "/sys/bus/pnp/devices";
// One lock for the whole machine, whatever the user's data folder or the
// working folder: /run is root's own and lasts until the next boot.
constexpr const char* kRunLockFile = "/run/romsmith.lock";
// What a run that dies with the write gate open leaves for the next.
constexpr const char* kGateRecordFile = "/run/romsmith.gate";

// Looks only in PCI domain 0000: bus 0, device 7, function 1 becomes 0000:00:07.1. A file that
// cannot be opened gives an empty list, not an error.
std::vector<PciResource> ReadCardResources(uint8_t bus, DevFn devfn) {
    char path[64];
    std::snprintf(path, sizeof path, "/sys/bus/pci/devices/0000:%02x:%02x.%x/resource", bus, devfn.Device(),
                  devfn.Function());
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePciResources(text.str());
}

// Every Plug and Play device's I/O ranges, whatever its state and whether
// or not a driver has it.
std::vector<PnpPorts> ReadPnpPorts() {
    namespace fs = std::filesystem;
    std::vector<PnpPorts> ports;
    std::error_code error;
    for (fs::directory_iterator it(kPnpDevices, error), end; !error && it != end; it.increment(error)) {
        std::ifstream in(it->path() / "resources");
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        for (const PortRange& range : ParsePnpResources(text.str()))
            ports.push_back({it->path().filename().string(), range});
    }
    return ports;
}

Error RebootMachine() {
    // What reaches the disks before the reset is what sync() wrote: the
    // saved images and the log among it.
    ::sync();
    if (::reboot(RB_AUTOBOOT) != 0) return Error(std::string("reboot: ") + std::strerror(errno));
    return Error("reboot returned");
}

}  // namespace

Result<std::unique_ptr<NativeMachine>> OpenNativeMachine(const NativeOptions& options) {
    TRY(CheckPreflight(GatherPreflightFacts()));

    TRY(RacingDriverRefusal(FindRacingDrivers()));

    Result<dos_runtime::RunLock> locked = dos_runtime::LockMachineFile(kRunLockFile, dos_runtime::kRunLockPatience);
    if (!locked.ok()) return locked.error();
    // Again under the lock: a driver bound while this run waited for it.
    TRY(RacingDriverRefusal(FindRacingDrivers()));

    Result<IomemMap> iomem = ReadIomem();
    if (!iomem.ok()) return iomem.error();

    Result<IomemMap> ioports = ReadIomem("/proc/ioports");
    if (!ioports.ok()) return ioports.error();

    // Configuration space is reached through sysfs only.
    if (::access(kPciDevices, R_OK | X_OK) != 0)
        return Error(std::string("cannot read ") + kPciDevices +
                     ": PCI configuration is reached through sysfs (mount -t sysfs sysfs /sys)");

    Result<std::unique_ptr<DevMem>> memory = DevMem::Open();
    if (!memory.ok()) return memory.error();

    NativeSetup setup;
    setup.run_lock = std::move(locked).value();
    setup.gate_record = std::make_unique<GateRecordFile>(kGateRecordFile);
    setup.ports = std::make_unique<LinuxPortIo>();
    setup.memory = std::move(memory).value();
    setup.config = std::make_unique<SysfsConfigSpace>(kPciDevices);
    setup.iomem = std::move(iomem).value();
    setup.ioports = std::move(ioports).value();
    setup.pnp_ports = ReadPnpPorts();
    setup.ct_target = options.ct_target;
    setup.ct_port = options.ct_port;
    setup.card_resources = ReadCardResources;
    setup.enter_timed_section = EnterTimedSection;
    setup.leave_timed_section = LeaveTimedSection;
    setup.reboot_check = [] { return CheckReboot(GatherPreflightFacts()); };
    setup.reboot = RebootMachine;
    return NativeMachine::Create(std::move(setup));
}

}  // namespace romsmith::host
