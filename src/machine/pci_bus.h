#pragma once
// PCI configuration mechanism #1 and the functions that answer it.
//
// Models: the address latch at CF8h (32-bit accesses only; byte and word
// accesses there go to other registers, as on real host bridges), the data
// window CFCh-CFFh in byte, word and doubleword widths, the configuration
// mechanism register at CFBh, functions on any bus with a 256-byte
// configuration space whose bits are writable or not by a per-bit mask.
// A cycle to a function that does not exist reads all ones and is dropped.
// Not modelled: mechanism #2, type 1 cycles to secondary buses (every bus
// number is decoded directly), extended configuration space.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "dos_runtime/bus_device.h"
#include "machine/profile.h"

namespace romsmith::machine {

class PciBus;

class PciFunction {
public:
    // The standard header: ids, revision and class read-only; command,
    // cache line, latency and interrupt line writable; device-specific
    // registers 40h-FFh writable unless a model says otherwise.
    PciFunction(uint16_t vendor, uint16_t device, uint8_t revision, uint32_t class_code);
    virtual ~PciFunction() = default;

    uint16_t Vendor() const { return uint16_t(Get(0x00, 2)); }
    uint16_t Device() const { return uint16_t(Get(0x02, 2)); }

    // Configuration cycles: width 1, 2 or 4 at reg (which stays within its
    // doubleword). Writes keep only the writable bits.
    uint32_t ConfigRead(uint8_t reg, unsigned width) const;
    void ConfigWrite(uint8_t reg, uint32_t value, unsigned width);

    // What the configuration space holds, without a cycle.
    uint32_t Get(uint8_t reg, unsigned width = 4) const {
        if constexpr (std::endian::native == std::endian::little) {
            // A whole doubleword inside the space, as the write gates and the
            // BIOS decode read it on every flash cycle: one load.
            if (width == 4 && reg <= 252) {
                uint32_t dword;
                std::memcpy(&dword, &space_[reg], 4);
                return dword;
            }
        }
        uint32_t value = 0;
        for (unsigned i = 0; i < width; ++i) value |= uint32_t(space_[uint8_t(reg + i)]) << (8 * i);
        return value;
    }
    // Sets bits regardless of the mask: the state firmware left behind, or a
    // hard-wired value.
    void Set(uint8_t reg, uint32_t value, unsigned width = 4);
    // The writable bits of the bytes first..last.
    void SetWritable(uint8_t first, uint8_t last, uint8_t mask);

    // Called after every configuration write that reached this function.
    void OnWrite(std::function<void()> listener) { listener_ = std::move(listener); }

protected:
    // A model's reaction to a write; reg is the first byte written.
    virtual void AfterWrite(uint8_t reg, unsigned width) {
        (void)reg;
        (void)width;
    }

private:
    friend class PciBus;
    void NoteChange();

    std::array<uint8_t, 256> space_{};
    std::array<uint8_t, 256> writable_{};
    std::function<void()> listener_;
    PciBus* bus_ = nullptr;  // the bus it was added to
};

class PciBus final : public dos_runtime::PortDevice {
public:
    static constexpr uint16_t kAddressPort = 0xCF8;
    static constexpr uint16_t kMechanismPort = 0xCFB;
    static constexpr uint16_t kDataPort = 0xCFC;

    PciFunction& Add(PciAddress at, std::unique_ptr<PciFunction> function);
    // Bus 0, where the write gates and the BIOS decode live, is a table
    // look-up: the flash chip's gates are asked on every write cycle.
    PciFunction* Find(PciAddress at) const { return at.bus == 0 ? bus_zero_[Key(at)] : FindBeyondBusZero(at); }
    // device x 8 + function on bus 0.
    PciFunction* FindOnBusZero(uint8_t device_function) const { return bus_zero_[device_function]; }
    PciFunction* Find(uint8_t bus, uint8_t device, uint8_t function) const {
        return Find(PciAddress{bus, device, function});
    }
    // Sets the multi-function bit of every device with more than one
    // function; run once all functions are added.
    void MarkMultiFunctionDevices();

    // Configuration space without port cycles (for device models and tests).
    uint32_t Read32(PciAddress at, uint8_t reg) const;

    // Changes whenever a function is added or any register of a function
    // on this bus is written, by a cycle or by a model: what is decided from
    // the registers alone holds while it stays the same.
    uint64_t Changes() const { return changes_; }
    // The holder's direct reads end at the next change: they rest on a
    // decode read from the registers.
    void TellOfChange(dos_runtime::OfferHolder& holder) { change_holders_.Add(holder); }

    uint32_t AddressLatch() const { return address_; }
    uint8_t MechanismRegister() const { return mechanism_; }

    uint32_t In(uint16_t port, unsigned width) override;
    void Out(uint16_t port, uint32_t value, unsigned width) override;

private:
    friend class PciFunction;

    static uint32_t Key(PciAddress at) {
        return uint32_t(at.bus) << 8 | uint32_t(at.device & 0x1F) << 3 | (at.function & 7);
    }
    PciFunction* Selected(uint16_t port, uint8_t& reg) const;
    PciFunction* FindBeyondBusZero(PciAddress at) const;

    std::map<uint32_t, std::unique_ptr<PciFunction>> functions_;
    std::array<PciFunction*, 256> bus_zero_{};  // by device x 8 + function
    uint32_t address_ = 0;
    uint8_t mechanism_ = 0;
    void Changed() {
        ++changes_;
        if (!change_holders_.Empty()) change_holders_.EndAll();
    }

    uint64_t changes_ = 0;
    dos_runtime::OfferHolders change_holders_;
};

}  // namespace romsmith::machine
