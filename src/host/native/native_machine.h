#pragma once
// The Machine interface on a real x86 PC under Linux, for a process that
// may do raw I/O.
//
// PCI configuration cycles go through the kernel (ConfigSpace), never as
// raw CF8h/CFCh cycles, and a write reaches only a register that the
// identified method, board step or chosen card named.
//
// Reaches the hardware: the ports of the allow-list, those of the chipset
// method or board step the program identified, the c't Flasher's port named
// on the command line and a selected card's I/O range, through PortIo; the BIOS segment, the c't Flasher window, the
// flash window at the top of 4 GB with its lock-register windows, and a
// selected card's ROM window, through PhysicalMemory. Every other port or
// address is refused and recorded.
//
// Gives in software what DOS and the BIOS gave: conventional memory and an
// XMS driver with its extended memory in process memory (A20 always on),
// the DOS and BIOS services of the emulated PC, a keyboard on ports 60h and
// 64h fed by the host's key source (never the real keyboard controller),
// flat real mode that always succeeds, and waits that spin on the monotonic
// clock. No Windows and no EMS. The interrupt flag, CR0 and the cache flush
// are the program's own bookkeeping: a user process cannot mask interrupts
// or switch the caches, and the /dev/mem maps are uncached instead.
#include <signal.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos_runtime/a20_gate.h"
#include "dos_runtime/address_space.h"
#include "dos_runtime/cpu_model.h"
#include "dos_runtime/dos_services.h"
#include "dos_runtime/fault_log.h"
#include "dos_runtime/key_source.h"
#include "dos_runtime/keyboard_controller.h"
#include "dos_runtime/run_lock.h"
#include "dos_runtime/virtual_clock.h"
#include "dos_runtime/xms_driver.h"
#include "host/native/allow_list.h"
#include "host/native/hardware_io.h"
#include "host/native/iomem.h"
#include "platform/machine.h"

namespace romsmith::host {

class NativeMachine;

// What the backend is built from: the hardware layers, the memory map read
// at start and the host's knowledge of the target.
struct NativeSetup {
    // The machine's one-run-at-a-time lock, held while the backend lives.
    dos_runtime::RunLock run_lock;
    // The write gate's closed state while it is open; nullptr: not kept.
    std::unique_ptr<GateRecordStore> gate_record;
    std::unique_ptr<PortIo> ports;
    std::unique_ptr<PhysicalMemory> memory;
    std::unique_ptr<ConfigSpace> config;
    IomemMap iomem;
    PortAllowList allowed = PortAllowList::Fixed();
    // The kernel's map of I/O ports (/proc/ioports): what drivers claim.
    IomemMap ioports;
    // The I/O ranges of the Plug and Play devices the firmware describes
    // (/sys/bus/pnp/devices/*/resources), claimed by a driver or not.
    std::vector<PnpPorts> pnp_ports;
    CtFlasherTarget ct_target = CtFlasherTarget::No;
    // The c't Flasher's page register as the command line names it; 0: none.
    uint16_t ct_port = 0;
    // The sysfs resources of a PCI function (bus, device and function).
    std::function<std::vector<PciResource>(uint8_t bus, DevFn devfn)> card_resources;
    // Locks the process in memory and raises it to real-time priority for
    // a page load, or says why not; the leave drops both.
    std::function<Result<void>()> enter_timed_section;
    std::function<void()> leave_timed_section;
    // Whether a restart can work here, or why not, asked before anything
    // of the run is ended.
    std::function<Result<void>()> reboot_check;
    // Restarts the machine; returns only when that failed, with why.
    std::function<Error()> reboot;
};

class NativeMachine final : public Machine {
public:
    // Process memory handed to the XMS driver, above the high memory area.
    static constexpr uint32_t kExtendedBase = 0x100000;
    static constexpr uint32_t kHighMemoryArea = 0x10000;
    static constexpr uint32_t kXmsKb = 65536;

    // Grants the allow-list's ports and maps the fixed windows; a required
    // window that cannot be mapped, or ports the kernel refuses, make it
    // refuse to start; the error says why.
    static Result<std::unique_ptr<NativeMachine>> Create(NativeSetup setup);
    ~NativeMachine() override;
    NativeMachine(const NativeMachine&) = delete;
    NativeMachine& operator=(const NativeMachine&) = delete;

    uint8_t In8(Port port) override { return uint8_t(PortIn(port.value, 1)); }
    uint16_t In16(Port port) override { return uint16_t(PortIn(port.value, 2)); }
    uint32_t In32(Port port) override { return PortIn(port.value, 4); }
    void Out8(Port port, uint8_t value) override { PortOut(port.value, value, 1); }
    void Out16(Port port, uint16_t value) override { PortOut(port.value, value, 2); }
    void Out32(Port port, uint32_t value) override { PortOut(port.value, value, 4); }

    uint8_t Read8(PhysAddr address) override;
    void Write8(PhysAddr address, uint8_t value) override;
    void ReadBlock(PhysAddr source, std::span<uint8_t> into) override;
    void WriteBlock(PhysAddr destination, std::span<const uint8_t> from) override;
    void Copy(PhysAddr source, PhysAddr destination, uint32_t count) override;
    void Fill(PhysAddr destination, uint32_t count, uint8_t value) override;
    bool Compare(PhysAddr first, PhysAddr second, uint32_t count) override;

    bool InterruptsEnabled() override { return cpu_.InterruptsEnabled(); }
    void DisableInterrupts() override { cpu_.SetInterruptFlag(false); }
    void EnableInterrupts() override { cpu_.SetInterruptFlag(true); }
    uint32_t LoadFlags(uint32_t value) override { return cpu_.LoadFlags(value); }
    uint32_t ReadFlags() override { return cpu_.Flags(); }
    CpuidResult Cpuid(uint32_t leaf) override;
    // A counter of nanoseconds on the monotonic clock, so the program's
    // calibration of it comes out at 1000 ticks per microsecond.
    uint64_t ReadTimeStampCounter() override;
    bool ProtectionEnabled() override { return cpu_.ProtectionEnabled(); }
    void LoadFlatDataSegment(bool four_gigabyte_limit) override { cpu_.LoadFlatDataSegment(four_gigabyte_limit); }
    uint32_t ReadCr0() override { return cpu_.ReadCr0(); }
    void WriteCr0(uint32_t value) override { cpu_.WriteCr0(value); }
    void WriteBackAndInvalidateCaches() override { cpu_.WriteBackAndInvalidateCaches(); }

    // One iteration of the calibration loop is one nanosecond.
    void RunDelayLoop(uint32_t iterations) override;
    void SpinUntilTimeStamp(uint64_t target) override;
    void SpinForTimeStampTicks(uint64_t ticks) override { SpinUntilTimeStamp(ReadTimeStampCounter() + ticks); }
    void WaitMilliseconds(uint16_t milliseconds) override;

    CpuRegs Interrupt(uint8_t vector, CpuRegs regs) override;
    CpuRegs FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) override;
    bool OpenDosDevice(std::string_view name) override;
    bool TakeCtrlBreak() override { return ctrl_break_.exchange(false, std::memory_order_relaxed); }
    [[noreturn]] void Restart() override;

    Result<void> FirmwareCallable() override;
    std::optional<PhysAddr> PlaceExpansionRom(uint8_t bus, DevFn devfn, uint32_t rom_size) override;
    // Only inside one mapped window (the fixed ones, the card's ROM).
    Result<void> Readable(PhysAddr base, uint32_t size) override;
    // Opens the range when it lies within the ports of a method or board
    // step (MethodPortRanges, and the board ports a chipset register
    // places); refuses and records any other.
    void OpenPorts(Port first, uint16_t count) override;
    std::string FunctionDriver(uint8_t bus, DevFn devfn) override { return setup_.config->Driver(bus, devfn); }
    // A page load that cannot be timed is refused, and recorded once.
    bool EnterTimedSection() override;
    void LeaveTimedSection() override;
    // Configuration writes reach only the registers named here.
    void OpenConfigRegister(uint8_t bus, DevFn devfn, uint8_t reg) override;
    // The record, which keeps nothing while a configuration read has
    // failed: the value read then is no register's closed state.
    GateRecordStore* GateRecord() override { return checked_record_.get(); }
    // Blocks every signal that can be blocked, and puts the mask back.
    void HoldSignals() override;
    void ReleaseSignals() override;

    // --- Host side ----------------------------------------------------------------
    // Not owned; nullptr: a key wait ends as Ctrl-Break.
    void SetKeySource(dos_runtime::KeySource* source);
    // From a signal handler: only an atomic store.
    void RequestCtrlBreak() { ctrl_break_.store(true, std::memory_order_relaxed); }
    // Runs before the restart (the host ends its terminal and files).
    void SetBeforeRestart(std::function<void()> step) { before_restart_ = std::move(step); }
    // Runs when the restart is refused or fails: the exit chain, which
    // closes the write gates and ends the log. Does not return.
    void SetRestartFailed(std::function<void()> step) { restart_failed_ = std::move(step); }
    // Told of every configuration write that reached the kernel, after it,
    // with the register (on a doubleword boundary) and the value written.
    void SetConfigWriteListener(std::function<void(uint8_t bus, DevFn devfn, uint8_t reg, uint32_t value)> listener) {
        config_write_listener_ = std::move(listener);
    }
    // What was refused: ports and addresses outside the allow-list, far calls
    // into the BIOS.
    const dos_runtime::FaultLog& Faults() const { return faults_; }
    // The windows that could not be mapped (optional ones), one line each.
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    class RefusedSpace;
    class CheckedGateRecord;
    // The host's key source, after whose wait the keyboard's clock is set
    // to the time the key came: the wait lasted real time.
    class ClockedKeySource final : public dos_runtime::KeySource {
    public:
        explicit ClockedKeySource(NativeMachine& machine) : machine_(machine) {}
        std::optional<dos_runtime::KeyStroke> NextKey() override;
        dos_runtime::KeySource* source = nullptr;

    private:
        NativeMachine& machine_;
    };
    explicit NativeMachine(NativeSetup setup);
    Result<void> Start();
    uint32_t PortIn(uint16_t port, unsigned width);
    void PortOut(uint16_t port, uint32_t value, unsigned width);
    Result<void> OpenCtFlasherPort();
    // The window checked against the memory map and mapped.
    Result<std::unique_ptr<dos_runtime::MemoryDevice>> MapWindow(const MemoryWindow& window);
    uint32_t ConfigIn(uint16_t port, unsigned width);
    void ConfigOut(uint16_t port, uint32_t value, unsigned width);
    std::vector<PortRange> BoardPorts();
    std::vector<uint16_t> BusZeroVendors();
    void SyncKeyboardClock();
    void SetUpBiosDataArea();
    void Refuse(const char* format, uint32_t value);
    void RefusePort(const char* what, uint16_t port, unsigned width);

    NativeSetup setup_;
    dos_runtime::FaultLog faults_;
    std::vector<std::string> notes_;
    dos_runtime::AddressSpace memory_;
    std::vector<uint8_t> conventional_;
    std::vector<uint8_t> video_;
    uint8_t* extended_ = nullptr;
    size_t extended_bytes_ = 0;
    std::vector<std::unique_ptr<dos_runtime::MemoryDevice>> windows_;
    std::unique_ptr<dos_runtime::MemoryDevice> card_window_;
    // Where the windows above lie.
    std::vector<PhysRange> window_ranges_;
    PhysRange card_range_;
    std::unique_ptr<RefusedSpace> refused_space_;

    dos_runtime::CpuModel cpu_;
    dos_runtime::A20Gate a20_;
    std::unique_ptr<dos_runtime::XmsDriver> xms_;
    std::unique_ptr<dos_runtime::DosServices> dos_;
    dos_runtime::VirtualClock keyboard_clock_;
    uint64_t clock_origin_ = 0;
    std::atomic<bool> ctrl_break_{false};
    dos_runtime::KeyboardController keyboard_;
    ClockedKeySource key_source_{*this};
    std::function<void()> before_restart_;
    std::function<void()> restart_failed_;
    std::function<void(uint8_t, DevFn, uint8_t, uint32_t)> config_write_listener_;
    // Configuration mechanism #1 in software: the address the program
    // wrote to CF8h, and the registers it may write (bus, DevFn, register).
    uint32_t config_address_ = 0;
    std::set<uint32_t> config_writable_;
    // Registers (same form) whose last read failed: a write to one could
    // only be made from a value never read, so none is made until a read
    // succeeds.
    std::set<uint32_t> config_unread_;
    std::unique_ptr<GateRecordStore> checked_record_;
    sigset_t signals_before_hold_{};
    bool signals_held_ = false;
    bool piix_pm_in_use_ = false;  // the PIIX4 step's base move was refused
    bool timed_refused_ = false;
};

}  // namespace romsmith::host
