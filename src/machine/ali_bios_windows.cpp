/*
 * Routes processor accesses in the BIOS address ranges to the flash chip or to the shadow copy, on
 * boards with one of two ALi host bridges. The constructor looks for the bridge in the profile,
 * builds a window for each range and maps it on the machine. A window asks its two functions on
 * each access, so a change to a bridge register counts from the next access on.
 */
#include "machine/ali_bios_windows.h"

#include <functional>

namespace romsmith::machine {

namespace {

constexpr uint32_t kBiosSegment = 0xF0000;

// A memory window whose bytes lie elsewhere: at a chip offset through the
// gated flash, or in the shadow copy of segment F000h.
class Window final : public dos_runtime::MemoryDevice {
public:
    // Where a window offset lies in the chip; whether a read takes the ROM.
    using ChipOffset = std::function<uint32_t(uint32_t)>;
    using ReadsRom = std::function<bool()>;

    // base is the physical address of the window's first byte; it serves only to find a read's
    // place in the shadow copy.
    Window(GatedFlash& flash, uint32_t base, ChipOffset chip_offset, ReadsRom reads_rom,
           std::span<const uint8_t> shadow)
        : flash_(flash),
          base_(base),
          chip_offset_(std::move(chip_offset)),
          reads_rom_(std::move(reads_rom)),
          shadow_(shadow) {}

    uint8_t Read(uint32_t offset) override {
        if (reads_rom_()) return flash_.Read(chip_offset_(offset));
        // With base E0000h, offset 10005h is address F0005h and reads shadow byte 5. Offset 5 is
        // E0005h, below the segment, and reads FFh; testing that first keeps the subtraction from
        // wrapping.
        const uint32_t address = base_ + offset;
        if (address >= kBiosSegment && address - kBiosSegment < shadow_.size()) return shadow_[address - kBiosSegment];
        return 0xFF;
    }
    void Write(uint32_t offset, uint8_t value) override { flash_.Write(chip_offset_(offset), value); }

private:
    GatedFlash& flash_;
    uint32_t base_;
    ChipOffset chip_offset_;
    ReadsRom reads_rom_;
    std::span<const uint8_t> shadow_;
};

// The shift drops the programming interface byte: class code 060000h becomes 0600h, a PCI host
// bridge.
bool Has(const Profile& profile, uint16_t device) {
    for (const PciFunctionProfile& f : profile.pci)
        if (f.vendor == 0x10B9 && f.device == device && (f.class_code >> 8) == 0x0600) return true;
    return false;
}

}  // namespace

AliBiosWindows::AliBiosWindows(EmulatedPc& pc, ChipsetDevices& chipset, GatedFlash& flash, uint32_t chip_size)
    : pc_(pc) {
    const std::span<const uint8_t> shadow = pc.BiosSegment();
    if (Has(pc.profile(), 0x1451) && chip_size >= 0x20000) {
        PciFunction* host = nullptr;
        for (const PciFunctionProfile& f : pc.profile().pci)
            if (f.vendor == 0x10B9 && f.device == 0x1451) host = chipset.Pci().Find(f.at);
        // As the BIOS leaves it: E0000h-FFFFFh shadowed.
        host->Set(0x4D, 0xFF, 1);
        // For a 256 KB chip this is 20000h, so address F0000h, window offset 10000h, lies at chip
        // offset 30000h.
        const uint32_t top128 = chip_size - 0x20000;
        windows_.push_back(std::make_unique<Window>(
            flash, 0xE0000, [top128](uint32_t o) { return top128 + o; }, [host] { return host->Get(0x4D, 1) == 0; },
            shadow));
        pc.MapDevice(PhysAddr(0xE0000), 0x20000, *windows_.back());
    }
    if (Has(pc.profile(), 0x1489) && chip_size >= 0x20000 && chipset.Pair(0x22)) {
        IndexDataPair& pair = *chipset.Pair(0x22);
        // On a 128 KB chip lower is 0: offset 10h goes to chip offset 10h with the bit set and to
        // 10010h with it clear.
        const uint32_t lower = chip_size - 0x20000;
        auto bank = [&pair, lower](uint32_t o) {
            return (pair.Register(0x2B) & 0x20) ? lower + o : lower + 0x10000 + o;
        };
        windows_.push_back(std::make_unique<Window>(
            flash, 0xFFFF0000, bank, [] { return true; }, shadow));
        pc.MapDevice(PhysAddr(0xFFFF0000), 0x10000, *windows_.back());
        // Shares the bank function with the window above, so one register bit switches both.
        windows_.push_back(std::make_unique<Window>(
            flash, kBiosSegment, bank, [] { return false; }, shadow));
        pc.MapDevice(PhysAddr(kBiosSegment), 0x10000, *windows_.back());
    }
}

// The machine was given references to the windows, so they are unmapped before the vector frees
// them; pc_ must outlive this object.
AliBiosWindows::~AliBiosWindows() {
    for (auto& window : windows_) pc_.UnmapDevice(*window);
}

}  // namespace romsmith::machine
