/*
 * Puts a PC together from a profile and answers a program's port, memory, wait and interrupt
 * requests in virtual time. Create constructs the object and Load fills it, in an order where
 * later steps use what earlier ones made. From then on accesses go to the port or memory bus,
 * waits move the shared clock, and interrupts and far calls try installed handlers before the
 * built-in services. Requests the real machine could not carry out are recorded as faults instead
 * of stopping the program. SaveState gathers the changes of the registered persistent devices and
 * writes them to disk together.
 */
#include "machine/emulated_pc.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "machine/bios_image.h"
#include "machine/flash/chip_catalogue.h"
#include "machine/rom_device.h"

namespace romsmith::machine {

namespace {

// Conventional memory ends at 640 KB, exactly where the 128 KB video window begins; that window
// runs up to BFFFFh. Load maps no memory between there and the BIOS segment at F0000h.
constexpr uint32_t kConventionalEnd = 0xA0000;
constexpr uint32_t kVideoBase = 0xA0000;
constexpr uint32_t kVideoSize = 0x20000;
constexpr uint32_t kBiosSegmentBase = 0xF0000;
constexpr uint32_t kExtendedBase = 0x100000;
// FFFF:FFFF + 1: the highest a real-mode segment reaches without the flat
// data segment.
constexpr uint64_t kRealModeReach = 0x10FFF0;
constexpr size_t kDefaultFlashSize = 256 * 1024;
constexpr size_t kLargestFlash = 16 * 1024 * 1024;
// Room below 1 MB + 64 KB that the high memory area keeps from XMS.
constexpr uint64_t kHighMemoryArea = 0x10000;

using Picoseconds = dos_runtime::VirtualClock::Picoseconds;

}  // namespace

// Sets up what cannot fail. Memory, buses and devices wait for Load, so an object that has not
// been through Load has null device pointers and must not be used.
EmulatedPc::EmulatedPc(const Profile& profile) : profile_(profile), cpu_(profile.cpu, faults_), tsc_(profile.cpu.mhz) {}

// The flush comes first, while the trace still has its output; after the detach, nothing that
// happens during the destruction of the members can write to a stream that is already gone.
EmulatedPc::~EmulatedPc() {
    trace_.Flush();
    trace_.SetOutput(nullptr);
}

// A constructor cannot return an error, so the work that can fail sits in Load. When it fails, the
// half-built PC is destroyed here and the caller receives the error alone.
Result<std::unique_ptr<EmulatedPc>> EmulatedPc::Create(const Profile& profile) {
    std::unique_ptr<EmulatedPc> pc(new EmulatedPc(profile));
    TRY(pc->Load());
    return pc;
}

Result<void> EmulatedPc::Load() {
    // Flash contents first: the BIOS segment shadows their top 64 KB.
    // A missing flash file is made as the board leaves the factory: the
    // chip's size, erased or (initial = "bios") holding a BIOS image made
    // from the [bios] table as the default machine's first one is, with the
    // board's Award BIOS ID in its place. The file of a chip model holds
    // exactly its cells; a plain ROM is as long as its file.
    const CatalogueRow* chip = FindCatalogueRow(profile_.flash.id);
    // A catalogue row of 256 KB gives 262144 bytes. Without a row, the default size shapes a newly
    // made image but does not bind an existing file, which may have another length.
    const uint32_t chip_size = chip ? uint32_t(chip->size_kb) * 1024 : kDefaultFlashSize;
    auto factory_contents = [&] {
        std::vector<uint8_t> made = profile_.flash.initial == FlashStart::BiosImage
                                        ? BuildBiosImage(profile_.bios, chip_size)
                                        : std::vector<uint8_t>(chip_size, 0xFF);
        PlaceAwardId(made, profile_.bios.award_id);
        return made;
    };
    std::vector<uint8_t> flash;
    if (profile_.flash.contents.empty()) {
        flash = factory_contents();
    } else {
        Result<std::vector<uint8_t>> loaded = LoadStateFile(profile_.flash.contents, factory_contents,
                                                            chip ? chip_size : 0);
        if (!loaded.ok()) return loaded.error();
        flash = std::move(loaded).value();
    }
    // An empty image must stop here: the shadow loop below divides by its size.
    if (flash.empty() || flash.size() > kLargestFlash) {
        return Error(profile_.flash.contents.string() + ": holds " + std::to_string(flash.size()) +
                     " bytes, a flash ROM holds 1 byte to 16 MB");
    }
    TRY(LoadChipState());

    TRY(conventional_.Reserve("conventional memory", kConventionalEnd));
    TRY(video_.Reserve("video memory", kVideoSize));
    bios_segment_.resize(kBiosSegmentSize);
    for (size_t i = 0; i < kBiosSegmentSize; ++i) {
        // A ROM smaller than the segment appears repeated, as its address
        // lines decode only part of the range.
        const size_t from_top = kBiosSegmentSize - i;
        // Counts back from the end of the ROM, so the last byte of the segment is the last byte of
        // the ROM. With a 32 KB ROM, i = 0 gives from_top 10000h and back FFFFh % 8000h + 1 =
        // 8000h, which is flash[0]; i = 8000h gives flash[0] again. Taking 1 off before the
        // remainder and adding it after keeps back between 1 and the size; a plain remainder would
        // give 0 here and index past the end.
        const size_t back = (from_top - 1) % flash.size() + 1;
        bios_segment_[i] = flash[flash.size() - back];
    }

    // Extended RAM comes from the kernel on first touch, so a large profile
    // costs only what the program uses. It covers the XMS pool even where a
    // profile names less memory than the driver hands out.
    const uint64_t extended = std::max<uint64_t>(
        uint64_t(profile_.dos.extended_kb) * 1024,
        profile_.dos.xms ? kHighMemoryArea + uint64_t(profile_.dos.xms_free_kb) * 1024 : 0);
    // Whole-chip images (up to 16 MB each) are the bulk of what the
    // program puts here, in large pages from where the XMS pool starts: the
    // driver hands out blocks from there, and a 16 MB image then fills
    // eight large pages exactly.
    const size_t pool_offset = kHighMemoryArea;
    // The cap ends extended memory at FF000000h at the latest. The largest flash accepted, 16 MB,
    // starts at exactly that address, so RAM and ROM cannot overlap.
    TRY(extended_.Reserve("extended memory", size_t(std::min<uint64_t>(extended, 0xFF000000ull - kExtendedBase)),
                          &pool_offset));

    memory_.SetTrace(&trace_);
    ports_.SetTrace(&trace_);
    memory_.MapHost(0, kConventionalEnd, conventional_.data(), dos_runtime::HostAccess::ReadWrite);
    memory_.MapHost(kVideoBase, kVideoSize, video_.data(), dos_runtime::HostAccess::ReadWrite);
    memory_.MapHost(kBiosSegmentBase, kBiosSegmentSize, bios_segment_.data(), dos_runtime::HostAccess::ReadOnly);
    // A profile with no extended memory and no XMS asks for zero bytes above, and then there is no
    // range to map.
    if (extended_.data()) {
        memory_.MapHost(kExtendedBase, uint32_t(extended_.size()), extended_.data(),
                        dos_runtime::HostAccess::ReadWrite);
    }
    // The size has to be taken before the contents move into the ROM device. The ROM ends at 4 GB:
    // 256 KB starts at FFFC0000h.
    const uint32_t flash_size = uint32_t(flash.size());
    flash_rom_ = std::make_unique<RomDevice>(std::move(flash));
    memory_.MapDevice(uint32_t(0x100000000ull - flash_size), flash_size, *flash_rom_);

    // The CMOS must exist before SetUpDevices, which maps it on the port bus and asks for its
    // size. The BIOS data area needs the conventional memory reserved above.
    TRY(LoadCmos());
    SetUpDevices();
    SetUpBiosDataArea();
    return {};
}

// Reads the chip id and boot lock saved for the flash file. A value that was not saved stays unset
// and is no error; a failed read ends Load. Without a flash file there is nothing to look up and
// both stay unset.
Result<void> EmulatedPc::LoadChipState() {
    if (profile_.flash.contents.empty()) return {};
    Result<std::optional<std::array<uint8_t, 2>>> saved = LoadSavedChipId(profile_.flash.contents);
    if (!saved.ok()) return saved.error();
    saved_chip_id_ = *saved;
    Result<std::optional<bool>> lock = LoadSavedBootLock(profile_.flash.contents);
    if (!lock.ok()) return lock.error();
    saved_boot_lock_ = *lock;
    return {};
}

Result<void> EmulatedPc::LoadCmos() {
    const CmosProfile& cmos = profile_.cmos;
    if (cmos.size != 64 && cmos.size != 128 && cmos.size != 256) {
        return Error(profile_.file.string() + ": [cmos] size " + std::to_string(cmos.size) + " is not 64, 128 or 256");
    }
    // These zeros stand when the profile names no CMOS file. Otherwise the loaded contents replace
    // them.
    std::vector<uint8_t> contents(cmos.size, 0);
    if (!cmos.contents.empty()) {
        Result<std::vector<uint8_t>> loaded = LoadStateFile(cmos.contents, cmos.size, 0x00, cmos.size);
        if (!loaded.ok()) return loaded.error();
        contents = std::move(loaded).value();
    }
    cmos_ = std::make_unique<CmosRtc>(cmos.size, std::move(contents), cmos.read_only, cmos.contents);
    return {};
}

// Creates the devices in the order of their dependencies: the A20 gate comes first because port
// 92h, the keyboard controller and the XMS driver hold on to it. Both port 92h and the keyboard
// controller can reset the PC, and both end in Restart.
void EmulatedPc::SetUpDevices() {
    auto reset = [this] { Restart(); };
    a20_ = std::make_unique<dos_runtime::A20Gate>(profile_.dos.a20, [this](bool on) { memory_.SetA20(on); });
    port92_ = std::make_unique<dos_runtime::SystemControlPortA>(*a20_, reset);
    pit_ = std::make_unique<PitSpeaker>(clock_);
    kbc_ = std::make_unique<dos_runtime::KeyboardController>(clock_, *a20_, reset, ctrl_break_);
    ports_.Map(0x40, 0x43, *pit_);
    ports_.Map(0x61, 0x61, *pit_);
    ports_.Map(0x60, 0x60, *kbc_);
    ports_.Map(0x64, 0x64, *kbc_);
    ports_.Map(0x70, 0x71, *cmos_);
    // The second index and data pair reaches the upper half of a 256-byte CMOS. Smaller ones
    // answer at 70h and 71h alone.
    if (cmos_->Size() == 256) ports_.Map(0x72, 0x73, *cmos_);
    ports_.Map(0x92, 0x92, *port92_);
    // Registered even when the profile names no CMOS file; SaveState asks the device itself what
    // there is to write.
    persistent_.push_back(cmos_.get());

    // The driver must not hand out more than was reserved. With 4096 KB of free XMS, Load reserves
    // at least 64 + 4096 = 4160 KB, which leaves room for the full 4096. The smaller figure
    // matters when the reservation was cut short below the flash. The size test keeps the
    // subtraction from wrapping.
    if (profile_.dos.xms) {
        // The pool starts above the high memory area, which DOS holds.
        const uint64_t room_kb = extended_.size() > kHighMemoryArea ? (extended_.size() - kHighMemoryArea) / 1024 : 0;
        xms_ = std::make_unique<dos_runtime::XmsDriver>(
            memory_, *a20_, uint32_t(kExtendedBase + kHighMemoryArea),
            uint32_t(std::min<uint64_t>(profile_.dos.xms_free_kb, room_kb)));
    }
    dos_ = std::make_unique<dos_runtime::DosServices>(profile_.dos, memory_);
}

// Fills in the fields that a BIOS leaves behind after its start-up, as programs read them straight
// from memory. Addresses are physical, so 410h is 0040:0010, and words are stored low byte first.
void EmulatedPc::SetUpBiosDataArea() {
    auto word = [this](uint32_t address, uint16_t value) {
        conventional_[address] = uint8_t(value);
        conventional_[address + 1] = uint8_t(value >> 8);
    };
    // 23h is 0010 0011 in binary: bit 0 for a floppy drive, bit 1 for the FPU, and 10 in bits 4
    // and 5 for 80x25 colour.
    word(0x410, 0x0023);       // equipment: one floppy, FPU, 80x25 colour
    word(0x413, 640);          // conventional memory in KB
    conventional_[0x417] = 0;  // shift states
    conventional_[0x418] = 0;
    word(0x41A, 0x001E);  // keyboard buffer head and tail: empty
    word(0x41C, 0x001E);
    conventional_[0x449] = 0x03;  // video mode
    word(0x44A, 80);              // columns
    word(0x463, 0x03D4);          // CRT controller port
    // The buffer runs from 1Eh up to 3Eh, 32 bytes or 16 two-byte entries. Equal head and tail
    // mean empty, so head and tail above must both hold the start value.
    word(0x480, 0x001E);          // keyboard buffer start and end
    word(0x482, 0x003E);
    conventional_[0x484] = 24;  // rows - 1
    if (profile_.dos.xms) {
        // The driver's hookable entry: a short jump over three NOPs.
        const uint32_t entry = uint32_t(dos_runtime::XmsDriver::kEntrySegment) * 16 +
                               dos_runtime::XmsDriver::kEntryOffset;
        // The jump EB 03 lands on CB, a far return. The five bytes before it have the length of a
        // far jump, which a program hooking the driver writes over them. FarCall recognises the
        // entry by its address and does not run these bytes.
        const uint8_t stub[] = {0xEB, 0x03, 0x90, 0x90, 0x90, 0xCB};
        std::memcpy(&conventional_[entry], stub, sizeof stub);
    }
}

// --- Ports ------------------------------------------------------------------

uint8_t EmulatedPc::In8(Port port) { return uint8_t(ports_.In(port.value, 1)); }
// The last argument is the width in bytes. A word or doubleword goes to the bus as one access, not
// split into bytes here, so a device can tell the widths apart.
uint16_t EmulatedPc::In16(Port port) { return uint16_t(ports_.In(port.value, 2)); }
uint32_t EmulatedPc::In32(Port port) { return ports_.In(port.value, 4); }
void EmulatedPc::Out8(Port port, uint8_t value) { ports_.Out(port.value, value, 1); }
void EmulatedPc::Out16(Port port, uint16_t value) { ports_.Out(port.value, value, 2); }
void EmulatedPc::Out32(Port port, uint32_t value) { ports_.Out(port.value, value, 4); }

// --- Memory -----------------------------------------------------------------

bool EmulatedPc::Reachable(uint32_t address, uint64_t count, const char* what) {
    // Zero bytes touch nothing and pass at whatever address they name.
    if (count == 0 || cpu_.FlatDataSegment()) return true;
    // The sum is made in 64 bits: one byte at FFFFFFFFh would wrap to 0 in 32 bits and pass. The
    // last byte within reach is 10FFEFh, so one byte there passes and two do not.
    if (uint64_t(address) + count <= kRealModeReach) return true;
    char text[96];
    std::snprintf(text, sizeof text, "%s at %08X without the flat data segment", what, address);
    // The caller is told to skip the access, and the program runs on with the fault on record.
    faults_.Record(text);
    return false;
}

// Makes the same test as Reachable but returns an error and records no fault, so a caller can ask
// beforehand without leaving a mark.
Result<void> EmulatedPc::Readable(PhysAddr base, uint32_t size) {
    if (size == 0 || cpu_.FlatDataSegment() || uint64_t(base.value) + size <= kRealModeReach) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%08X lies beyond the real-mode reach without the flat data segment", base.value);
    return Error(text);
}

// In flat real mode every address is reachable; the check of the 64 KB
// limit stays out of the way of the flash cycles, all made in that mode.
uint8_t EmulatedPc::Read8(PhysAddr address) {
    if (!cpu_.FlatDataSegment()) return LimitedRead8(address);
    return memory_.Read8(address.value);
}

void EmulatedPc::Write8(PhysAddr address, uint8_t value) {
    if (!cpu_.FlatDataSegment()) return LimitedWrite8(address, value);
    memory_.Write8(address.value, value);
}

// A refused read yields FFh, the same value ReadBlock fills its buffer with; a refused write
// changes nothing.
uint8_t EmulatedPc::LimitedRead8(PhysAddr address) {
    if (!Reachable(address.value, 1, "read")) return 0xFF;
    return memory_.Read8(address.value);
}

void EmulatedPc::LimitedWrite8(PhysAddr address, uint8_t value) {
    if (!Reachable(address.value, 1, "write")) return;
    memory_.Write8(address.value, value);
}

void EmulatedPc::ReadBlock(PhysAddr source, std::span<uint8_t> into) {
    if (!Reachable(source.value, into.size(), "block read")) {
        std::memset(into.data(), 0xFF, into.size());
        return;
    }
    memory_.ReadBlock(source.value, into);
}

void EmulatedPc::WriteBlock(PhysAddr destination, std::span<const uint8_t> from) {
    if (!Reachable(destination.value, from.size(), "block write")) return;
    memory_.WriteBlock(destination.value, from);
}

// Both ranges are checked before a byte moves, so a refused copy leaves the destination as it was.
// When the source fails, the destination is not tested, and one fault is recorded rather than two.
void EmulatedPc::Copy(PhysAddr source, PhysAddr destination, uint32_t count) {
    if (!Reachable(source.value, count, "copy from") || !Reachable(destination.value, count, "copy to")) {
        return;
    }
    memory_.Copy(source.value, destination.value, count);
}

void EmulatedPc::Fill(PhysAddr destination, uint32_t count, uint8_t value) {
    if (!Reachable(destination.value, count, "fill")) return;
    memory_.Fill(destination.value, count, value);
}

// A range out of reach counts as different, so a caller cannot take a refused comparison for a
// match.
bool EmulatedPc::Compare(PhysAddr first, PhysAddr second, uint32_t count) {
    if (!Reachable(first.value, count, "compare") || !Reachable(second.value, count, "compare")) {
        return false;
    }
    return memory_.Compare(first.value, second.value, count);
}

// --- Processor --------------------------------------------------------------

bool EmulatedPc::InterruptsEnabled() { return cpu_.InterruptsEnabled(); }
void EmulatedPc::DisableInterrupts() { cpu_.SetInterruptFlag(false); }
void EmulatedPc::EnableInterrupts() { cpu_.SetInterruptFlag(true); }
uint32_t EmulatedPc::LoadFlags(uint32_t value) { return cpu_.LoadFlags(value); }
uint32_t EmulatedPc::ReadFlags() { return cpu_.Flags(); }
CpuidResult EmulatedPc::Cpuid(uint32_t leaf) { return cpu_.Cpuid(leaf); }
bool EmulatedPc::ProtectionEnabled() { return cpu_.ProtectionEnabled(); }
void EmulatedPc::LoadFlatDataSegment(bool four_gigabyte_limit) { cpu_.LoadFlatDataSegment(four_gigabyte_limit); }
uint32_t EmulatedPc::ReadCr0() { return cpu_.ReadCr0(); }
void EmulatedPc::WriteCr0(uint32_t value) { cpu_.WriteCr0(value); }
void EmulatedPc::WriteBackAndInvalidateCaches() { cpu_.WriteBackAndInvalidateCaches(); }

// The count is worked out from virtual time and not stored, so it agrees with the waits below,
// which move the same clock. Without the counter the result is 0 and a fault is recorded.
uint64_t EmulatedPc::ReadTimeStampCounter() {
    if (!cpu_.HasTimeStampCounter()) {
        RecordMissingTimeStampCounter();
        return 0;
    }
    return tsc_.ClocksAt(clock_.Now());
}

void EmulatedPc::RecordMissingTimeStampCounter() {
    faults_.Record("RDTSC on a processor without a time-stamp counter");
}

// --- Waits ------------------------------------------------------------------

void EmulatedPc::RunDelayLoop(uint32_t iterations) {
    const Picoseconds started = clock_.Now();
    // One processor clock per iteration of the decrement-until-zero loop.
    // The loop ends at the first instant of its last clock, so a loop that
    // starts on a clock edge ends on one and the time-stamp counter has
    // moved by exactly the count.
    clock_.AdvanceTo(tsc_.WaitEnd(started, iterations));
    AfterWait(started);
}

// On a processor without the counter the clock stays put, and the wait is then reported with a
// length of zero.
void EmulatedPc::SpinUntilTimeStamp(uint64_t target) {
    const Picoseconds started = clock_.Now();
    if (!cpu_.HasTimeStampCounter()) {
        RecordMissingTimeStampCounter();
    } else {
        clock_.AdvanceTo(tsc_.ClockStart(target));
    }
    AfterWait(started);
}

// The short path for a wait whose end the counter object still remembers. When it does not, or
// when there is no counter, SpinForComputedTicks does the work; it starts from the same instant,
// as the clock has not moved yet. The variable end has no value until RememberedWaitEnd returns
// true.
void EmulatedPc::SpinForTimeStampTicks(uint64_t ticks) {
    const Picoseconds started = clock_.Now();
    Picoseconds end;
    if (!cpu_.HasTimeStampCounter() || !tsc_.RememberedWaitEnd(started, ticks, end)) {
        return SpinForComputedTicks(ticks);
    }
    clock_.AdvanceTo(end);
    AfterWait(started);
}

void EmulatedPc::SpinForComputedTicks(uint64_t ticks) {
    const Picoseconds started = clock_.Now();
    if (!cpu_.HasTimeStampCounter()) {
        // As the read and the spin it stands for: each finds no counter.
        RecordMissingTimeStampCounter();
        RecordMissingTimeStampCounter();
    } else {
        clock_.AdvanceTo(tsc_.WaitEnd(started, ticks));
    }
    AfterWait(started);
}

void EmulatedPc::WaitMilliseconds(uint16_t milliseconds) {
    const Picoseconds started = clock_.Now();
    // Widened before the multiplication: the longest wait, 65535 ms, is about 6.6e13 picoseconds,
    // far beyond 32 bits.
    clock_.Advance(Picoseconds(milliseconds) * dos_runtime::VirtualClock::kPerMillisecond);
    AfterWait(started);
}

// Passes a finished wait on to the trace, the listener and, in real-time mode, the host, which
// sleeps. The clock has already reached the end of the wait, so its length is the distance from
// started.
void EmulatedPc::TellOfWait(Picoseconds started) {
    const Picoseconds waited = clock_.Now() - started;
    constexpr Picoseconds kMicrosecond = dos_runtime::VirtualClock::kPerMicrosecond;
    // Rounds to the nearest microsecond: 1,500,000 ps becomes 2 and 1,499,999 ps becomes 1.
    if (trace_.Enabled()) trace_.Wait((waited + kMicrosecond / 2) / kMicrosecond);
    if (wait_listener_ && waited >= wait_listener_shortest_) wait_listener_(waited);
    if (realtime_) {
        using namespace std::chrono;
        static_assert(dos_runtime::VirtualClock::kPerMicrosecond == 1'000'000);
        // Waits the host makes up for; time the program spent waiting for a
        // key or computing is not caught up afterwards.
        const auto wall = steady_clock::now();
        // The wall time at which the host should reach this virtual instant. Dividing by 1000
        // turns picoseconds into nanoseconds: 2,000,000,000 ps after the start is due 2 ms after
        // it.
        auto due = realtime_wall_start_ +
                   duration_cast<steady_clock::duration>(nanoseconds((clock_.Now() - realtime_virtual_start_) / 1000));
        // A host up to 50 ms late keeps its start points, so sleep_until returns at once and the
        // following waits shrink until the lag is gone. At 80 ms late both start points move to
        // now, and that lag is dropped.
        if (due < wall - milliseconds(50)) {
            realtime_wall_start_ = wall;
            realtime_virtual_start_ = clock_.Now();
        } else {
            std::this_thread::sleep_until(due);
        }
    }
}

// Ties the wall clock and the virtual clock together at this moment, so virtual time that passed
// earlier is not slept through. NoteWhoHearsOfWaits runs after the flag is set, as it runs after
// each change of the trace output below.
void EmulatedPc::SetRealtime(bool realtime) {
    realtime_ = realtime;
    NoteWhoHearsOfWaits();
    realtime_wall_start_ = std::chrono::steady_clock::now();
    realtime_virtual_start_ = clock_.Now();
}

// --- Services ---------------------------------------------------------------

CpuRegs EmulatedPc::Interrupt(uint8_t vector, CpuRegs regs) {
    // An installed handler takes the vector over completely; the DOS services are not asked as
    // well.
    if (auto it = interrupt_handlers_.find(vector); it != interrupt_handlers_.end()) {
        return it->second(regs);
    }
    return dos_->Interrupt(vector, regs);
}

CpuRegs EmulatedPc::FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) {
    // C000:0003 becomes the key C0000003h. The key is the pair and not the physical address, so a
    // handler at C000:0010 is not found by a call to C001:0000, although both name C0010h.
    const uint32_t key = uint32_t(segment) << 16 | offset;
    if (auto it = far_call_handlers_.find(key); it != far_call_handlers_.end()) {
        return it->second(regs);
    }
    // Comes after the handlers, so one installed at the driver's entry takes its place.
    if (xms_ && segment == dos_runtime::XmsDriver::kEntrySegment && offset == dos_runtime::XmsDriver::kEntryOffset) {
        return xms_->Call(regs);
    }
    char text[64];
    std::snprintf(text, sizeof text, "far call to %04X:%04X, where no code answers", segment, offset);
    // The registers go back unchanged, as if the call had returned at once.
    faults_.Record(text);
    return regs;
}

bool EmulatedPc::OpenDosDevice(std::string_view name) {
    std::string upper(name);
    // The cast matters: toupper is undefined for a negative char, which a byte above 7Fh can be.
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    // Whether the two memory managers are found depends on the profile, so a program's check by
    // device name agrees with what is installed.
    if (upper == "EMMXXXX0") return profile_.dos.ems;
    if (upper == "XMSXXXX0") return profile_.dos.xms;
    return upper == "CON" || upper == "NUL" || upper == "AUX" || upper == "PRN" || upper == "CLOCK$";
}

// The exchange clears the flag, so one break is reported once. Relaxed order is enough, because no
// other data is handed over with the flag.
bool EmulatedPc::TakeCtrlBreak() {
    // Asked between every two polls of the keyboard: a plain load first,
    // the exchange only when there is a break to take.
    return ctrl_break_.load(std::memory_order_relaxed) && ctrl_break_.exchange(false, std::memory_order_relaxed);
}

// Must not return, since the devices call it as a processor reset. The trace is flushed first
// because the handler may leave for good and abort runs no destructors. A handler that does return
// ends in the abort too.
void EmulatedPc::Restart() {
    trace_.Flush();
    if (restart_) restart_();
    std::fputs("romsmith: the emulated PC was restarted, and no one handles the restart\n", stderr);
    std::abort();
}

// --- Plugging in ------------------------------------------------------------

void EmulatedPc::MapDevice(PhysAddr base, uint32_t size, dos_runtime::MemoryDevice& device) {
    memory_.MapDevice(base.value, size, device);
}

dos_runtime::MemoryDevice& EmulatedPc::MapDevice(PhysAddr base, uint32_t size,
                                                 std::unique_ptr<dos_runtime::MemoryDevice> device) {
    // The reference is taken before the pointer moves into the list; the device itself stays where
    // it is, so the reference holds for the bus and the caller.
    dos_runtime::MemoryDevice& ref = *device;
    owned_memory_devices_.push_back(std::move(device));
    memory_.MapDevice(base.value, size, ref);
    return ref;
}

// Ends the mapping and nothing more: a device handed over to the PC stays in
// owned_memory_devices_.
void EmulatedPc::UnmapDevice(dos_runtime::MemoryDevice& device) { memory_.UnmapDevice(device); }

void EmulatedPc::MapPorts(Port first, Port last, dos_runtime::PortDevice& device) {
    ports_.Map(first.value, last.value, device);
}

dos_runtime::PortDevice& EmulatedPc::MapPorts(Port first, Port last, std::unique_ptr<dos_runtime::PortDevice> device) {
    dos_runtime::PortDevice& ref = *device;
    owned_port_devices_.push_back(std::move(device));
    ports_.Map(first.value, last.value, ref);
    return ref;
}

void EmulatedPc::UnmapPorts(Port first, Port last) { ports_.Unmap(first.value, last.value); }

// Keeps a bare pointer, so the device must live until the last SaveState. Devices are asked for
// their changes in the order they were added, the CMOS first.
void EmulatedPc::AddPersistentDevice(PersistentDevice& device) { persistent_.push_back(&device); }

void EmulatedPc::AddPersistentDevice(std::unique_ptr<PersistentDevice> device) {
    AddPersistentDevice(*device);
    owned_persistent_.push_back(std::move(device));
}

void EmulatedPc::SetInterruptHandler(uint8_t vector, InterruptHandler handler) {
    interrupt_handlers_[vector] = std::move(handler);
}

void EmulatedPc::SetFarCallHandler(uint16_t segment, uint16_t offset, InterruptHandler handler) {
    far_call_handlers_[uint32_t(segment) << 16 | offset] = std::move(handler);
}

dos_runtime::MemoryDevice& EmulatedPc::FlashRom() { return *flash_rom_; }

// --- Host side --------------------------------------------------------------

void EmulatedPc::SetKeySource(dos_runtime::KeySource* source) { kbc_->SetKeySource(source); }

void EmulatedPc::SetSpeakerListener(std::function<void(const SpeakerEvent&)> listener) {
    pit_->SetListener(std::move(listener));
}

void EmulatedPc::SetLocalTimeSource(std::function<dos_runtime::LocalTime()> source) {
    dos_->SetLocalTimeSource(std::move(source));
}

void EmulatedPc::SetTrace(std::ostream* out) {
    // Switched before the file is released, so the trace is not left pointing at a destroyed
    // stream. The stream passed in is not owned and must outlive its use here.
    trace_.SetOutput(out);
    trace_file_.reset();
    NoteWhoHearsOfWaits();
}

Result<void> EmulatedPc::SetTraceFile(const std::filesystem::path& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    // Checked before the current output is touched, so a failure leaves an earlier trace running.
    if (!*file) return Error(path.string() + ": cannot create the trace file: " + std::strerror(errno));
    // The trace moves to the new stream first, because the assignment below destroys the old one.
    trace_.SetOutput(file.get());
    trace_file_ = std::move(file);
    trace_path_ = path;
    NoteWhoHearsOfWaits();
    return {};
}

Result<void> EmulatedPc::CloseTraceFile() {
    if (!trace_file_) return {};
    trace_.Flush();
    trace_.SetOutput(nullptr);
    NoteWhoHearsOfWaits();
    trace_file_->close();
    // Asked after close, which writes out what the stream still buffers; a full disk may show up
    // only there. The answer must be read before the stream is released.
    const bool written = !trace_file_->fail();
    trace_file_.reset();
    if (!written) return Error(trace_path_.string() + ": the trace file could not be written whole (a full disk?)");
    return {};
}

// Collects the changes of the persistent devices, writes the files as one group, then tells the
// devices. The order matters: when the write fails, TRY returns before a written callback has run,
// so no device takes its change for saved.
Result<void> EmulatedPc::SaveState() {
    trace_.Flush();
    StateChanges changes;
    for (PersistentDevice* device : persistent_) device->AddChanges(changes);
    // Kept before the writing starts, so the list is up to date even when the write fails.
    changed_outside_ = std::move(changes.changed_outside);
    std::vector<dos_runtime::FileWrite> writes;
    writes.reserve(changes.writes.size());
    for (const StateChange& change : changes.writes) writes.push_back(change.write);
    TRY(dos_runtime::WriteFilesTogether(writes));
    for (const StateChange& change : changes.writes) change.written();
    return {};
}

}  // namespace romsmith::machine
