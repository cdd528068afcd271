#pragma once
// The c't Flasher, an 8-bit ISA programmer card: a socket for a flash chip
// of up to 512 KB, a 2 KB window in upper memory and one I/O port, the page
// register.
//
// Models: the page register, written with chip address bits 18-11 and read
// as bit 7 set, bits 5-3 the window jumpers and the other bits 0 (the page
// does not read back); the window at C0000h + jumpers x 4000h, whose offset
// gives chip address bits 10-0; the chip sees the card's 19 address lines
// and decodes those it has (a chip below 512 KB repeats in the range).
// Not modelled: the programming voltage switch, ISA bus timing.
#include <cstdint>
#include <memory>
#include <span>

#include "dos_runtime/bus_device.h"
#include "dos_runtime/isa_device.h"
#include "platform/addresses.h"

namespace romsmith::machine {

class CtCard final : public dos_runtime::IsaDevice {
public:
    static constexpr uint32_t kWindowSize = 0x800;
    static constexpr uint32_t kFirstWindow = 0xC0000;
    static constexpr uint32_t kJumperStep = 0x4000;
    static constexpr uint32_t kLargestChip = 0x80000;

    // window: one of C0000h, C4000h, ... DC000h. chip_span: the addresses
    // the chip decodes (a power of two, at most 512 KB).
    CtCard(uint32_t window, std::unique_ptr<dos_runtime::MemoryDevice> chip, uint32_t chip_span);

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t, uint8_t value) override { page_ = value; }

    // The 2 KB window, to be mapped at Window().
    dos_runtime::MemoryDevice& WindowDevice() { return window_; }
    PhysAddr Window() const { return PhysAddr(kFirstWindow + uint32_t(jumpers_) * kJumperStep); }
    uint8_t Page() const { return page_; }
    dos_runtime::MemoryDevice& Chip() { return *chip_; }

private:
    class PageWindow final : public dos_runtime::MemoryDevice {
    public:
        explicit PageWindow(CtCard& card) : card_(card) {}
        uint8_t Read(uint32_t offset) override { return card_.chip_->Read(card_.Pin(offset)); }
        void Write(uint32_t offset, uint8_t value) override { card_.chip_->Write(card_.Pin(offset), value); }
        void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
            card_.chip_->ReadBlock(card_.Pin(offset), into);
        }
        bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) override {
            return card_.chip_->CompareBlock(card_.Pin(offset), with);
        }
        void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override {
            card_.chip_->WriteBlock(card_.Pin(offset), from);
        }

    private:
        CtCard& card_;
    };

    uint32_t Pin(uint32_t offset) const {
        return ((uint32_t(page_) << 11) | (offset & (kWindowSize - 1))) & (chip_span_ - 1);
    }

    uint8_t jumpers_;
    std::unique_ptr<dos_runtime::MemoryDevice> chip_;
    uint32_t chip_span_;
    uint8_t page_ = 0;
    PageWindow window_{*this};
};

}  // namespace romsmith::machine
