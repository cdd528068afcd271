#pragma once
// One place where a flash chip appears in the physical address space. The
// chip decodes only its own address pins, so each window passes the low
// bits of the physical address to the chip: a window larger than the chip
// aliases it, and the BIOS segments below 1 MB see the chip's top 128 KB.
// The machine maps one window at 4 GB - length (length >= the chip size) and
// any others it needs; the offsets it passes are relative to the base given
// here.
#include <cstdint>
#include <span>

#include "dos_runtime/bus_device.h"
#include "machine/flash/flash_model.h"
#include "platform/addresses.h"

namespace romsmith::machine {

class FlashWindow final : public dos_runtime::MemoryDevice {
public:
    FlashWindow(FlashModel& chip, PhysAddr base) : chip_(chip), base_(base.value) {}

    uint8_t Read(uint32_t offset) override { return chip_.Read(base_ + offset); }
    void Write(uint32_t offset, uint8_t value) override { chip_.Write(base_ + offset, value); }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override { chip_.ReadBlock(base_ + offset, into); }
    bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) override {
        return chip_.CompareBlock(base_ + offset, with);
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override { chip_.WriteBlock(base_ + offset, from); }

private:
    FlashModel& chip_;
    uint32_t base_;
};

}  // namespace romsmith::machine
