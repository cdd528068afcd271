/*
 * Passes each operation straight to the machine given at construction and returns its answer
 * unchanged, so a derived class overrides just the calls it cares about. The one exception is the
 * relative time stamp spin, which is put together from this object's own virtual calls. An
 * override sees what is called through this object, not what the inner machine calls on itself.
 */
#pragma once
// A Machine that hands every call to another one. Tests derive from it to
// watch or bend single operations of an emulated PC (the interrupt flag at
// the moment of a wait, a timer that reads 0) while everything else stays
// the real model.
#include <cstdlib>

#include "platform/machine.h"

namespace romsmith::testing_pc {

class ForwardingMachine : public Machine {
public:
    // Keeps a reference, not a copy: the inner machine must outlive this one, and its state is
    // shared with whoever else uses it.
    explicit ForwardingMachine(Machine& inner) : inner_(inner) {}

    uint8_t In8(Port port) override { return inner_.In8(port); }
    uint16_t In16(Port port) override { return inner_.In16(port); }
    uint32_t In32(Port port) override { return inner_.In32(port); }
    void Out8(Port port, uint8_t value) override { inner_.Out8(port, value); }
    void Out16(Port port, uint16_t value) override { inner_.Out16(port, value); }
    void Out32(Port port, uint32_t value) override { inner_.Out32(port, value); }

    uint8_t Read8(PhysAddr address) override { return inner_.Read8(address); }
    void Write8(PhysAddr address, uint8_t value) override { inner_.Write8(address, value); }
    // Goes to the inner block read directly, not through Read8 above. A test that watches single
    // bytes must override the block, copy, fill and compare calls too if it wants to see those
    // accesses.
    void ReadBlock(PhysAddr source, std::span<uint8_t> into) override { inner_.ReadBlock(source, into); }
    void WriteBlock(PhysAddr destination, std::span<const uint8_t> from) override {
        inner_.WriteBlock(destination, from);
    }
    void Copy(PhysAddr source, PhysAddr destination, uint32_t count) override {
        inner_.Copy(source, destination, count);
    }
    void Fill(PhysAddr destination, uint32_t count, uint8_t value) override { inner_.Fill(destination, count, value); }
    bool Compare(PhysAddr first, PhysAddr second, uint32_t count) override {
        return inner_.Compare(first, second, count);
    }

    bool InterruptsEnabled() override { return inner_.InterruptsEnabled(); }
    void DisableInterrupts() override { inner_.DisableInterrupts(); }
    void EnableInterrupts() override { inner_.EnableInterrupts(); }
    uint32_t LoadFlags(uint32_t value) override { return inner_.LoadFlags(value); }
    uint32_t ReadFlags() override { return inner_.ReadFlags(); }
    CpuidResult Cpuid(uint32_t leaf) override { return inner_.Cpuid(leaf); }
    // An override here also moves the start of SpinForTimeStampTicks: if it returns 0, a spin of
    // 500 ticks asks SpinUntilTimeStamp for target 500.
    uint64_t ReadTimeStampCounter() override { return inner_.ReadTimeStampCounter(); }
    bool ProtectionEnabled() override { return inner_.ProtectionEnabled(); }
    void LoadFlatDataSegment(bool four_gigabyte_limit) override { inner_.LoadFlatDataSegment(four_gigabyte_limit); }
    uint32_t ReadCr0() override { return inner_.ReadCr0(); }
    void WriteCr0(uint32_t value) override { inner_.WriteCr0(value); }
    void WriteBackAndInvalidateCaches() override { inner_.WriteBackAndInvalidateCaches(); }

    void RunDelayLoop(uint32_t iterations) override { inner_.RunDelayLoop(iterations); }
    void SpinUntilTimeStamp(uint64_t target) override { inner_.SpinUntilTimeStamp(target); }
    // Through this machine's own read and spin, which a test may override.
    void SpinForTimeStampTicks(uint64_t ticks) override { SpinUntilTimeStamp(ReadTimeStampCounter() + ticks); }
    // Unlike the tick spin, this wait runs wholly in the inner machine, so overriding the counter
    // or the spin does not change it.
    void WaitMilliseconds(uint16_t milliseconds) override { inner_.WaitMilliseconds(milliseconds); }

    CpuRegs Interrupt(uint8_t vector, CpuRegs regs) override { return inner_.Interrupt(vector, regs); }
    CpuRegs FarCall(uint16_t segment, uint16_t offset, CpuRegs regs) override {
        return inner_.FarCall(segment, offset, regs);
    }
    bool OpenDosDevice(std::string_view name) override { return inner_.OpenDosDevice(name); }
    bool TakeCtrlBreak() override { return inner_.TakeCtrlBreak(); }
    // The abort keeps the noreturn promise, since returning from such a function is undefined
    // behaviour. An exception thrown by the inner restart passes through before the abort is
    // reached.
    [[noreturn]] void Restart() override {
        inner_.Restart();
        std::abort();  // the inner machine's restart does not return either
    }

protected:
    // Open to derived classes, so that an override can do its own work and still call the real
    // operation.
    Machine& inner_;
};

}  // namespace romsmith::testing_pc
