#include "host/native/native_machine.h"

#include <sys/mman.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/native/busy_wait.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace romsmith::host {
namespace {

constexpr uint32_t kConventionalEnd = 0xA0000;
constexpr uint32_t kVideoBase = 0xA0000;
constexpr uint32_t kVideoSize = 0x20000;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kKeyboardStatus = 0x64;
constexpr uint16_t kConfigAddress = 0xCF8;
constexpr uint16_t kConfigData = 0xCFC;
constexpr uint32_t kConfigEnable = 0x80000000u;
constexpr uint32_t kDosFixedRomPlace = 0x80000000u;
constexpr uint32_t kPiixPowerManagement = 0x71138086;  // device and vendor
constexpr uint8_t kPiixPmBaseRegister = 0x40;
constexpr PortRange kPiixOutputs{0x6134, 0x6137};

constexpr std::string_view kNoFirmwareCalls =
    "BIOS routines cannot be called from a Linux process (they need real mode and the BIOS's own set-up)";

// The configuration address as a doubleword and the data port at any
// width; CFBh as a byte stays the real port of the mechanism test.
bool ThroughConfigSpace(uint16_t port, unsigned width) {
    // Anything else on these ports, such as a byte at CF8h, goes on to the port layer.
    return (port == kConfigAddress && width == 4) || (port >= kConfigData && port <= kConfigData + 3);
}

// This profile has to agree with what Start builds: the same kXmsKb sizes the extended mapping and
// the XMS driver, and A20 is on in both.
dos_runtime::DosProfile NativeDos() {
    dos_runtime::DosProfile dos;
    dos.windows = false;
    dos.ems = false;
    dos.xms = true;
    dos.xms_free_kb = NativeMachine::kXmsKb;
    dos.a20 = dos_runtime::A20State::On;
    return dos;
}

dos_runtime::CpuProfile NativeCpu() {
    dos_runtime::CpuProfile cpu;
    cpu.cpu_class = dos_runtime::CpuClass::Pentium;
    cpu.mode = dos_runtime::CpuMode::Real;
    return cpu;
}

}  // namespace

// Beneath everything else: the space that is neither process memory nor a
// mapped window. It reads FFh and loses writes, as a bus with no one
// answering, and records each access, since the program has no business
// there.
class NativeMachine::RefusedSpace final : public dos_runtime::MemoryDevice {
public:
    explicit RefusedSpace(dos_runtime::FaultLog& faults) : faults_(faults) {}
    uint8_t Read(uint32_t offset) override {
        Record("read at %08X, outside the mapped windows", offset);
        return 0xFF;
    }
    void Write(uint32_t offset, uint8_t) override { Record("write at %08X, outside the mapped windows", offset); }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
        // A block leaves one record with its first address, not one per byte, so a large stray
        // copy does not flood the log. An empty block touches nothing and leaves none.
        if (!into.empty()) Record("read at %08X, outside the mapped windows", offset);
        std::memset(into.data(), 0xFF, into.size());
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override {
        if (!from.empty()) Record("write at %08X, outside the mapped windows", offset);
    }

private:
    // The format has to hold exactly one conversion for a 32-bit value, and the finished text has
    // to fit 80 characters or it is cut.
    void Record(const char* format, uint32_t address) {
        char text[80];
        std::snprintf(text, sizeof text, format, address);
        faults_.Record(text);
    }
    dos_runtime::FaultLog& faults_;
};

// The gate's record, refused while a configuration register read has
// failed: the method would record the all-ones of the failed read as the
// closed state, and open the gate from it. A refused record leaves the
// register closed and unwritten.
class NativeMachine::CheckedGateRecord final : public GateRecordStore {
public:
    CheckedGateRecord(GateRecordStore& store, const std::set<uint32_t>& unread) : store_(store), unread_(unread) {}
    std::optional<std::string> Load() override { return store_.Load(); }
    Result<void> Store(std::string_view text) override {
        if (!unread_.empty())
            return Error("a configuration register could not be read, so its closed state is not known");
        return store_.Store(text);
    }
    void Remove() override { store_.Remove(); }

private:
    GateRecordStore& store_;
    const std::set<uint32_t>& unread_;
};

NativeMachine::NativeMachine(NativeSetup setup)
    : setup_(std::move(setup)),
      cpu_(NativeCpu(), faults_),
      a20_(dos_runtime::A20State::On, [](bool) {}),
      keyboard_(
          keyboard_clock_, a20_, [] {}, ctrl_break_) {}

NativeMachine::~NativeMachine() {
    if (signals_held_) ReleaseSignals();
    card_window_.reset();
    windows_.clear();
    if (extended_) ::munmap(extended_, extended_bytes_);
}

Result<std::unique_ptr<NativeMachine>> NativeMachine::Create(NativeSetup setup) {
    std::unique_ptr<NativeMachine> machine(new NativeMachine(std::move(setup)));
    TRY(machine->Start());
    return machine;
}

Result<void> NativeMachine::Start() {
    if (!setup_.ports || !setup_.memory || !setup_.config)
        return Error("the native backend was set up without its hardware layers");
    if (!setup_.iomem.HasAddresses()) return Error("/proc/iomem shows no addresses (it needs root to show them)");

    if (setup_.ct_target == CtFlasherTarget::Yes) TRY(OpenCtFlasherPort());
    for (const PortRule& rule : setup_.allowed.Rules()) {
        if (rule.through_sysfs) continue;
        TRY(setup_.ports->Grant(rule.range));
    }

    conventional_.assign(kConventionalEnd, 0);
    video_.assign(kVideoSize, 0);
    extended_bytes_ = size_t(kHighMemoryArea) + size_t(kXmsKb) * 1024;
    void* p = ::mmap(nullptr, extended_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                     0);
    if (p == MAP_FAILED) return Error(std::string("cannot reserve the extended memory: ") + std::strerror(errno));
    extended_ = static_cast<uint8_t*>(p);

    memory_.SetA20(true);
    refused_space_ = std::make_unique<RefusedSpace>(faults_);
    memory_.MapDevice(0, 0xFFFFFFFFu, *refused_space_);
    memory_.MapHost(0, kConventionalEnd, conventional_.data(), dos_runtime::HostAccess::ReadWrite);
    memory_.MapHost(kVideoBase, kVideoSize, video_.data(), dos_runtime::HostAccess::ReadWrite);
    memory_.MapHost(kExtendedBase, uint32_t(extended_bytes_), extended_, dos_runtime::HostAccess::ReadWrite);

    if (setup_.gate_record) checked_record_ = std::make_unique<CheckedGateRecord>(*setup_.gate_record, config_unread_);
    std::vector<MemoryWindow> windows;
    for (const MemoryWindow& window : FixedMemoryWindows(setup_.ct_target)) {
        if (window.name == "c't Flasher window") {
            for (const MemoryWindow& piece : CtWindowPieces(window, setup_.iomem)) windows.push_back(piece);
        } else {
            windows.push_back(window);
        }
    }
    for (const MemoryWindow& window : windows) {
        Result<std::unique_ptr<dos_runtime::MemoryDevice>> mapped = MapWindow(window);
        if (!mapped.ok()) {
            if (window.required) return mapped.error();
            notes_.push_back(mapped.message());
            continue;
        }
        memory_.MapDevice(uint32_t(window.range.begin), uint32_t(window.range.size()), **mapped);
        windows_.push_back(std::move(mapped).value());
        window_ranges_.push_back(window.range);
    }

    xms_ = std::make_unique<dos_runtime::XmsDriver>(memory_, a20_, kExtendedBase + kHighMemoryArea, kXmsKb);
    dos_ = std::make_unique<dos_runtime::DosServices>(NativeDos(), memory_);
    SetUpBiosDataArea();
    clock_origin_ = MonotonicNanoseconds();
    return {};
}

Result<std::unique_ptr<dos_runtime::MemoryDevice>> NativeMachine::MapWindow(const MemoryWindow& window) {
    TRY(CheckWindow(window, setup_.iomem));
    return setup_.memory->Map(window);
}

Result<void> NativeMachine::OpenCtFlasherPort() {
    // Searching 200h-3FFh would read the ports of whatever else sits there
    // (the floppy controller's status port 3F4h reads 80h, as the card's
    // register does).
    if (setup_.ct_port == 0)
        return Error(
            "-CTFLASH needs the card's port on a real machine (for example -CTFLASH 300): searching "
            "200h-3FFh would read other devices' ports");
    // Every page select writes the port: it must be nobody else's, whether
    // or not a driver has claimed it.
    const PortRange port{setup_.ct_port, setup_.ct_port};
    char text[200];
    if (const std::string_view device = LegacyDeviceAt(port); !device.empty()) {
        std::snprintf(text, sizeof text, "port %04X, given with -CTFLASH, belongs to %.*s", setup_.ct_port,
                      int(device.size()), device.data());
        return Error(text);
    }
    if (const std::optional<PnpPorts> pnp = PnpDeviceAt(setup_.pnp_ports, port)) {
        std::snprintf(text, sizeof text,
                      "port %04X, given with -CTFLASH, is in the range %04X-%04X of the Plug and Play device %s "
                      "(/sys/bus/pnp/devices)",
                      setup_.ct_port, pnp->range.first, pnp->range.last, pnp->device.c_str());
        return Error(text);
    }
    const std::string claimant = setup_.ioports.Claimant({setup_.ct_port, uint64_t(setup_.ct_port) + 1});
    if (!claimant.empty()) {
        std::snprintf(text, sizeof text, "port %04X, given with -CTFLASH, is claimed by \"%s\" in /proc/ioports",
                      setup_.ct_port, claimant.c_str());
        return Error(text);
    }
    setup_.allowed.Add(port, 1);
    return {};
}

void NativeMachine::SetUpBiosDataArea() {
    // The fields the program reads or writes: DOS had them from the BIOS.
    auto word = [this](uint32_t address, uint16_t value) {
        // Words are stored low byte first, as the processor reads them: 640 (0280h) becomes 80h,
        // 02h.
        conventional_[address] = uint8_t(value);
        conventional_[address + 1] = uint8_t(value >> 8);
    };
    word(0x410, 0x0023);  // equipment: one floppy, FPU, 80x25 colour
    word(0x413, 640);     // conventional memory in KB
    // Equal head and tail mean no key is waiting. The buffer limits written below, 1Eh and 3Eh,
    // leave room for 16 two-byte entries.
    word(0x41A, 0x001E);  // keyboard buffer head and tail: empty
    word(0x41C, 0x001E);
    conventional_[0x449] = 0x03;  // video mode
    word(0x44A, 80);
    word(0x480, 0x001E);  // keyboard buffer start and end
    word(0x482, 0x003E);
    // This field holds the number of rows less one, so 24 stands for 25 rows.
    conventional_[0x484] = 24;
}

void NativeMachine::RefusePort(const char* what, uint16_t port, unsigned width) {
    // A port open at another width (a byte register written as a
    // doubleword) says so: the wider access would reach the ports after it.
    const bool other_width = setup_.allowed.Allows(port, 1) || setup_.allowed.Allows(port, 2) ||
                             setup_.allowed.Allows(port, 4);
    const char* size = width == 1 ? "byte" : width == 2 ? "word" : "doubleword";
    char text[128];
    if (other_width) {
        std::snprintf(text, sizeof text, "%s port %04X as a %s, a width it is not open for", what, port, size);
    } else {
        std::snprintf(text, sizeof text, "%s port %04X, which is not on the allow-list", what, port);
    }
    faults_.Record(text);
}

void NativeMachine::HoldSignals() {
    if (signals_held_) return;
    sigset_t all;
    sigfillset(&all);
    signals_held_ = pthread_sigmask(SIG_BLOCK, &all, &signals_before_hold_) == 0;
}

void NativeMachine::ReleaseSignals() {
    if (!signals_held_) return;
    signals_held_ = false;
    pthread_sigmask(SIG_SETMASK, &signals_before_hold_, nullptr);
}

void NativeMachine::Refuse(const char* format, uint32_t value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    faults_.Record(text);
}

// --- Ports ------------------------------------------------------------------

void NativeMachine::SyncKeyboardClock() { keyboard_clock_.AdvanceTo((MonotonicNanoseconds() - clock_origin_) * 1000); }

std::optional<dos_runtime::KeyStroke> NativeMachine::ClockedKeySource::NextKey() {
    // The key is fetched before the clock is moved, because the source may wait for it; the
    // keyboard then sees the time after that wait.
    std::optional<dos_runtime::KeyStroke> key = source ? source->NextKey() : std::nullopt;
    machine_.SyncKeyboardClock();
    return key;
}

void NativeMachine::SetKeySource(dos_runtime::KeySource* source) {
    key_source_.source = source;
    // Without a source the keyboard gets a null pointer, not the wrapper, so it can tell that
    // there is none.
    keyboard_.SetKeySource(source ? &key_source_ : nullptr);
}

std::vector<PortRange> NativeMachine::BoardPorts() {
    return BoardPortRanges([this](uint8_t devfn, uint8_t reg) {
        const Result<std::optional<uint32_t>> read = setup_.config->Read(0, DevFn(devfn), reg, 4);
        return read.ok() ? read->value_or(0xFFFFFFFFu) : 0xFFFFFFFFu;
    });
}

std::vector<uint16_t> NativeMachine::BusZeroVendors() {
    std::vector<uint16_t> vendors;
    for (unsigned devfn = 0; devfn < 256; ++devfn) {
        const Result<std::optional<uint32_t>> id = setup_.config->Read(0, DevFn(uint8_t(devfn)), 0x00, 4);
        if (id.ok() && id->has_value() && (**id & 0xFFFF) != 0xFFFF) vendors.push_back(uint16_t(**id));
    }
    return vendors;
}

bool NativeMachine::EnterTimedSection() {
    if (timed_refused_) return false;
    const Result<void> entered = setup_.enter_timed_section ? setup_.enter_timed_section()
                                                            : Error("no way to time a page load here");
    if (entered.ok()) return true;
    timed_refused_ = true;
    faults_.Record(
        "page-write chips are refused on this machine: a page load needs the process locked in memory "
        "at real-time priority (" +
        entered.message() + ")");
    return false;
}

void NativeMachine::LeaveTimedSection() {
    if (setup_.leave_timed_section) setup_.leave_timed_section();
}

void NativeMachine::OpenConfigRegister(uint8_t bus, DevFn devfn, uint8_t reg) {
    // The PIIX4 board step moves the power-management I/O base, which the
    // kernel's ACPI drives while it claims those ports: refused, and so are
    // the outputs the step would reach at the new base.
    const Result<std::optional<uint32_t>> id = setup_.config->Read(bus, devfn, 0x00, 4);
    const bool pm_base = (reg & 0xFCu) == kPiixPmBaseRegister && id.ok() && *id == kPiixPowerManagement;
    if (pm_base && !setup_.ioports.ClaimedByPrefix("ACPI").empty()) {
        piix_pm_in_use_ = true;
        faults_.Record("the PIIX4 board step would move the power-management I/O base, which ACPI uses (" +
                       setup_.ioports.ClaimedByPrefix("ACPI") + " in /proc/ioports): refused");
        return;
    }
    config_writable_.insert(uint32_t(bus) << 16 | uint32_t(devfn.value) << 8 | (reg & 0xFCu));
}

uint32_t NativeMachine::ConfigIn(uint16_t port, unsigned width) {
    const uint32_t ones = width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFFu;
    if (port == kConfigAddress) return config_address_;
    if ((config_address_ & kConfigEnable) == 0) return ones;
    const uint8_t bus = uint8_t(config_address_ >> 16), devfn = uint8_t(config_address_ >> 8);
    const uint8_t offset = uint8_t((config_address_ & 0xFC) + (port - kConfigData));
    const uint32_t key = uint32_t(bus) << 16 | uint32_t(devfn) << 8 | (offset & 0xFCu);
    const Result<std::optional<uint32_t>> read = setup_.config->Read(bus, DevFn(devfn), offset, width);
    if (!read.ok()) {
        config_unread_.insert(key);
        faults_.Record(read.message());
        return ones;
    }
    config_unread_.erase(key);
    return read->value_or(ones);
}

void NativeMachine::ConfigOut(uint16_t port, uint32_t value, unsigned width) {
    if (port == kConfigAddress) {
        config_address_ = value;
        return;
    }
    // Without the enable bit no configuration cycle is made.
    if ((config_address_ & kConfigEnable) == 0) return;
    const uint8_t bus = uint8_t(config_address_ >> 16), devfn = uint8_t(config_address_ >> 8);
    const uint8_t reg = uint8_t(config_address_ & 0xFC);
    const uint32_t key = uint32_t(bus) << 16 | uint32_t(devfn) << 8 | reg;
    char text[160];
    if (!config_writable_.count(key)) {
        std::snprintf(text, sizeof text,
                      "configuration write to %02X:%02X.%X register %02X, which no identified method, board step "
                      "or chosen card names",
                      bus, devfn >> 3, devfn & 7, reg);
        faults_.Record(text);
        return;
    }
    if (config_unread_.count(key)) {
        std::snprintf(text, sizeof text,
                      "configuration write to %02X:%02X.%X register %02X not made: its last read failed", bus,
                      devfn >> 3, devfn & 7, reg);
        faults_.Record(text);
        return;
    }
    const uint8_t offset = uint8_t(reg + (port - kConfigData));
    if (Result<void> written = setup_.config->Write(bus, DevFn(devfn), offset, value, width); !written.ok()) {
        faults_.Record(written.message());
        return;
    }
    if (config_write_listener_) config_write_listener_(bus, DevFn(devfn), reg, value);
}

void NativeMachine::OpenPorts(Port first, uint16_t count) {
    const uint32_t last = uint32_t(first.value) + count - 1;
    char text[128];
    if (count == 0 || last > 0xFFFF) {
        std::snprintf(text, sizeof text, "ports %04X (%u of them) asked for, past the last port", first.value, count);
        faults_.Record(text);
        return;
    }
    const PortRange wanted{first.value, uint16_t(last)};
    bool open = true;
    for (uint32_t port = wanted.first; port <= wanted.last; ++port)
        open = open && setup_.allowed.Allows(uint16_t(port), 1);
    if (open) return;
    // A method's ports only on a chipset of the vendors that have that
    // method; the outputs of the PIIX4 step not while ACPI holds its base.
    bool known = MethodPortsAllow(wanted, BusZeroVendors());
    if (piix_pm_in_use_ && kPiixOutputs.Contains(wanted)) known = false;
    bool board = false;
    if (!known) {
        for (const PortRange& range : BoardPorts()) board = board || range.Contains(wanted);
    }
    if (!known && !board) {
        std::snprintf(text, sizeof text,
                      "ports %04X-%04X asked for, which no chipset method or board step of this machine uses",
                      wanted.first, wanted.last);
        faults_.Record(text);
        return;
    }
    // A board step's outputs lie in a block of the chipset that a driver
    // (gpio_ich, the kernel's ACPI) may drive.
    if (board) {
        if (const std::string claimant = setup_.ioports.DriverClaimant({wanted.first, uint64_t(wanted.last) + 1});
            !claimant.empty()) {
            std::snprintf(text, sizeof text, "ports %04X-%04X of the board step are claimed by \"%s\" in /proc/ioports",
                          wanted.first, wanted.last, claimant.c_str());
            faults_.Record(text);
            return;
        }
    }
    if (Result<void> granted = setup_.ports->Grant(wanted); !granted.ok()) {
        faults_.Record(granted.message());
        return;
    }
    setup_.allowed.Add(wanted);
}

uint32_t NativeMachine::PortIn(uint16_t port, unsigned width) {
    if (port == kKeyboardData || port == kKeyboardStatus) {
        SyncKeyboardClock();
        return keyboard_.In(port, width) & 0xFF;
    }
    if (!setup_.allowed.Allows(port, width)) {
        RefusePort("input from", port, width);
        return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFFu;
    }
    if (ThroughConfigSpace(port, width)) return ConfigIn(port, width);
    Result<uint32_t> read = setup_.ports->In(port, width);
    if (read.ok()) return *read;
    faults_.Record(read.message());
    return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFFu;
}

void NativeMachine::PortOut(uint16_t port, uint32_t value, unsigned width) {
    // The keyboard is the terminal's: commands to the real controller (the
    // echo among them) would reach the keyboard Linux is reading.
    if (port == kKeyboardData || port == kKeyboardStatus) return;
    if (!setup_.allowed.Allows(port, width)) {
        RefusePort("output to", port, width);
        return;
    }
    if (ThroughConfigSpace(port, width)) return ConfigOut(port, value, width);
    if (Result<void> written = setup_.ports->Out(port, value, width); !written.ok()) faults_.Record(written.message());
}

// --- Memory -----------------------------------------------------------------

uint8_t NativeMachine::Read8(PhysAddr address) { return memory_.Read8(address.value); }
// This and the block operations below pass the address to the bus, which finds process memory, a
// hardware window or the catch-all there. No range check is made here.
void NativeMachine::Write8(PhysAddr address, uint8_t value) { memory_.Write8(address.value, value); }
void NativeMachine::ReadBlock(PhysAddr source, std::span<uint8_t> into) { memory_.ReadBlock(source.value, into); }
void NativeMachine::WriteBlock(PhysAddr destination, std::span<const uint8_t> from) {
    memory_.WriteBlock(destination.value, from);
}
void NativeMachine::Copy(PhysAddr source, PhysAddr destination, uint32_t count) {
    memory_.Copy(source.value, destination.value, count);
}
void NativeMachine::Fill(PhysAddr destination, uint32_t count, uint8_t value) {
    memory_.Fill(destination.value, count, value);
}
bool NativeMachine::Compare(PhysAddr first, PhysAddr second, uint32_t count) {
    return memory_.Compare(first.value, second.value, count);
}

// --- Processor and waits ----------------------------------------------------

CpuidResult NativeMachine::Cpuid(uint32_t leaf) {
    CpuidResult r;
#if defined(__x86_64__) || defined(__i386__)
    // Subleaf 0 is used throughout, and the leaf is not compared with the processor's highest one.
    // On other processors the registers keep their initial values.
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

// The time stamp is the monotonic clock, as if the processor ran at 1 GHz. SpinUntilTimeStamp
// compares its target with the same clock, so the two have to change together; one delay-loop
// iteration lasts one nanosecond.
uint64_t NativeMachine::ReadTimeStampCounter() { return MonotonicNanoseconds(); }
void NativeMachine::RunDelayLoop(uint32_t iterations) { SpinFor(iterations); }
void NativeMachine::SpinUntilTimeStamp(uint64_t target) { SpinUntil(target); }
// Widened before the multiplication: 65535 ms are 65,535,000,000 ns, more than 32 bits hold.
void NativeMachine::WaitMilliseconds(uint16_t milliseconds) { SpinFor(uint64_t(milliseconds) * 1'000'000u); }

// --- Services ---------------------------------------------------------------

CpuRegs NativeMachine::Interrupt(uint8_t vector, CpuRegs regs) {
    // Interrupt 16h has no BIOS behind it here: the registers come back as
    // they went, so the AMI interface answers absent.
    if (vector == 0x16) return regs;
    return dos_->Interrupt(vector, regs);
}

CpuRegs NativeMachine::FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) {
    // The XMS driver has no code in memory; a call to its entry address is caught here and run by
    // the emulation.
    if (segment == dos_runtime::XmsDriver::kEntrySegment && offset == dos_runtime::XmsDriver::kEntryOffset) {
        return xms_->Call(regs);
    }
    // Segment and offset are logged as one number, F000:E05B as F000E05B. The caller gets its
    // registers back unchanged.
    Refuse("far call to %08X refused: BIOS code cannot run under Linux", uint32_t(segment) << 16 | offset);
    return regs;
}

bool NativeMachine::OpenDosDevice(std::string_view name) {
    std::string upper(name);
    // The cast keeps characters above 7Fh from becoming negative, which toupper does not accept.
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    // The answers follow NativeDos: no expanded memory, so its device name is missing, but XMS is
    // there. Other names count as absent.
    if (upper == "EMMXXXX0") return false;
    return upper == "XMSXXXX0" || upper == "CON" || upper == "NUL";
}

void NativeMachine::Restart() {
    Result<void> failed = setup_.reboot_check ? setup_.reboot_check() : Result<void>();
    if (failed.ok()) {
        if (before_restart_) before_restart_();
        failed = setup_.reboot ? setup_.reboot() : Error("no way to restart this machine");
    }
    std::fprintf(stderr, "romsmith: the machine could not be restarted: %s\n", failed.message().c_str());
    if (restart_failed_) restart_failed_();
    std::_Exit(1);
}

Result<void> NativeMachine::Readable(PhysAddr base, uint32_t size) {
    const PhysRange wanted{base.value, uint64_t(base.value) + size};
    if (card_range_.Contains(wanted)) return {};
    for (const PhysRange& range : window_ranges_)
        if (range.Contains(wanted)) return {};
    char text[128];
    std::snprintf(text, sizeof text, "%08X-%08llX lies outside the windows mapped for this run", base.value,
                  (unsigned long long)(wanted.end - 1));
    return Error(text);
}

Result<void> NativeMachine::FirmwareCallable() { return Error(std::string(kNoFirmwareCalls)); }

std::optional<PhysAddr> NativeMachine::PlaceExpansionRom(uint8_t bus, DevFn devfn, uint32_t rom_size) {
    if (rom_size == 0) return std::nullopt;
    if (card_window_) {
        memory_.UnmapDevice(*card_window_);
        card_window_.reset();
        card_range_ = {};
    }
    const PhysRange process_memory{0, uint64_t(kExtendedBase) + extended_bytes_};
    // Mapped at page granularity, so the place must not share a page with
    // anything else either.
    const uint64_t size = std::max<uint64_t>(rom_size, kPageSize);
    std::optional<PhysRange> place;
    const PhysRange fixed{kDosFixedRomPlace, kDosFixedRomPlace + size};
    if (setup_.iomem.IsFree(fixed)) {
        place = fixed;
    } else {
        place = setup_.iomem.FindFreeInPciWindow(size, process_memory);
    }
    if (!place) {
        notes_.push_back("no free range of the PCI window holds the card's expansion ROM");
        return std::nullopt;
    }
    const MemoryWindow window{"expansion ROM", {place->begin, place->begin + rom_size}, WindowAccess::ReadWrite, false};
    Result<std::unique_ptr<dos_runtime::MemoryDevice>> mapped = MapWindow(window);
    if (!mapped.ok()) {
        notes_.push_back(mapped.message());
        return std::nullopt;
    }
    if (setup_.card_resources) {
        for (const PortRange& range : CardIoRanges(setup_.card_resources(bus, devfn))) {
            if (Result<void> granted = setup_.ports->Grant(range); granted.ok()) {
                setup_.allowed.Add(range);
            } else {
                notes_.push_back(granted.message());
            }
        }
    }
    memory_.MapDevice(uint32_t(window.range.begin), rom_size, **mapped);
    card_window_ = std::move(mapped).value();
    card_range_ = window.range;
    return PhysAddr(uint32_t(place->begin));
}

}  // namespace romsmith::host
