#pragma once
// What a software bus talks to (the emulated PC's, and the native backend's
// memory map). A device is mapped into the physical
// address space (MemoryDevice) or onto I/O ports (PortDevice); offsets and
// ports are relative to where the device was mapped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace romsmith::dos_runtime {

// Whoever takes a device's offer (MemoryDevice::OfferDirectReads, its bytes
// read straight from host memory; OfferTarget, its cycles handed to the
// device behind it) is told here when every offer it took ends.
class OfferHolder {
public:
    virtual void OffersEnded() = 0;

protected:
    ~OfferHolder() = default;
};

// The holders of a device's offers: each told once, when the offers end.
// A holder must outlive the device that keeps it here.
class OfferHolders {
public:
    void Add(OfferHolder& holder) {
        if (std::find(holders_.begin(), holders_.end(), &holder) == holders_.end()) holders_.push_back(&holder);
    }
    bool Empty() const { return holders_.empty(); }
    // Tells every holder that its offers ended, and forgets them.
    void EndAll() {
        while (!holders_.empty()) {
            OfferHolder* holder = holders_.back();
            holders_.pop_back();
            holder->OffersEnded();
        }
    }

private:
    std::vector<OfferHolder*> holders_;
};

enum class CycleKind : uint8_t { Read, Write };

class MemoryDevice {
public:
    virtual ~MemoryDevice() = default;
    virtual uint8_t Read(uint32_t offset) = 0;
    virtual void Write(uint32_t offset, uint8_t value) = 0;
    // Block transfers; the default issues single accesses in ascending order.
    // A device in a plain read state may answer a block read with memcpy.
    virtual void ReadBlock(uint32_t offset, std::span<uint8_t> into) {
        for (size_t i = 0; i < into.size(); ++i) into[i] = Read(offset + uint32_t(i));
    }
    virtual void WriteBlock(uint32_t offset, std::span<const uint8_t> from) {
        for (size_t i = 0; i < from.size(); ++i) Write(offset + uint32_t(i), from[i]);
    }
    // True when the bytes from offset on equal `with`. The device sees what a
    // ReadBlock of the range would make it see: every byte read once, in
    // ascending order, whatever the outcome. The default reads in pieces
    // that stay in the processor's cache; a device whose reads change
    // nothing may compare its memory directly and stop at the first
    // difference.
    virtual bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) {
        constexpr size_t kStep = 0x10000;
        std::vector<uint8_t> piece(std::min(with.size(), kStep));
        bool equal = true;
        for (size_t at = 0; at < with.size(); at += kStep) {
            const size_t n = std::min(kStep, with.size() - at);
            ReadBlock(offset + uint32_t(at), {piece.data(), n});
            equal = equal && std::memcmp(piece.data(), with.data() + at, n) == 0;
        }
        return equal;
    }
    // Host memory holding what single-byte reads of offset .. offset +
    // length - 1 return right now, reads that change nothing in the device;
    // nullptr when there is no such memory. The offer holds until the device
    // calls holder.OffersEnded(), which it does before anything could
    // make it untrue (a write cycle, a change of state, of the decode or of
    // the power). The default offers nothing.
    virtual const uint8_t* OfferDirectReads(uint32_t offset, uint32_t length, OfferHolder& holder) {
        (void)offset, (void)length, (void)holder;
        return nullptr;
    }
    // The device behind this one that single-byte reads (writes) of offset
    // .. offset + length - 1 reach, at the same offsets, while this device
    // would do nothing but pass them on; nullptr when there is none. Held
    // like an offer of reads, until holder.OffersEnded(). The default
    // offers nothing.
    virtual MemoryDevice* OfferTarget(CycleKind kind, uint32_t offset, uint32_t length, OfferHolder& holder) {
        (void)kind, (void)offset, (void)length, (void)holder;
        return nullptr;
    }
};

class PortDevice {
public:
    virtual ~PortDevice() = default;
    // port is the absolute port number; width is 1, 2 or 4 bytes.
    virtual uint32_t In(uint16_t port, unsigned width) = 0;
    virtual void Out(uint16_t port, uint32_t value, unsigned width) = 0;
};

}  // namespace romsmith::dos_runtime
