#pragma once
// The flash engine's state for the whole run: the bus to the chip, the one
// chip record, the maker registry that fills it, the status of the last
// erase or program call and what detection read.
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "flash/chip_context.h"
#include "flash/flash_bus.h"
#include "flash/flash_chip.h"
#include "flash/maker_registry.h"
#include "flash/write_status.h"
#include "platform/hardware_access.h"

namespace romsmith {

// The codes detection read, shown in the chip report and the log. They
// start at 00h (a forced chip reads none); detection sets them to FFh first.
struct DetectedIds {
    uint8_t MakerId = 0x00;
    uint8_t DeviceId = 0x00;
    // Kept from the six-cycle pass when it found no known chip but read
    // plausible codes.
    uint8_t FirstMethodMakerId = 0x00;
    uint8_t FirstMethodDeviceId = 0x00;
};

// Exponents n of the detection windows of 2^n bytes ending at FFFFFFFFh;
// both 0 when a route or the command line has placed the chip.
struct WindowRange {
    uint8_t Low = 0;
    uint8_t High = 0;
};

struct FlashEngine {
    // Receives the texts of log lines; time stamps are the log's business.
    using LogSink = std::function<void(std::string_view)>;

    FlashEngine(HardwareAccess& hardware, MakerRegistry& registry, LogSink log = {})
        : Bus(hardware), Registry(registry), Log(std::move(log)) {}
    FlashEngine(const FlashEngine&) = delete;
    FlashEngine& operator=(const FlashEngine&) = delete;

    ChipContext Context() { return ChipContext{Bus, Chip, Status, AnswerUnproven}; }
    // True while a maker has accepted the chip; no erase or program routine
    // runs otherwise.
    bool ChipKnown() const { return Registry.Current() != nullptr; }
    void LogLine(std::string_view text) const {
        if (Log) Log(text);
    }

    FlashBus Bus;
    MakerRegistry& Registry;
    FlashChip Chip;
    WriteStatus Status = WriteStatus::NoFailure;
    // Set by a write range before its first erase or program call: the
    // routine of a family that can tell checks on its first command that a
    // chip answers, and clears it (WriteStatus::NoChip when none does).
    bool AnswerUnproven = false;
    // The chip is 512 KB or larger (the c't Flasher route addresses smaller
    // chips differently).
    bool LargeChip = false;
    DetectedIds Ids;
    WindowRange Windows;
    LogSink Log;
};

}  // namespace romsmith
