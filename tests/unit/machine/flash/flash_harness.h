#pragma once
// Drives a chip model the way the emulated bus does: single read and write
// cycles by mapping offset, waits on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dos_runtime/virtual_clock.h"
#include "machine/flash/chip_catalogue.h"
#include "machine/flash/flash_model.h"

namespace romsmith::machine::testing {

class ChipHarness {
public:
    explicit ChipHarness(uint16_t id, FlashFaults faults = {}, std::vector<uint8_t> contents = {}) {
        model_ = MakeFlashModel(id, std::move(contents), faults, clock_);
        if (model_) base_ = model_->DecodeSpan() - model_->Size();
    }

    FlashModel& Model() { return *model_; }
    dos_runtime::VirtualClock& Clock() { return clock_; }
    bool Exists() const { return model_ != nullptr; }

    // Chip offsets; the chip is mapped at the top of its address span.
    uint8_t R(uint32_t offset) { return model_->Read(base_ + offset); }
    void W(uint32_t offset, uint8_t value) { model_->Write(base_ + offset, value); }
    void Cmd(uint8_t c) {
        W(0x5555, 0xAA);
        W(0x2AAA, 0x55);
        W(0x5555, c);
    }
    void Setup(uint32_t address, uint8_t c) {
        Cmd(0x80);
        W(0x5555, 0xAA);
        W(0x2AAA, 0x55);
        W(address, c);
    }
    void Wait(uint64_t us) { clock_.AdvanceMicroseconds(us); }
    // Reads until DQ6 stops toggling; the microseconds that took, or -1.
    int64_t WaitToggle(uint32_t offset, uint64_t limit_us, uint64_t step_us = 10) {
        for (uint64_t t = 0; t <= limit_us; t += step_us) {
            const uint8_t a = R(offset), b = R(offset);
            if (((a ^ b) & 0x40) == 0) return int64_t(t);
            Wait(step_us);
        }
        return -1;
    }
    // Writes the exit sequence the program uses after an ID read.
    void ExitIdMode() {
        Cmd(0xF0);
        W(0, 0xFF);
        W(0, 0xFF);
        W(0, 0x00);
        Cmd(0xF0);
    }

private:
    dos_runtime::VirtualClock clock_;
    std::unique_ptr<FlashModel> model_;
    uint32_t base_ = 0;
};

inline std::vector<uint8_t> Pattern(uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(i * 7 + (i >> 8));
    return v;
}

}  // namespace romsmith::machine::testing
