#pragma once
// The one way to the flash chip: five operations by chip offset (0 = the
// chip's lowest byte), carried out by the installed route. Whoever selects
// the target installs the route; detection, the algorithms and the shell's
// backup, write and verify steps see only these operations.
#include <cstdint>
#include <memory>

#include "platform/addresses.h"
#include "platform/hardware_access.h"

namespace romsmith {

// One way of reaching the chip: linear at ChipBase, through a banked window,
// through a card's registers. A route keeps no chip state of its own beyond
// what the bus holds for it (ChipBase, CurrentBank).
class FlashRoute {
public:
    virtual ~FlashRoute() = default;
    virtual uint8_t ReadByte(ChipOffset offset) = 0;
    virtual void WriteByte(ChipOffset offset, uint8_t value) = 0;
    // Copies count chip bytes to memory.
    virtual void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) = 0;
    // Copies count memory bytes to the chip in ascending address order. The
    // memory address comes first, unlike the other block operations.
    virtual void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) = 0;
    // True when the count chip bytes equal the memory bytes.
    virtual bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) = 0;
};

class FlatRoute;

class FlashBus {
public:
    // A banked route takes bank 1 as selected at start, so its first access
    // there writes no register.
    static constexpr uint8_t kFirstBank = 1;

    // Starts with the flat route installed and the chip not placed.
    explicit FlashBus(HardwareAccess& hardware);
    FlashBus(const FlashBus&) = delete;
    FlashBus& operator=(const FlashBus&) = delete;

    // The single cycles of every command sequence and status poll: the flat
    // route, installed on nearly every machine, is called directly.
    uint8_t ReadByte(ChipOffset offset);
    void WriteByte(ChipOffset offset, uint8_t value);
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
        route_->ReadBlock(offset, destination, count);
    }
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) { route_->WriteBlock(source, offset, count); }
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
        return route_->CompareBlock(offset, address, count);
    }

    // Replaces the route for the rest of the run (routes are never
    // uninstalled, only replaced by the next target's, or by a stand-in
    // that gives the route back); returns the route it replaced.
    std::unique_ptr<FlashRoute> Install(std::unique_ptr<FlashRoute> route);
    FlashRoute& Route() { return *route_; }
    bool FlatRouteInstalled() const { return flat_ != nullptr; }

    // Physical address of chip offset 0 for the flat and banked routes; 0
    // while the chip has not been placed.
    PhysAddr ChipBase() const { return chip_base_; }
    void SetChipBase(PhysAddr base) { chip_base_ = base; }
    bool ChipPlaced() const { return chip_base_.value != 0; }

    // The bank a banked route takes as selected; shared by both banked routes.
    uint8_t CurrentBank() const { return current_bank_; }
    void SetCurrentBank(uint8_t bank) { current_bank_ = bank; }

    HardwareAccess& Hardware() { return hardware_; }
    void DelayMicroseconds(uint32_t microseconds) { hardware_.DelayMicroseconds(microseconds); }

private:
    HardwareAccess& hardware_;
    std::unique_ptr<FlashRoute> route_;
    FlatRoute* flat_ = nullptr;  // route_, when it is the flat route
    PhysAddr chip_base_{0};
    uint8_t current_bank_ = kFirstBank;
};

// The chip mapped linearly at ChipBase. Block reads and compares move
// doublewords; block writes are single byte cycles, never wider, because
// page-write chips count the cycles they are given.
class FlatRoute final : public FlashRoute {
public:
    explicit FlatRoute(FlashBus& bus) : bus_(bus), hardware_(bus.Hardware()) {}

    uint8_t ReadByte(ChipOffset offset) override { return hardware_.ReadPhysByte(bus_.ChipBase() + offset.value); }
    void WriteByte(ChipOffset offset, uint8_t value) override {
        hardware_.WritePhysByte(bus_.ChipBase() + offset.value, value);
    }
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override;
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override;
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override;

private:
    FlashBus& bus_;
    HardwareAccess& hardware_;
};

// The flat route's cycles, as FlatRoute makes them, without the hop
// through the route object.
inline uint8_t FlashBus::ReadByte(ChipOffset offset) {
    if (flat_) return hardware_.ReadPhysByte(chip_base_ + offset.value);
    return route_->ReadByte(offset);
}

inline void FlashBus::WriteByte(ChipOffset offset, uint8_t value) {
    if (flat_) return hardware_.WritePhysByte(chip_base_ + offset.value, value);
    route_->WriteByte(offset, value);
}

}  // namespace romsmith
