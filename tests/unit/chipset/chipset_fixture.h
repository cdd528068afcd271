#pragma once
// An emulated board for the chipset support: a profile built in the test,
// the emulated PC with its chipset, board and BIOS devices, a writable
// stand-in for the flash chip behind the bridges' gates, and the program's
// chipset support wired to it with a log in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "chipset/chipset_support.h"
#include "chipset/flash_route_control.h"
#include "host/dos_file.h"
#include "machine/bios_image.h"
#include "machine/emulated_board.h"
#include "machine/emulated_pc.h"
#include "machine/profile.h"
#include "platform/hardware_access.h"
#include "platform/log.h"
#include "support/forwarding_machine.h"
#include "support/log_lines.h"
#include "ui/console.h"
#include "ui/text_screen.h"

namespace romsmith {

// Method codes print as the code they stand for.
inline void PrintTo(NorthMethodCode code, std::ostream* out) { *out << "north " << std::hex << unsigned(code); }
inline void PrintTo(SouthMethodCode code, std::ostream* out) { *out << "south " << std::hex << unsigned(code); }
inline void PrintTo(LpcMethodCode code, std::ostream* out) { *out << "LPC " << std::hex << unsigned(code); }

}  // namespace romsmith

namespace romsmith::testing {

namespace fs = std::filesystem;
using machine::GateKind;
using machine::GateProfile;
using machine::PciAddress;
using machine::PciFunctionProfile;
using machine::Profile;

// "bb:dd.f" in hex.
inline PciAddress At(const char* text) {
    unsigned bus = 0, device = 0, function = 0;
    std::sscanf(text, "%x:%x.%x", &bus, &device, &function);
    return {uint8_t(bus), uint8_t(device), uint8_t(function)};
}

inline PciFunctionProfile Fn(const char* at, uint16_t vendor, uint16_t device, uint8_t revision, uint32_t class_code) {
    PciFunctionProfile f;
    f.at = At(at);
    f.vendor = vendor;
    f.device = device;
    f.revision = revision;
    f.class_code = class_code;
    return f;
}
inline PciFunctionProfile Host(uint16_t vendor, uint16_t device, uint8_t revision = 0x01) {
    return Fn("00:00.0", vendor, device, revision, 0x060000);
}
inline PciFunctionProfile Isa(uint16_t vendor, uint16_t device, uint8_t revision = 0x02, const char* at = "00:07.0") {
    return Fn(at, vendor, device, revision, 0x060100);
}

inline GateProfile PciGate(const char* at, uint16_t reg, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = GateKind::Pci;
    g.at = At(at);
    g.reg = reg;
    g.mask = mask;
    g.value = value;
    return g;
}
inline GateProfile PortGate(uint16_t port, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = GateKind::Port;
    g.port = port;
    g.mask = mask;
    g.value = value;
    return g;
}
inline GateProfile IndexGate(uint16_t index_port, uint16_t data_port, uint16_t reg, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = GateKind::Index;
    g.index_port = index_port;
    g.data_port = data_port;
    g.reg = reg;
    g.mask = mask;
    g.value = value;
    return g;
}
inline GateProfile SuperIoGate(uint16_t reg, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = GateKind::SuperIo;
    g.reg = reg;
    g.mask = mask;
    g.value = value;
    return g;
}

// A profile with no DMI, no interface and nothing else on the board.
inline Profile BareProfile() {
    Profile p;
    p.name = "test board";
    // The program has switched A20 on before it reaches the flash chip.
    p.dos.a20 = dos_runtime::A20State::On;
    p.bios.dmi = false;
    p.bios.bios_vendor.clear();
    p.bios.bios_version.clear();
    p.bios.bios_date.clear();
    return p;
}

// A flash chip that takes every write cycle that reaches it.
class RamChip final : public dos_runtime::MemoryDevice {
public:
    explicit RamChip(uint32_t size) : bytes(size, 0xFF) {}
    uint8_t Read(uint32_t offset) override { return offset < bytes.size() ? bytes[offset] : 0xFF; }
    void Write(uint32_t offset, uint8_t value) override {
        if (offset < bytes.size()) bytes[offset] = value;
    }
    std::vector<uint8_t> bytes;
};

struct RouteCall {
    std::string route;
    uint32_t chip_base = 0;
    uint8_t pmu = 0xFF;
    bool operator==(const RouteCall&) const = default;
};

class RecordingRoutes final : public FlashRouteControl {
public:
    void InstallHookedReadRoute(PhysAddr chip_base, Hook on_enter, Hook on_leave) override {
        calls.push_back({"hooked", chip_base.value});
        enter = std::move(on_enter);
        leave = std::move(on_leave);
    }
    void InstallBanked64Route(PhysAddr chip_base) override { calls.push_back({"banked64", chip_base.value}); }
    void InstallBanked128Route(DevFn pmu) override { calls.push_back({"banked128", 0, pmu.value}); }

    std::vector<RouteCall> calls;
    Hook enter, leave;
};

// The log's lines without their time stamps, read from the scratch folder.
class ScratchFolder {
public:
    ScratchFolder() {
        old_ = fs::current_path();
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("romsmith-chipset-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~ScratchFolder() {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

private:
    fs::path old_, dir_;
};

inline std::vector<std::string> ReadLogLines() { return testing_support::ReadLogLines(Log::kFileName); }

// Hands every access on, and notes each port that a machine confining the
// program would have kept closed: one that neither every run uses (PCI
// configuration, CMOS, the Super I/O configuration ports, timer, speaker,
// keyboard controller, A20) nor a method or board step named before
// (Machine::OpenPorts).
class PortGuard final : public testing_pc::ForwardingMachine {
public:
    using ForwardingMachine::ForwardingMachine;
    uint8_t In8(Port port) override { return Note(port, 1), inner_.In8(port); }
    uint16_t In16(Port port) override { return Note(port, 2), inner_.In16(port); }
    uint32_t In32(Port port) override { return Note(port, 4), inner_.In32(port); }
    void Out8(Port port, uint8_t value) override { Note(port, 1), inner_.Out8(port, value); }
    void Out16(Port port, uint16_t value) override { Note(port, 2), inner_.Out16(port, value); }
    void Out32(Port port, uint32_t value) override { Note(port, 4), inner_.Out32(port, value); }
    void OpenPorts(Port first, uint16_t count) override {
        for (uint32_t p = first.value; p < uint32_t(first.value) + count; ++p) named_.insert(uint16_t(p));
    }

    std::set<uint16_t> unnamed;

private:
    void Note(Port port, unsigned width) {
        for (uint32_t p = port.value; p < uint32_t(port.value) + width; ++p) {
            const bool every_run = (p >= 0xCF8 && p <= 0xCFF) || (p >= 0x70 && p <= 0x73) || p == 0x2E || p == 0x2F ||
                                   p == 0x4E || p == 0x4F || p == 0x42 || p == 0x43 || p == 0x61 || p == 0x60 ||
                                   p == 0x64 || p == 0x92;
            if (!every_run && !named_.count(uint16_t(p))) unnamed.insert(uint16_t(p));
        }
    }
    std::set<uint16_t> named_;
};

class BoardFixture {
public:
    static constexpr uint32_t kChipSize = 256 * 1024;
    // A byte in the top 128 KB, which every bridge decodes.
    static constexpr uint32_t kProbeAddress = 0xFFFFF000;

    explicit BoardFixture(const Profile& profile) : chip(kChipSize) {
        // The board's BIOS in the chip carries its Award ID.
        machine::PlaceAwardId(chip.bytes, profile.bios.award_id);
        auto created = machine::EmulatedPc::Create(profile);
        if (!created.ok()) throw std::runtime_error(created.message());
        pc = std::move(created).value();
        pc->UnmapDevice(pc->FlashRom());
        pc->MapDevice(PhysAddr(uint32_t(0x100000000ull - kChipSize)), kChipSize, chip);
        board = std::make_unique<machine::EmulatedBoard>(*pc, chip, kChipSize);
        pc->LoadFlatDataSegment(true);
        guard = std::make_unique<PortGuard>(*pc);
        hardware = std::make_unique<HardwareAccess>(*guard);
        log.Enable();
        support = std::make_unique<ChipsetSupport>(*hardware, log, console, routes);
    }

    // Identification as the shell runs it at start.
    bool Start() {
        support->ResetChipsetState();
        const bool found = support->IdentifyChipset();
        if (!support->FindDmiBoardInfo() || support->Dmi().DmiBiosVendor.substr(0, 5) == "Award") {
            support->ClearBiosId();
            support->ReadAwardBiosId();
        }
        return found;
    }

    // Whether a write cycle at address reaches the chip, wherever the
    // bridges send it (the chip is put back afterwards).
    bool WriteReaches(uint32_t address = kProbeAddress) {
        const std::vector<uint8_t> before = chip.bytes;
        pc->Write8(PhysAddr(address), uint8_t(~pc->Read8(PhysAddr(address))));
        const bool reached = chip.bytes != before;
        chip.bytes = before;
        return reached;
    }

    size_t LogSize() { return ReadLogLines().size(); }
    std::vector<std::string> LogFrom(size_t first) {
        std::vector<std::string> lines = ReadLogLines();
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(std::min(first, lines.size())), lines.end());
    }

    machine::ChipsetDevices& Devices() { return board->Chipset(); }
    machine::PciFunction& Function(const char* at) {
        const PciAddress a = At(at);
        return *Devices().Pci().Find(a);
    }
    const ChipsetInfo& Info() const { return support->Info(); }

    ScratchFolder folder;
    RamChip chip;
    std::unique_ptr<machine::EmulatedPc> pc;
    std::unique_ptr<machine::EmulatedBoard> board;
    std::unique_ptr<PortGuard> guard;
    std::unique_ptr<HardwareAccess> hardware;
    TextScreen screen;
    Console console{screen, [] { return false; }, [] {}};
    host::DosFileLayer files;
    Log log{files, [] { return DosTime{9, 5, 3, 7}; }, [](std::string_view) {}, "test", {"romsmith"}};
    RecordingRoutes routes;
    std::unique_ptr<ChipsetSupport> support;
};

// A bare board of these functions, identified; nullptr, after a failure,
// when no host bridge answers, so a loop over cases goes on to the next.
inline std::unique_ptr<BoardFixture> IdentifiedBoard(std::vector<PciFunctionProfile> pci) {
    Profile p = BareProfile();
    p.pci = std::move(pci);
    auto board = std::make_unique<BoardFixture>(p);
    if (!board->Start()) {
        ADD_FAILURE() << "no host bridge found";
        return nullptr;
    }
    return board;
}

}  // namespace romsmith::testing
