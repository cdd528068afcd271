#include "host/native/kernel_drivers.h"

#include <filesystem>
#include <system_error>

namespace romsmith::host {
namespace {

constexpr std::string_view kCmos = "the CMOS RAM (ports 70h-73h)";
constexpr std::string_view kSpeaker = "the speaker and timer channel 2 (ports 42h, 43h, 61h)";
constexpr std::string_view kSuperIo = "the Super I/O configuration ports (2Eh/2Fh, 4Eh/4Fh)";

constexpr RacingDriver kRacingDrivers[] = {
    {"rtc_cmos", kCmos},        {"pcspkr", kSpeaker},      {"it87", kSuperIo},        {"nct6775", kSuperIo},
    {"nct6683", kSuperIo},      {"w83627hf", kSuperIo},    {"w83627ehf", kSuperIo},   {"f71882fg", kSuperIo},
    {"f71805f", kSuperIo},      {"sch5627", kSuperIo},     {"sch5636", kSuperIo},     {"smsc47m1", kSuperIo},
    {"smsc47b397", kSuperIo},   {"pc87360", kSuperIo},     {"pc87427", kSuperIo},     {"it87_wdt", kSuperIo},
    {"w83627hf_wdt", kSuperIo}, {"f71808e_wdt", kSuperIo}, {"sch311x_wdt", kSuperIo},
};

constexpr std::string_view kBuses[] = {"platform", "pnp", "isa"};

// Entries of a driver's folder that are not devices.
bool IsDriverAttribute(const std::string& name) {
    // "module" is a symbolic link just as the devices are, so the link test in FindRacingDrivers
    // could not tell it apart without this list.
    return name == "module" || name == "bind" || name == "unbind" || name == "uevent" || name == "new_id" ||
           name == "remove_id";
}

std::string_view HardwareOf(const std::string& name) {
    for (const RacingDriver& driver : kRacingDrivers) {
        if (driver.name == name) return driver.hardware;
    }
    return {};
}

}  // namespace

std::span<const RacingDriver> RacingDrivers() { return kRacingDrivers; }

std::vector<BoundDriver> FindRacingDrivers(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<BoundDriver> bound;
    for (std::string_view bus : kBuses) {
        for (const RacingDriver& driver : kRacingDrivers) {
            const fs::path folder = fs::path(root) / bus / "drivers" / driver.name;
            std::error_code error;
            // A driver that is not loaded has no folder: the iterator then sets error and the body
            // is skipped. An error while stepping ends this folder's search and leaves the
            // bindings found so far.
            for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                const std::string device = it->path().filename().string();
                if (IsDriverAttribute(device) || !it->is_symlink(error)) continue;
                bound.push_back({std::string(driver.name), std::string(bus), device});
            }
        }
    }
    return bound;
}

Result<void> RacingDriverRefusal(const std::vector<BoundDriver>& bound) {
    if (bound.empty()) return {};
    const BoundDriver& first = bound.front();
    std::string text = "the kernel driver " + first.name + " is bound to " + first.device + " and drives " +
                       std::string(HardwareOf(first.name)) + ", which the program uses too: unbind it first (echo " +
                       first.device + " > /sys/bus/" + first.bus + "/drivers/" + first.name +
                       "/unbind, or modprobe -r " + first.name + ")";
    if (bound.size() > 1) text += "; " + std::to_string(bound.size() - 1) + " more such driver(s) bound";
    return Error(text);
}

}  // namespace romsmith::host
