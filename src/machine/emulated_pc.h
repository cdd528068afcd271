#pragma once
// The emulated PC: a whole legacy PC in software behind the Machine
// interface, built from a profile. It owns the address space (conventional
// RAM, video memory, the BIOS segment shadow, extended RAM, the flash ROM at
// the top of 4 GB), the port bus with its devices (timer and speaker,
// keyboard controller with A20, port 92h, CMOS RTC), the processor model and
// the firmware and DOS services a DOS program calls.
//
// Time is virtual: only the program's waits advance it (and, by 1 us each,
// accesses to the keyboard controller, an ISA device slow enough that a
// program polling it sees its bytes come and go). Other port and memory
// accesses take no time, so the delay calibration comes out exact.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dos_runtime/a20_gate.h"
#include "dos_runtime/address_space.h"
#include "dos_runtime/bus_device.h"
#include "dos_runtime/bus_trace.h"
#include "dos_runtime/cpu_model.h"
#include "dos_runtime/dos_services.h"
#include "dos_runtime/fault_log.h"
#include "dos_runtime/key_source.h"
#include "dos_runtime/keyboard_controller.h"
#include "dos_runtime/virtual_clock.h"
#include "dos_runtime/xms_driver.h"
#include "machine/cmos_rtc.h"
#include "machine/host_ram.h"
#include "machine/persistent_device.h"
#include "machine/pit_speaker.h"
#include "machine/port_bus.h"
#include "machine/profile.h"
#include "machine/state_file.h"
#include "machine/time_stamp_counter.h"
#include "platform/machine.h"
#include "platform/result.h"

namespace romsmith::machine {

class EmulatedPc final : public Machine {
public:
    using InterruptHandler = std::function<CpuRegs(CpuRegs)>;
    using RestartHandler = std::function<void()>;

    // Builds the PC a profile describes. State files named in the profile
    // are loaded; a missing one starts as a new part would (CMOS zero-filled
    // at its size, flash 256 KB of FFh) and is made by the first SaveState,
    // so a profile refused on the way leaves no file. An empty path keeps
    // that state in memory only. A file of the wrong size is refused with a
    // message naming it.
    static Result<std::unique_ptr<EmulatedPc>> Create(const Profile& profile);
    ~EmulatedPc() override;
    EmulatedPc(const EmulatedPc&) = delete;
    EmulatedPc& operator=(const EmulatedPc&) = delete;

    // --- Machine -------------------------------------------------------------
    uint8_t In8(Port port) override;
    uint16_t In16(Port port) override;
    uint32_t In32(Port port) override;
    void Out8(Port port, uint8_t value) override;
    void Out16(Port port, uint16_t value) override;
    void Out32(Port port, uint32_t value) override;

    uint8_t Read8(PhysAddr address) override;
    void Write8(PhysAddr address, uint8_t value) override;
    void ReadBlock(PhysAddr source, std::span<uint8_t> into) override;
    void WriteBlock(PhysAddr destination, std::span<const uint8_t> from) override;
    void Copy(PhysAddr source, PhysAddr destination, uint32_t count) override;
    void Fill(PhysAddr destination, uint32_t count, uint8_t value) override;
    bool Compare(PhysAddr first, PhysAddr second, uint32_t count) override;

    bool InterruptsEnabled() override;
    void DisableInterrupts() override;
    void EnableInterrupts() override;
    uint32_t LoadFlags(uint32_t value) override;
    uint32_t ReadFlags() override;
    CpuidResult Cpuid(uint32_t leaf) override;
    uint64_t ReadTimeStampCounter() override;
    bool ProtectionEnabled() override;
    void LoadFlatDataSegment(bool four_gigabyte_limit) override;
    uint32_t ReadCr0() override;
    void WriteCr0(uint32_t value) override;
    void WriteBackAndInvalidateCaches() override;

    void RunDelayLoop(uint32_t iterations) override;
    void SpinUntilTimeStamp(uint64_t target) override;
    void SpinForTimeStampTicks(uint64_t ticks) override;
    void WaitMilliseconds(uint16_t milliseconds) override;

    CpuRegs Interrupt(uint8_t vector, CpuRegs regs) override;
    CpuRegs FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) override;
    bool OpenDosDevice(std::string_view name) override;
    bool TakeCtrlBreak() override;
    [[noreturn]] void Restart() override;
    // Every address is on the bus, as on a DOS PC; only reads that the
    // processor would refuse (above its real-mode reach without the flat
    // data segment, which count a fault) are not.
    Result<void> Readable(PhysAddr base, uint32_t size) override;

    // --- Plugging devices in -------------------------------------------------
    // A device mapped over other memory covers it until unmapped. The
    // reference must outlive the mapping; the owning form keeps the device.
    void MapDevice(PhysAddr base, uint32_t size, dos_runtime::MemoryDevice& device);
    dos_runtime::MemoryDevice& MapDevice(PhysAddr base, uint32_t size,
                                         std::unique_ptr<dos_runtime::MemoryDevice> device);
    void UnmapDevice(dos_runtime::MemoryDevice& device);
    void MapPorts(Port first, Port last, dos_runtime::PortDevice& device);
    dos_runtime::PortDevice& MapPorts(Port first, Port last, std::unique_ptr<dos_runtime::PortDevice> device);
    void UnmapPorts(Port first, Port last);
    // SaveState writes these back (a flash chip model registers itself).
    void AddPersistentDevice(PersistentDevice& device);
    // The same for one the machine keeps.
    void AddPersistentDevice(std::unique_ptr<PersistentDevice> device);
    // Firmware entries of later device models (the AMI interrupt 16h
    // interface, Award and ASUS routines in segment F000h); they take the
    // place of the built-in answer for that vector or address.
    void SetInterruptHandler(uint8_t vector, InterruptHandler handler);
    void SetFarCallHandler(uint16_t segment, uint16_t offset, InterruptHandler handler);
    // A device model's own record of what the real part would suffer from
    // (two devices answering the same cycles), among the machine's faults.
    void RecordFault(std::string what) { faults_.Record(std::move(what)); }
    // The flash ROM mapped at the top of 4 GB until a chip model replaces it
    // (UnmapDevice, then MapDevice of the model).
    dos_runtime::MemoryDevice& FlashRom();
    // The chip's ID cells (maker, device code) as a former run left them, when
    // ChipIdFileOf the flash file exists.
    const std::optional<std::array<uint8_t, 2>>& SavedChipId() const { return saved_chip_id_; }
    // The boot block lock state the chip kept from an earlier run, if any.
    std::optional<bool> SavedBootBlockLock() const { return saved_boot_lock_; }

    // --- Host side -------------------------------------------------------------
    // Not owned; nullptr: the program waits for keys in vain (treated as the
    // end of input: Ctrl-Break).
    void SetKeySource(dos_runtime::KeySource* source);
    // From a signal handler: only an atomic store.
    void RequestCtrlBreak() { ctrl_break_.store(true, std::memory_order_relaxed); }
    // nullptr: no trace. The stream must outlive the machine or the next call.
    void SetTrace(std::ostream* out);
    Result<void> SetTraceFile(const std::filesystem::path& path);
    // Writes out and closes the trace file; the error tells of any line
    // that did not reach it during the run.
    Result<void> CloseTraceFile();
    // Called when the program asks for a restart; it must not return (the
    // host saves the state and ends the process). Default: abort.
    void SetRestartHandler(RestartHandler handler) { restart_ = std::move(handler); }
    // Told when the speaker starts and stops sounding (the host rings the
    // terminal bell).
    void SetSpeakerListener(std::function<void(const SpeakerEvent&)> listener);
    // Where DOS date and time come from; default the host's local clock.
    void SetLocalTimeSource(std::function<dos_runtime::LocalTime()> source);
    // Pace every wait to the wall clock.
    void SetRealtime(bool realtime);
    // Called after every wait of the program at least shortest long, with
    // its length, so the host can show what the program put on the screen
    // before it waited. A flash run waits millions of times for a few
    // microseconds, which the host need not hear of.
    void SetWaitListener(std::function<void(dos_runtime::VirtualClock::Picoseconds waited)> listener,
                         dos_runtime::VirtualClock::Picoseconds shortest = 0) {
        wait_listener_ = std::move(listener);
        wait_listener_shortest_ = shortest;
        NoteWhoHearsOfWaits();
    }
    // Writes the CMOS contents and every persistent device back to their
    // files, all together: either every changed file is replaced or, on a
    // failure before the renames, none (dos_runtime::WriteFilesTogether).
    // A file changed from outside while its device's state stayed the same
    // is left as it is, and named in ChangedOutside.
    Result<void> SaveState();
    const std::vector<std::filesystem::path>& ChangedOutside() const { return changed_outside_; }

    // --- Inspection (tests, device models) --------------------------------------
    dos_runtime::VirtualClock& Clock() { return clock_; }
    const Profile& profile() const { return profile_; }
    const dos_runtime::FaultLog& Faults() const { return faults_; }
    const dos_runtime::CpuModel& Cpu() const { return cpu_; }
    dos_runtime::AddressSpace& Memory() { return memory_; }
    PortBus& Ports() { return ports_; }
    // The F0000h-FFFFFh shadow, writable here so DMI tables and BIOS texts
    // can be placed before the program runs.
    std::span<uint8_t> BiosSegment() { return bios_segment_; }
    bool A20Enabled() const { return memory_.A20(); }
    std::vector<Tone> Tones() const { return pit_->Tones(); }
    const CmosRtc& Cmos() const { return *cmos_; }
    const dos_runtime::XmsDriver* Xms() const { return xms_.get(); }
    const dos_runtime::DosServices& Dos() const { return *dos_; }
    uint16_t CursorShape() const { return dos_->CursorShape(); }

private:
    explicit EmulatedPc(const Profile& profile);
    Result<void> Load();
    Result<void> LoadCmos();
    Result<void> LoadChipState();
    void SetUpDevices();
    void SetUpBiosDataArea();

    bool Reachable(uint32_t address, uint64_t count, const char* what);
    [[gnu::noinline]] uint8_t LimitedRead8(PhysAddr address);
    [[gnu::noinline]] void LimitedWrite8(PhysAddr address, uint8_t value);
    // The trace, the host and --realtime hear of a wait; most waits of a
    // flash run have none of them to tell. Whether any is there is noted
    // whenever one comes or goes, so a wait asks once.
    void AfterWait(dos_runtime::VirtualClock::Picoseconds started) {
        if (waits_heard_) TellOfWait(started);
    }
    void NoteWhoHearsOfWaits() { waits_heard_ = trace_.Enabled() || wait_listener_ || realtime_; }
    [[gnu::noinline]] void TellOfWait(dos_runtime::VirtualClock::Picoseconds started);
    // A time-stamp wait that is not the remembered step from the last one's
    // end, or on a processor without the counter.
    [[gnu::noinline]] void SpinForComputedTicks(uint64_t ticks);
    [[gnu::noinline]] void RecordMissingTimeStampCounter();

    Profile profile_;
    dos_runtime::VirtualClock clock_;
    dos_runtime::FaultLog faults_;
    dos_runtime::CpuModel cpu_;
    TimeStampCounter tsc_;  // processor clocks, for the counter and its waits
    dos_runtime::BusTrace trace_;
    dos_runtime::AddressSpace memory_;
    PortBus ports_;

    HostRam conventional_;
    HostRam video_;
    std::vector<uint8_t> bios_segment_;
    HostRam extended_;

    std::unique_ptr<dos_runtime::MemoryDevice> flash_rom_;
    std::optional<std::array<uint8_t, 2>> saved_chip_id_;
    std::optional<bool> saved_boot_lock_;
    std::unique_ptr<dos_runtime::A20Gate> a20_;
    std::unique_ptr<dos_runtime::SystemControlPortA> port92_;
    std::unique_ptr<PitSpeaker> pit_;
    std::unique_ptr<dos_runtime::KeyboardController> kbc_;
    std::unique_ptr<CmosRtc> cmos_;
    std::unique_ptr<dos_runtime::XmsDriver> xms_;
    std::unique_ptr<dos_runtime::DosServices> dos_;
    std::vector<std::unique_ptr<dos_runtime::MemoryDevice>> owned_memory_devices_;
    std::vector<std::unique_ptr<dos_runtime::PortDevice>> owned_port_devices_;
    std::vector<PersistentDevice*> persistent_;
    std::vector<std::unique_ptr<PersistentDevice>> owned_persistent_;
    std::vector<std::filesystem::path> changed_outside_;  // at the last SaveState
    std::map<uint8_t, InterruptHandler> interrupt_handlers_;
    std::map<uint32_t, InterruptHandler> far_call_handlers_;

    std::atomic<bool> ctrl_break_{false};
    std::unique_ptr<std::ofstream> trace_file_;
    std::filesystem::path trace_path_;
    RestartHandler restart_;
    bool realtime_ = false;
    bool waits_heard_ = false;
    std::function<void(dos_runtime::VirtualClock::Picoseconds)> wait_listener_;
    dos_runtime::VirtualClock::Picoseconds wait_listener_shortest_ = 0;
    std::chrono::steady_clock::time_point realtime_wall_start_;
    dos_runtime::VirtualClock::Picoseconds realtime_virtual_start_ = 0;
};

}  // namespace romsmith::machine
