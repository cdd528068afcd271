/*
 * Answers port cycles for indexed chipset registers, board latches and movable register blocks.
 * The router rebuilds windows_ from its sources on each Refresh, derives the wanted ports from
 * windows and latches together, and claims or releases bus ports until claimed_ matches. Port
 * accesses then search windows_ before the latches, so a base register that changes has no effect
 * on routing until Refresh runs again.
 */
#include "machine/chipset_ports.h"

#include <set>

namespace romsmith::machine {

uint32_t RegisterFile::Read(uint32_t offset, unsigned width) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= uint32_t(Byte(offset + i)) << (8 * i);
    return value;
}

void RegisterFile::Write(uint32_t offset, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) SetByte(offset + i, uint8_t(value >> (8 * i)));
}

uint32_t IndexDataPair::In(uint16_t port, unsigned width) {
    uint32_t value = 0xFF;
    if (port == index_port_) {
        value = index_;
    } else if (port == data_port_) {
        // While locked, only the key register reads back; another index gives FFh.
        value = (Unlocked() || (lock_ && index_ == lock_->key_register)) ? registers_[index_] : 0xFF;
    }
    // A register supplies just the low byte: a 2-byte read of one holding 12h returns FFFFFF12h.
    return width == 1 ? value : value | (0xFFFFFFFFu << 8);
}

void IndexDataPair::Out(uint16_t port, uint32_t value, unsigned) {
    if (port == index_port_) {
        index_ = uint8_t(value);
        return;
    }
    if (port != data_port_) return;
    // A locked chipset takes writes to its key register only.
    if (!Unlocked() && index_ != lock_->key_register) return;
    registers_[index_] = uint8_t(value);
    if (listener_) listener_();
}

PortRouter::~PortRouter() {
    while (!claimed_.empty()) Release(claimed_.begin()->first);
}

void PortRouter::AddLatch(uint16_t port, PortLatch& latch) {
    latches_[port] = &latch;
    Refresh();
}

const IoWindow* PortRouter::WindowAt(uint16_t port) const {
    for (const IoWindow& w : windows_)
        if (port >= w.base && uint32_t(port) < uint32_t(w.base) + w.size) return &w;
    return nullptr;
}

void PortRouter::Claim(uint16_t port) {
    if (claimed_.count(port)) return;
    // The old device must be looked up before Map puts this router in its place. The early return
    // above keeps a second claim from recording the router as its own predecessor.
    claimed_[port] = bus_.DeviceAt(port);
    bus_.Map(port, port, *this);
}

void PortRouter::Release(uint16_t port) {
    auto it = claimed_.find(port);
    if (it == claimed_.end()) return;
    dos_runtime::PortDevice* previous = it->second;
    claimed_.erase(it);
    // Another device may have been mapped here since the claim; its mapping stays.
    if (bus_.DeviceAt(port) != this) return;
    if (previous) {
        bus_.Map(port, port, *previous);
    } else {
        bus_.Unmap(port, port);
    }
}

void PortRouter::Refresh() {
    windows_.clear();
    for (const WindowSource& source : sources_) {
        for (const IoWindow& w : source()) windows_.push_back(w);
    }
    std::set<uint16_t> wanted;
    for (const auto& [port, latch] : latches_) wanted.insert(port);
    for (const IoWindow& w : windows_) {
        // The 32-bit counter ends at FFFFh: a block of 20h ports at FFF0h yields 16 ports instead
        // of wrapping round to port 0.
        for (uint32_t p = w.base; p < uint32_t(w.base) + w.size && p <= 0xFFFF; ++p) wanted.insert(uint16_t(p));
    }
    // Release erases from claimed_, so the ports are gathered first to keep this loop's iterator
    // valid.
    std::vector<uint16_t> gone;
    for (const auto& [port, previous] : claimed_)
        if (!wanted.count(port)) gone.push_back(port);
    for (uint16_t port : gone) Release(port);
    for (uint16_t port : wanted) Claim(port);
}

std::optional<uint8_t> PortRouter::Peek(uint16_t port) const {
    if (const IoWindow* w = WindowAt(port)) return w->registers->Byte(port - w->base);
    if (auto it = latches_.find(port); it != latches_.end()) return it->second->Value();
    return std::nullopt;
}

uint32_t PortRouter::In(uint16_t port, unsigned width) {
    if (const IoWindow* w = WindowAt(port)) return w->registers->Read(port - w->base, width);
    if (auto it = latches_.find(port); it != latches_.end()) return it->second->In(port, width);
    return 0xFFFFFFFF;
}

void PortRouter::Out(uint16_t port, uint32_t value, unsigned width) {
    if (const IoWindow* w = WindowAt(port)) return w->registers->Write(port - w->base, value, width);
    if (auto it = latches_.find(port); it != latches_.end()) it->second->Out(port, value, width);
}

}  // namespace romsmith::machine
