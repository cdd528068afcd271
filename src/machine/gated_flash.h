#pragma once
// The flash chip as the processor reaches it through the chipset: a cycle
// at an address the bridges do not decode goes nowhere (reads FFh), and a
// write cycle reaches the chip only while every write gate holds.
//
// Models: the decode and gate queries of ChipsetDevices in front of any chip
// model; the Award BIOS ID bytes at FFFFFFE8h when the profile names them.
// Not modelled: bus timing, the chip's own reaction to a dropped cycle.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "dos_runtime/bus_device.h"
#include "machine/chipset_devices.h"

namespace romsmith::machine {

class GatedFlash final : public dos_runtime::MemoryDevice {
public:
    static constexpr uint32_t kAwardIdAddress = 0xFFFFFFE8;

    // The chip ends at FFFFFFFFh; size is its size in bytes.
    GatedFlash(dos_runtime::MemoryDevice& chip, uint32_t size, const ChipsetDevices& chipset);

    // The 8 bytes the BIOS keeps at FFFFFFE8h, read in place of the chip's.
    void SetAwardId(std::array<uint8_t, 8> id) { award_id_ = id; }

    uint32_t Base() const { return base_; }
    uint64_t DroppedWrites() const { return dropped_writes_; }

    uint8_t Read(uint32_t offset) override;
    void Write(uint32_t offset, uint8_t value) override;
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override;
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override;

private:
    bool Decoded(uint32_t offset) const { return chipset_.Decodes(base_ + offset); }
    bool AllDecoded(uint32_t offset, size_t count) const;
    void Overlay(uint32_t offset, std::span<uint8_t> bytes) const;

    dos_runtime::MemoryDevice& chip_;
    uint32_t base_;
    const ChipsetDevices& chipset_;
    std::optional<std::array<uint8_t, 8>> award_id_;
    uint64_t dropped_writes_ = 0;
};

}  // namespace romsmith::machine
