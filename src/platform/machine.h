#pragma once
// The one interface through which the program reaches a PC: what a real-mode
// DOS program had at hand (ports, physical memory, the processor, firmware and
// DOS services). The emulated PC and the native backend stand behind it; the
// platform services are written on top of it and nothing else.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/addresses.h"
#include "platform/gate_record.h"
#include "platform/result.h"

namespace romsmith {

// Register image for software interrupts and far calls into firmware.
struct CpuRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    uint16_t ds = 0, es = 0;
    bool carry = false;

    uint16_t ax() const { return uint16_t(eax); }
    uint8_t al() const { return uint8_t(eax); }
    uint8_t ah() const { return uint8_t(eax >> 8); }
    uint16_t bx() const { return uint16_t(ebx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint16_t dx() const { return uint16_t(edx); }
    void set_ax(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void set_bx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void set_cx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void set_dx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
};

struct CpuidResult {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class Machine {
public:
    virtual ~Machine() = default;

    // --- I/O ports --------------------------------------------------------
    virtual uint8_t In8(Port port) = 0;
    virtual uint16_t In16(Port port) = 0;
    virtual uint32_t In32(Port port) = 0;
    virtual void Out8(Port port, uint8_t value) = 0;
    virtual void Out16(Port port, uint16_t value) = 0;
    virtual void Out32(Port port, uint32_t value) = 0;

    // --- Physical memory (32-bit linear addresses) ------------------------
    virtual uint8_t Read8(PhysAddr address) = 0;
    virtual void Write8(PhysAddr address, uint8_t value) = 0;
    // Block forms: a backend moves host-backed memory with memcpy/memcmp.
    // Device memory (a flash chip) takes a block as one transfer, with the
    // same effect as the single-byte accesses in ascending order.
    virtual void ReadBlock(PhysAddr source, std::span<uint8_t> into) = 0;
    virtual void WriteBlock(PhysAddr destination, std::span<const uint8_t> from) = 0;
    virtual void Copy(PhysAddr source, PhysAddr destination, uint32_t count) = 0;
    virtual void Fill(PhysAddr destination, uint32_t count, uint8_t value) = 0;
    // True when all count bytes are equal (count 0: equal).
    virtual bool Compare(PhysAddr first, PhysAddr second, uint32_t count) = 0;

    // --- Processor ----------------------------------------------------------
    virtual bool InterruptsEnabled() = 0;
    virtual void DisableInterrupts() = 0;  // CLI
    virtual void EnableInterrupts() = 0;   // STI
    // Writes value into FLAGS/EFLAGS and returns what reads back: bits the
    // processor does not implement do not stay set (286/386/ID-bit tests).
    virtual uint32_t LoadFlags(uint32_t value) = 0;
    virtual uint32_t ReadFlags() = 0;
    virtual CpuidResult Cpuid(uint32_t leaf) = 0;
    virtual uint64_t ReadTimeStampCounter() = 0;
    // Protection-enable bit of the machine status word (set in protected or
    // virtual-8086 mode).
    virtual bool ProtectionEnabled() = 0;
    // The short protected-mode switch that loads ES with a 4 GB limit (on) or
    // the ordinary 64 KB limit (off). Physical memory above 1 MB is reachable
    // only while the 4 GB limit is loaded.
    virtual void LoadFlatDataSegment(bool four_gigabyte_limit) = 0;
    virtual uint32_t ReadCr0() = 0;
    virtual void WriteCr0(uint32_t value) = 0;
    virtual void WriteBackAndInvalidateCaches() = 0;  // WBINVD

    // --- Busy waits ---------------------------------------------------------
    // The decrement-until-zero calibration loop run for that many iterations.
    virtual void RunDelayLoop(uint32_t iterations) = 0;
    // Spin reading the time-stamp counter until it is at least target.
    virtual void SpinUntilTimeStamp(uint64_t target) = 0;
    // Reads the time-stamp counter, then spins until it has moved on by
    // ticks: SpinUntilTimeStamp(ReadTimeStampCounter() + ticks) in one call,
    // which an emulated machine answers without the second.
    virtual void SpinForTimeStampTicks(uint64_t ticks) = 0;
    // The run-time library's calibrated millisecond wait.
    virtual void WaitMilliseconds(uint16_t milliseconds) = 0;

    // --- Firmware and DOS services -------------------------------------------
    // A software interrupt (INT vector) with the given registers; returns the
    // registers as the handler leaves them. Vectors: 10h video, 13h disk,
    // 16h keyboard BIOS (AMI flash interface), 21h DOS, 2Fh multiplex.
    virtual CpuRegs Interrupt(uint8_t vector, CpuRegs regs) = 0;
    // A far call into firmware or a driver (XMS entry, BIOS flash routines).
    virtual CpuRegs FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) = 0;
    // Opening a DOS character device by name (EMMXXXX0); true when it opens.
    virtual bool OpenDosDevice(std::string_view name) = 0;

    // Ctrl-Break was pressed (the keyboard BIOS noticed); cleared by reading.
    virtual bool TakeCtrlBreak() = 0;

    // The processor's reset entry (FFFF:0000). Does not return.
    [[noreturn]] virtual void Restart() = 0;

    // --- Where a machine differs from a DOS PC ---------------------------------
    // Whether BIOS code (its interrupts and far calls into segment F000h)
    // can be run on this machine; the error says why not. The BIOS makers'
    // flash interfaces then answer absent and say why in the log.
    virtual Result<void> FirmwareCallable() { return {}; }
    // Where the expansion ROM (rom_size bytes) of the selected PCI card is
    // to be mapped. A DOS PC takes 80000000h; a machine where that address
    // can be RAM or another device's chooses a free place and opens it, and
    // the card's I/O range, to the program. nullopt: no free place, so the
    // card cannot be used.
    virtual std::optional<PhysAddr> PlaceExpansionRom(uint8_t bus, DevFn devfn, uint32_t rom_size) {
        (void)bus;
        (void)devfn;
        (void)rom_size;
        return PhysAddr(0x80000000u);
    }
    // The kernel driver that owns the PCI function, empty when none does (a
    // DOS PC has no drivers). The card scan leaves an owned function alone
    // unless the user names it.
    virtual std::string FunctionDriver(uint8_t bus, DevFn devfn) {
        (void)bus;
        (void)devfn;
        return {};
    }
    // Whether reads of [base, base + size) reach what the machine opened to
    // the program; the error says why not. A DOS PC reaches every address
    // (where nothing answers, the bus reads FFh); a machine that confines
    // the program refuses space it did not open, whose reads would be FFh
    // from nothing: a chip read there fails instead.
    virtual Result<void> Readable(PhysAddr base, uint32_t size) {
        (void)base;
        (void)size;
        return {};
    }
    // Around a page load of a page-write chip, whose bytes must all reach
    // the chip within its byte-load window (150 us on the AT29C and W29C
    // parts). A DOS PC runs the program alone; a machine shared with an
    // operating system holds the processor for the load, or answers false
    // when it cannot, and the chip is then not written.
    virtual bool EnterTimedSection() { return true; }
    virtual void LeaveTimedSection() {}
    // Around a few accesses that change a byte and put it back at once
    // (the CMOS size probe). A DOS PC runs them unbroken; a machine shared
    // with an operating system holds its signals back meanwhile, so none
    // comes between the change and its undoing. Pairs do not nest.
    virtual void HoldSignals() {}
    virtual void ReleaseSignals() {}
    // The ports a chipset method or board step is about to use (an
    // index/data pair, an output port), named once the program has
    // identified the method or board. A DOS PC has every port open; a
    // machine that confines the program opens these now, where they are
    // ports such a step uses, and keeps every other one closed.
    virtual void OpenPorts(Port first, uint16_t count) {
        (void)first;
        (void)count;
    }
    // The configuration doubleword (register on a doubleword boundary) that
    // an identified method, board step or the chosen card's mapping is
    // about to write. A DOS PC lets the program write any register; a
    // machine that confines it refuses writes to any register not named.
    virtual void OpenConfigRegister(uint8_t bus, DevFn devfn, uint8_t reg) {
        (void)bus;
        (void)devfn;
        (void)reg;
    }
    // Where the write gate's closed state is kept while it is open
    // (GateRecordStore); nullptr on a machine whose gate closes at
    // power-off.
    virtual GateRecordStore* GateRecord() { return nullptr; }
};

}  // namespace romsmith
