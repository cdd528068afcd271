#pragma once
// Boards with an ALi M15xx south bridge that wire the flash chip's address
// line A17 to a general-purpose output of the power-management unit instead
// of the processor's A17: the processor reaches one 128 KB half of the chip
// at a time, and the output picks which.
//
// Models: while bit 4 of the south bridge's register 54h is set, chip pin A17
// follows bit 19 of register C0h of the power-management unit (10B9:7101,
// or the south bridge itself on boards without one); the processor's A17 is
// not connected. While the bit is clear the chip sees the processor's A17.
// Both registers start as the firmware left them ([[pci]] registers).
// Not modelled: the other general-purpose outputs.
#include <cstdint>
#include <span>

#include "dos_runtime/bus_device.h"
#include "machine/pci_bus.h"

namespace romsmith::machine {

class AliA17Wiring final : public dos_runtime::MemoryDevice {
public:
    static constexpr uint32_t kA17 = 0x20000;

    AliA17Wiring(dos_runtime::MemoryDevice& chip, const PciFunction& south, const PciFunction& pmu)
        : chip_(chip), south_(south), pmu_(pmu) {}

    uint8_t Read(uint32_t offset) override { return chip_.Read(Pins(offset)); }
    void Write(uint32_t offset, uint8_t value) override { chip_.Write(Pins(offset), value); }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override;
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override;

private:
    bool Driven() const { return (south_.Get(kA17Control, 1) & kA17FromGpo) != 0; }
    uint32_t Pins(uint32_t offset) const {
        if (!Driven()) return offset;
        return (offset & ~kA17) | ((pmu_.Get(kGpoRegister) & kA17Gpo) ? kA17 : 0);
    }

    static constexpr uint8_t kA17Control = 0x54;
    static constexpr uint8_t kA17FromGpo = 0x10;
    static constexpr uint8_t kGpoRegister = 0xC0;
    static constexpr uint32_t kA17Gpo = 1u << 19;

    dos_runtime::MemoryDevice& chip_;
    const PciFunction& south_;
    const PciFunction& pmu_;
};

}  // namespace romsmith::machine
