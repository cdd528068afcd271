#pragma once
// A machine that only records: every memory and port access in order, and
// every wait in microseconds. Memory is sparse and reads a fill value where
// nothing was stored; writes are stored unless the region is read-only.
// Block operations are carried out as single ascending accesses, so the
// record shows each byte of a block. No chip behaviour lives here: it is
// memory (or a ROM), ports and a clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/hardware_access.h"
#include "platform/machine.h"

namespace romsmith::testing_support {

struct Access {
    enum Kind { MemRead, MemWrite, PortIn, PortOut, Wait };
    Kind kind;
    uint32_t address;  // memory address, port, or microseconds for a wait
    uint32_t value;
    bool operator==(const Access&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Access& a) {
    static const char* const kNames[] = {"MR", "MW", "IN", "OUT", "WAIT"};
    return out << kNames[a.kind] << " " << std::hex << std::uppercase << a.address << " " << a.value;
}

inline Access W(uint32_t address, uint32_t value) { return {Access::MemWrite, address, value}; }
inline Access R(uint32_t address, uint32_t value) { return {Access::MemRead, address, value}; }
inline Access Wait(uint32_t us) { return {Access::Wait, us, 0}; }
inline Access Out(uint32_t port, uint32_t value) { return {Access::PortOut, port, value}; }
inline Access In(uint32_t port, uint32_t value) { return {Access::PortIn, port, value}; }

class RecordingMachine : public Machine {
public:
    // The time-stamp counter runs at 10 ticks per microsecond of waiting.
    static constexpr uint64_t kTicksPerMicrosecond = 10;

    std::vector<Access> log;
    std::map<uint32_t, uint8_t> memory;
    uint8_t fill = 0xFF;
    // Addresses at or above this ignore writes (a ROM); 0: none.
    uint32_t read_only_from = 0;
    bool interrupts = true;
    std::vector<bool> interrupt_changes;      // true: enabled, false: disabled
    std::map<uint16_t, uint8_t> port_values;  // what In8 answers (FFh otherwise)

    // Subclasses may give addresses other meanings (a banked window).
    virtual uint8_t Load(uint32_t address) {
        auto it = memory.find(address);
        return it == memory.end() ? fill : it->second;
    }
    virtual void Store(uint32_t address, uint8_t value) {
        if (read_only_from != 0 && address >= read_only_from) return;
        memory[address] = value;
    }

    // Calibrates a HardwareAccess on this machine so waits are exact.
    void Calibrate(HardwareAccess& hardware) {
        hardware.CalibrateDelay();
        log.clear();
        interrupt_changes.clear();
    }
    void Put(uint32_t address, std::span<const uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) memory[address + uint32_t(i)] = bytes[i];
    }
    std::vector<Access> Writes() const { return Only(Access::MemWrite); }
    std::vector<Access> WritesAndWaits() const {
        std::vector<Access> out;
        for (const Access& a : log) {
            if (a.kind == Access::MemWrite || a.kind == Access::Wait) out.push_back(a);
        }
        return out;
    }
    std::vector<Access> Only(Access::Kind kind) const {
        std::vector<Access> out;
        for (const Access& a : log) {
            if (a.kind == kind) out.push_back(a);
        }
        return out;
    }

    uint8_t In8(Port port) override {
        auto it = port_values.find(port.value);
        const uint8_t value = it == port_values.end() ? 0xFF : it->second;
        log.push_back(In(port.value, value));
        return value;
    }
    uint16_t In16(Port port) override { return In8(port); }
    uint32_t In32(Port port) override { return In8(port); }
    void Out8(Port port, uint8_t value) override { log.push_back(Out(port.value, value)); }
    void Out16(Port port, uint16_t value) override { log.push_back(Out(port.value, value)); }
    void Out32(Port port, uint32_t value) override { log.push_back(Out(port.value, value)); }

    uint8_t Read8(PhysAddr address) override {
        const uint8_t value = Load(address.value);
        log.push_back(R(address.value, value));
        return value;
    }
    void Write8(PhysAddr address, uint8_t value) override {
        log.push_back(W(address.value, value));
        Store(address.value, value);
    }
    void ReadBlock(PhysAddr source, std::span<uint8_t> into) override {
        for (size_t i = 0; i < into.size(); ++i) into[i] = Read8(source + uint32_t(i));
    }
    void WriteBlock(PhysAddr destination, std::span<const uint8_t> from) override {
        for (size_t i = 0; i < from.size(); ++i) Write8(destination + uint32_t(i), from[i]);
    }
    void Copy(PhysAddr source, PhysAddr destination, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) Write8(destination + i, Read8(source + i));
    }
    void Fill(PhysAddr destination, uint32_t count, uint8_t value) override {
        for (uint32_t i = 0; i < count; ++i) Write8(destination + i, value);
    }
    bool Compare(PhysAddr first, PhysAddr second, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) {
            if (Read8(first + i) != Read8(second + i)) return false;
        }
        return true;
    }

    bool InterruptsEnabled() override { return interrupts; }
    void DisableInterrupts() override {
        interrupts = false;
        interrupt_changes.push_back(false);
    }
    void EnableInterrupts() override {
        interrupts = true;
        interrupt_changes.push_back(true);
    }
    uint32_t LoadFlags(uint32_t value) override { return value; }  // the ID bit sticks
    uint32_t ReadFlags() override { return 0x0202; }
    CpuidResult Cpuid(uint32_t leaf) override {
        return leaf == 0 ? CpuidResult{1, 0, 0, 0} : CpuidResult{0, 0, 0, 1u << 4};
    }
    uint64_t ReadTimeStampCounter() override { return tsc_; }
    bool ProtectionEnabled() override { return false; }
    void LoadFlatDataSegment(bool) override {}
    uint32_t ReadCr0() override { return 0; }
    void WriteCr0(uint32_t) override {}
    void WriteBackAndInvalidateCaches() override {}
    void RunDelayLoop(uint32_t) override { ADD_FAILURE() << "loop delay on a TSC machine"; }
    void SpinUntilTimeStamp(uint64_t target) override {
        if (target <= tsc_) return;
        log.push_back(Wait(uint32_t((target - tsc_) / kTicksPerMicrosecond)));
        tsc_ = target;
    }
    void SpinForTimeStampTicks(uint64_t ticks) override { SpinUntilTimeStamp(ReadTimeStampCounter() + ticks); }
    void WaitMilliseconds(uint16_t milliseconds) override {
        log.push_back(Wait(uint32_t(milliseconds) * 1000));
        tsc_ += uint64_t(milliseconds) * 1000 * kTicksPerMicrosecond;
    }
    CpuRegs Interrupt(uint8_t, CpuRegs regs) override {
        regs.set_ax(0);  // no Windows
        return regs;
    }
    CpuRegs FarCall(uint16_t, uint16_t, CpuRegs regs) override { return regs; }
    bool OpenDosDevice(std::string_view) override { return false; }
    bool TakeCtrlBreak() override { return false; }
    [[noreturn]] void Restart() override { std::abort(); }

private:
    uint64_t tsc_ = 0;
};

}  // namespace romsmith::testing_support
