#pragma once
// The flash chip as the processor reaches it through the chipset: a cycle
// at an address the bridges do not decode goes nowhere (reads FFh), and a
// write cycle reaches the chip only while every write gate holds.
//
// Models: the decode and gate queries of ChipsetDevices in front of any chip
// model. The Award BIOS ID at FFFFFFE8h is the chip's own bytes there, as on
// a real board (the flash file is made with it, see PlaceAwardId).
// Not modelled: bus timing, the chip's own reaction to a dropped cycle.
#include <array>
#include <cstdint>
#include <span>

#include "dos_runtime/bus_device.h"
#include "machine/chipset_devices.h"
#include "machine/flash/flash_model.h"

namespace romsmith::machine {

class GatedFlash final : public dos_runtime::MemoryDevice {
public:
    // The chip ends at FFFFFFFFh; size is its size in bytes.
    GatedFlash(dos_runtime::MemoryDevice& chip, uint32_t size, ChipsetDevices& chipset);

    uint32_t Base() const { return base_; }
    uint64_t DroppedWrites() const { return dropped_writes_; }

    // A chip model's cycles are called directly (the model is known when the
    // window is made); any other device through its interface.
    uint8_t Read(uint32_t offset) override {
        if (!Decoded(offset)) return 0xFF;
        if (model_ != nullptr) return model_->Read(offset);
        return chip_.Read(offset);
    }
    void Write(uint32_t offset, uint8_t value) override {
        if (!WriteReaches(offset)) return DropWrite();
        if (model_ != nullptr) return model_->Write(offset, value);
        chip_.Write(offset, value);
    }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override;
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override;
    bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) override;
    // The chip's offer, for a range the bridges decode whole, on a board
    // whose decode is PCI registers alone; their next change ends it.
    const uint8_t* OfferDirectReads(uint32_t offset, uint32_t length, dos_runtime::OfferHolder& holder) override;
    // The chip, for a range it decodes whole (for writes: with every gate
    // holding too), on the same boards; the next PCI change ends the offer.
    dos_runtime::MemoryDevice* OfferTarget(dos_runtime::CycleKind kind, uint32_t offset, uint32_t length,
                                           dos_runtime::OfferHolder& holder) override;

private:
    bool Decoded(uint32_t offset) const { return chipset_.Decodes(base_ + offset); }
    // Whether a write cycle at offset reaches the chip: decoded, and every
    // gate holding. On a board whose decode and gates are PCI registers
    // alone the answer is kept for each 64 KB page of the top 16 MB (the
    // decode changes only at 64 KB boundaries) until a PCI register is
    // written or a function added; any other board asks on every cycle.
    bool WriteReaches(uint32_t offset) {
        if (reaches_decided_at_ == chipset_.PciChanges()) return reaches_[Page(offset)];
        return DecideWriteReaches(offset);
    }
    [[gnu::noinline]] bool DecideWriteReaches(uint32_t offset);
    size_t Page(uint32_t offset) const { return ((base_ + offset) >> 16) & 0xFF; }
    bool AllDecoded(uint32_t offset, size_t count) const;
    void DropWrite() { ++dropped_writes_; }

    dos_runtime::MemoryDevice& chip_;
    FlashModel* model_;  // chip_, when it is a chip model
    uint32_t base_;
    ChipsetDevices& chipset_;
    uint64_t dropped_writes_ = 0;
    std::array<bool, 256> reaches_{};              // by bits 16-23 of the address
    uint64_t reaches_decided_at_ = kNeverDecided;  // PciChanges() then
    static constexpr uint64_t kNeverDecided = ~uint64_t(0);
};

}  // namespace romsmith::machine
