#pragma once
// Stand-ins for the native backend's hardware layers: ports and physical
// memory that exist only in the test, and record what reached them.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/native/hardware_io.h"
#include "host/native/native_machine.h"

namespace romsmith::host::testing {

struct PortAccess {
    bool output = false;
    uint16_t port = 0;
    uint32_t value = 0;
    unsigned width = 0;
    bool operator==(const PortAccess&) const = default;
};

class FakePortIo final : public PortIo {
public:
    Result<void> Grant(PortRange range) override {
        if (!refusal.empty()) return Error(refusal);
        granted.push_back(range);
        return {};
    }
    Result<uint32_t> In(uint16_t port, unsigned width) override {
        if (!access_refusal.empty()) return Error(access_refusal);
        accesses.push_back({false, port, 0, width});
        auto it = inputs.find(port);
        return it == inputs.end() ? 0x5A5A5A5Au : it->second;
    }
    Result<void> Out(uint16_t port, uint32_t value, unsigned width) override {
        if (!access_refusal.empty()) return Error(access_refusal);
        accesses.push_back({true, port, value, width});
        if (on_output) on_output(accesses.back());
        return {};
    }
    bool Touched(uint16_t port) const {
        for (const PortAccess& a : accesses)
            if (a.port == port) return true;
        return false;
    }

    std::string refusal;         // non-empty: every grant is refused with it
    std::string access_refusal;  // non-empty: every access is refused with it
    std::vector<PortRange> granted;
    std::vector<PortAccess> accesses;
    std::map<uint16_t, uint32_t> inputs;
    std::function<void(const PortAccess&)> on_output;  // told of every output made
};

// Configuration space of a few functions: (bus, DevFn, doubleword register)
// -> value; absent functions read as missing. Writes are recorded and land.
class FakeConfigSpace final : public ConfigSpace {
public:
    static uint32_t Key(uint8_t bus, DevFn devfn, uint8_t reg) {
        return uint32_t(bus) << 16 | uint32_t(devfn.value) << 8 | (reg & 0xFCu);
    }
    Result<std::optional<uint32_t>> Read(uint8_t bus, DevFn devfn, uint8_t offset, unsigned width) override {
        if (failing.count(Key(bus, devfn, offset))) return Error("cannot read the fake's register");
        auto it = registers.find(Key(bus, devfn, offset));
        if (it == registers.end()) return std::optional<uint32_t>();
        const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
        return std::optional<uint32_t>((it->second >> (8 * (offset & 3))) & mask);
    }
    Result<void> Write(uint8_t bus, DevFn devfn, uint8_t offset, uint32_t value, unsigned width) override {
        writes.push_back({Key(bus, devfn, offset) | (offset & 3u), value, width});
        uint32_t& reg = registers[Key(bus, devfn, offset)];
        const uint32_t mask = (width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1) << (8 * (offset & 3));
        reg = (reg & ~mask) | ((value << (8 * (offset & 3))) & mask);
        return {};
    }
    std::string Driver(uint8_t bus, DevFn devfn) override {
        auto it = drivers.find(Key(bus, devfn, 0));
        return it == drivers.end() ? std::string() : it->second;
    }
    struct Written {
        uint32_t at;  // Key with the byte offset in its low bits
        uint32_t value;
        unsigned width;
        bool operator==(const Written&) const = default;
    };
    std::map<uint32_t, uint32_t> registers;
    std::set<uint32_t> failing;               // by Key: reads of these fail
    std::map<uint32_t, std::string> drivers;  // by Key with register 0
    std::vector<Written> writes;
};

// A window's bytes in test memory; a read-only window loses writes, as the
// read-only /dev/mem map does.
class BufferWindow final : public dos_runtime::MemoryDevice {
public:
    // Holds a reference to the caller's bytes, which must outlive the window.
    BufferWindow(std::vector<uint8_t>& bytes, bool writable) : bytes_(bytes), writable_(writable) {}
    uint8_t Read(uint32_t offset) override { return bytes_.at(offset); }
    void Write(uint32_t offset, uint8_t value) override {
        // at() throws on an offset past the end, but a read-only window drops the write before
        // that check.
        if (writable_) bytes_.at(offset) = value;
    }

private:
    std::vector<uint8_t>& bytes_;
    bool writable_;
};

class FakePhysicalMemory final : public PhysicalMemory {
public:
    Result<std::unique_ptr<dos_runtime::MemoryDevice>> Map(const MemoryWindow& window) override {
        if (refused.count(window.name)) return Error("cannot map the " + window.name);
        mapped.push_back(window);
        if (also_record) also_record->push_back(window);
        std::vector<uint8_t>& bytes = contents[window.range.begin];
        bytes.resize(size_t(window.range.size()), 0x00);
        return std::unique_ptr<dos_runtime::MemoryDevice>(
            std::make_unique<BufferWindow>(bytes, window.access == WindowAccess::ReadWrite));
    }
    const MemoryWindow* Find(const std::string& name) const {
        for (const MemoryWindow& w : mapped)
            if (w.name == name) return &w;
        return nullptr;
    }

    // Only the presence of a name counts: an entry set to false refuses the window as well.
    std::map<std::string, bool> refused;
    std::vector<MemoryWindow> mapped;
    // A refused start destroys the fake with the machine: what it mapped is
    // also kept here, by the test.
    std::vector<MemoryWindow>* also_record = nullptr;
    std::map<uint64_t, std::vector<uint8_t>> contents;  // by window base
};

// What /proc/iomem showed in a QEMU pc guest with 512 MB.
inline constexpr std::string_view kQemuPcIomem =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-0009ffff : Reserved\n"
    "000a0000-000bffff : PCI Bus 0000:00\n"
    "000c0000-000c93ff : Video ROM\n"
    "000c9800-000ca3ff : Adapter ROM\n"
    "000ca800-000cadff : Adapter ROM\n"
    "000f0000-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00100000-1ffdffff : System RAM\n"
    "  0b000000-0bc02fff : Kernel code\n"
    "1ffe0000-1fffffff : Reserved\n"
    "20000000-febfffff : PCI Bus 0000:00\n"
    "  fd000000-fdffffff : 0000:00:02.0\n"
    "  feb00000-feb00fff : 0000:00:02.0\n"
    "fec00000-fec003ff : IOAPIC 0\n"
    "fed00000-fed003ff : HPET 0\n"
    "fee00000-fee00fff : Local APIC\n"
    "fffc0000-ffffffff : Reserved\n"
    "100000000-17fffffff : PCI Bus 0000:00\n";

struct FakeMachine {
    FakePortIo* ports = nullptr;
    FakePhysicalMemory* memory = nullptr;
    FakeConfigSpace* config = nullptr;
    Result<std::unique_ptr<NativeMachine>> created = Error("not made yet");
};

inline FakeMachine MakeFakeMachine(std::string_view iomem = kQemuPcIomem, CtFlasherTarget ct = CtFlasherTarget::No,
                                   std::function<void(NativeSetup&)> adjust = {}) {
    FakeMachine fake;
    auto ports = std::make_unique<FakePortIo>();
    auto memory = std::make_unique<FakePhysicalMemory>();
    fake.ports = ports.get();
    fake.memory = memory.get();
    auto config = std::make_unique<FakeConfigSpace>();
    fake.config = config.get();
    NativeSetup setup;
    setup.ports = std::move(ports);
    setup.memory = std::move(memory);
    setup.config = std::move(config);
    setup.iomem = ParseIomem(iomem).value();
    setup.ct_target = ct;
    if (adjust) adjust(setup);
    fake.created = NativeMachine::Create(std::move(setup));
    return fake;
}

}  // namespace romsmith::host::testing
