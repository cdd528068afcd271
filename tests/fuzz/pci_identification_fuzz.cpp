// Fuzzes chipset identification over PCI configuration spaces of random
// values: up to eight functions on bus 0 with fuzzed places, IDs, revisions,
// classes and register contents, then the identification the program runs
// at start and a switch of the flash write access on and off. Whatever the
// bus holds, identification ends with a name of at most 255 characters, and
// switching access off puts back every configuration register that
// switching it on changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "chipset/chipset_support.h"
#include "fuzz_support.h"
#include "host/dos_file.h"
#include "machine/emulated_board.h"
#include "machine/emulated_pc.h"
#include "platform/hardware_access.h"
#include "platform/log.h"
#include "ui/console.h"
#include "ui/text_screen.h"

using namespace romsmith;

namespace {

class NoRoutes final : public FlashRouteControl {
public:
    void InstallHookedReadRoute(PhysAddr, Hook, Hook) override {}
    void InstallBanked64Route(PhysAddr) override {}
    void InstallBanked128Route(DevFn) override {}
};

// A flash chip that takes every cycle, so the bridges' gates have a target.
class RamChip final : public dos_runtime::MemoryDevice {
public:
    uint8_t Read(uint32_t offset) override { return bytes[offset % bytes.size()]; }
    void Write(uint32_t offset, uint8_t value) override { bytes[offset % bytes.size()] = value; }
    std::vector<uint8_t> bytes = std::vector<uint8_t>(256 * 1024, 0xFF);
};

using Spaces = std::map<uint32_t, std::vector<uint8_t>>;

Spaces Snapshot(machine::PciBus& bus, const std::vector<machine::PciAddress>& at) {
    Spaces s;
    for (const machine::PciAddress& a : at) {
        std::vector<uint8_t> bytes(256);
        for (unsigned r = 0; r < 256; ++r) bytes[r] = uint8_t(bus.Find(a)->Get(uint8_t(r), 1));
        s[uint32_t(a.device) << 3 | a.function] = bytes;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    machine::Profile p;
    p.folder = fuzz::ScratchFolder();
    p.flash.contents = p.folder / "flash.bin";
    p.cmos.contents = p.folder / "cmos.bin";
    p.dos.extended_kb = 1024;
    p.dos.xms_free_kb = 512;
    p.dos.a20 = dos_runtime::A20State::On;
    p.bios.dmi = false;
    if (in.ConsumeBool())
        p.superio = machine::SuperIoProfile{uint16_t(in.ConsumeBool() ? 0x2E : 0x4E), in.ConsumeIntegral<uint16_t>()};

    std::set<uint32_t> taken;
    std::vector<machine::PciAddress> places;
    const unsigned functions = in.ConsumeIntegralInRange<unsigned>(1, 8);
    for (unsigned i = 0; i < functions; ++i) {
        machine::PciFunctionProfile f;
        // The host bridge first, where identification looks for it.
        f.at.device = i == 0 ? 0 : in.ConsumeIntegralInRange<uint8_t>(0, 31);
        f.at.function = i == 0 ? 0 : in.ConsumeIntegralInRange<uint8_t>(0, 7);
        if (!taken.insert(uint32_t(f.at.device) << 3 | f.at.function).second) continue;
        f.vendor = in.ConsumeIntegral<uint16_t>();
        f.device = in.ConsumeIntegral<uint16_t>();
        f.revision = in.ConsumeIntegral<uint8_t>();
        f.class_code = in.ConsumeIntegralInRange<uint32_t>(0, 0xFFFFFF);
        p.pci.push_back(f);
        places.push_back(f.at);
    }
    auto created = machine::EmulatedPc::Create(p);
    if (!created.ok()) return 0;
    machine::EmulatedPc& pc = **created;
    RamChip chip;
    pc.UnmapDevice(pc.FlashRom());
    pc.MapDevice(PhysAddr(uint32_t(0x100000000ull - chip.bytes.size())), uint32_t(chip.bytes.size()), chip);
    machine::EmulatedBoard board(pc, chip, uint32_t(chip.bytes.size()));
    machine::PciBus& bus = board.Chipset().Pci();
    // Whatever the firmware left in the registers past the header's IDs.
    for (const machine::PciAddress& a : places) {
        for (unsigned reg = 4; reg < 256 && in.remaining_bytes() > 0; ++reg) {
            if (reg >= 8 && reg < 12) continue;  // revision and class stay as given
            bus.Find(a)->Set(uint8_t(reg), in.ConsumeIntegral<uint8_t>(), 1);
        }
    }

    pc.LoadFlatDataSegment(true);
    HardwareAccess hardware(pc);
    TextScreen screen;
    Console console(
        screen, [] { return false; }, [] {});
    host::DosFileLayer files;
    Log log(
        files, [] { return DosTime{}; }, [](std::string_view) {}, "fuzz", {"romsmith"});
    NoRoutes routes;
    ChipsetSupport support(hardware, log, console, routes);
    support.ResetChipsetState();
    (void)support.IdentifyChipset();
    fuzz::Require(support.ChipsetName().size() <= 255, "the chipset name fits a text");

    const Spaces before = Snapshot(bus, places);
    support.SetFlashWriteAccess(true);
    support.SetFlashWriteAccess(false);
    fuzz::Require(Snapshot(bus, places) == before, "switching write access off restores every register");
    return 0;
}
