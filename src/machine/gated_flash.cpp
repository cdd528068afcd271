/*
 * Puts the chipset's decode and write gates between the processor's memory cycles and the chip.
 * Block transfers go to the chip in one call when their whole range is decoded, and otherwise byte
 * by byte. Where decode and gates follow PCI registers alone, write decisions are kept and offers
 * handed out until the next PCI change.
 */
#include "machine/gated_flash.h"

namespace romsmith::machine {

GatedFlash::GatedFlash(dos_runtime::MemoryDevice& chip, uint32_t size, ChipsetDevices& chipset)
    : chip_(chip),
      model_(dynamic_cast<FlashModel*>(&chip)),
      base_(uint32_t(0x100000000ull - size)),
      chipset_(chipset) {}

bool GatedFlash::AllDecoded(uint32_t offset, size_t count) const {
    // The decode changes only at 64 KB boundaries and at the top 128 KB.
    for (uint64_t at = offset; at < uint64_t(offset) + count; at = (at | 0xFFFF) + 1) {
        if (!Decoded(uint32_t(at))) return false;
    }
    // An empty range passes, tested first because count - 1 would wrap.
    return count == 0 || Decoded(uint32_t(offset + count - 1));
}

bool GatedFlash::DecideWriteReaches(uint32_t offset) {
    constexpr uint32_t kKeptBase = 0xFF000000;  // the top 16 MB: one entry per page
    // These cases leave reaches_decided_at_ untouched, so WriteReaches asks again on every cycle.
    // Below FF000000h, pages 16 MB apart would share one entry.
    if (!chipset_.GatesFollowPciRegisters() || base_ < kKeptBase)
        return Decoded(offset) && chipset_.FlashWritesEnabled();
    const bool enabled = chipset_.FlashWritesEnabled();
    // The counter is 64-bit because 32 bits would wrap to 0 and never reach the end. A 256 KB chip
    // has base FFFC0000h and fills entries FCh to FFh.
    for (uint64_t at = base_; at < 0x100000000ull; at = (at | 0xFFFF) + 1) {
        reaches_[(at >> 16) & 0xFF] = enabled && chipset_.Decodes(uint32_t(at));
    }
    reaches_decided_at_ = chipset_.PciChanges();
    return reaches_[Page(offset)];
}

const uint8_t* GatedFlash::OfferDirectReads(uint32_t offset, uint32_t length, dos_runtime::OfferHolder& holder) {
    if (!chipset_.GatesFollowPciRegisters()) return nullptr;
    // The chip's answer is the cheaper one to get; when the decode then
    // refuses, the chip merely ends an offer no one took at its next write.
    const uint8_t* offered = chip_.OfferDirectReads(offset, length, holder);
    if (offered == nullptr || !AllDecoded(offset, length)) return nullptr;
    chipset_.TellOfPciChange(holder);
    return offered;
}

dos_runtime::MemoryDevice* GatedFlash::OfferTarget(dos_runtime::CycleKind kind, uint32_t offset, uint32_t length,
                                                   dos_runtime::OfferHolder& holder) {
    if (!chipset_.GatesFollowPciRegisters()) return nullptr;
    // A later gate change is a PCI change too, so it ends a write offer made here.
    if (kind == dos_runtime::CycleKind::Write && !chipset_.FlashWritesEnabled()) return nullptr;
    if (!AllDecoded(offset, length)) return nullptr;
    chipset_.TellOfPciChange(holder);
    return &chip_;
}

void GatedFlash::ReadBlock(uint32_t offset, std::span<uint8_t> into) {
    if (AllDecoded(offset, into.size())) {
        chip_.ReadBlock(offset, into);
    } else {
        for (size_t i = 0; i < into.size(); ++i)
            into[i] = Decoded(offset + uint32_t(i)) ? chip_.Read(offset + uint32_t(i)) : 0xFF;
    }
}

bool GatedFlash::CompareBlock(uint32_t offset, std::span<const uint8_t> with) {
    if (AllDecoded(offset, with.size())) return chip_.CompareBlock(offset, with);
    return dos_runtime::MemoryDevice::CompareBlock(offset, with);
}

void GatedFlash::WriteBlock(uint32_t offset, std::span<const uint8_t> from) {
    if (chipset_.FlashWritesEnabled() && AllDecoded(offset, from.size())) {
        chip_.WriteBlock(offset, from);
        return;
    }
    // Going through Write gates each byte by itself and counts each dropped one.
    for (size_t i = 0; i < from.size(); ++i) Write(offset + uint32_t(i), from[i]);
}

}  // namespace romsmith::machine
