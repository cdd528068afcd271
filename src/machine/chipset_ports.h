#pragma once
// The small I/O devices of a chipset and a board, and the router that puts
// the movable ones on the port bus.
//
// Models: internal registers behind an index/data port pair (optionally
// locked until a key value is written to a key register, as ALi's ports
// 22h/23h are), byte-wide board output latches, blocks of I/O registers
// that a device decodes at a programmable base (power-management and GPIO
// blocks, Super I/O logical devices), and the port router that maps those
// blocks where their base registers say, giving the ports back to the device
// that answered them before once a block moves away. Board latches answer
// subtractively: a decoding block at the same port takes precedence.
// Not modelled: access timing, 16-bit I/O decode aliasing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "machine/port_bus.h"

namespace romsmith::machine {

// Byte registers read and written in widths of 1, 2 or 4, little-endian.
class RegisterFile {
public:
    explicit RegisterFile(size_t size, uint8_t initial = 0) : bytes_(size, initial) {}

    uint32_t Read(uint32_t offset, unsigned width) const;
    void Write(uint32_t offset, uint32_t value, unsigned width);
    uint8_t Byte(uint32_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0xFF; }
    void SetByte(uint32_t offset, uint8_t value) {
        if (offset < bytes_.size()) bytes_[offset] = value;
    }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

// A chipset's internal registers behind an index port and a data port.
class IndexDataPair final : public dos_runtime::PortDevice {
public:
    struct Lock {
        uint8_t key_register = 0;
        uint8_t key_value = 0;
    };

    IndexDataPair(uint16_t index_port, uint16_t data_port, std::optional<Lock> lock = std::nullopt)
        : index_port_(index_port), data_port_(data_port), lock_(lock) {}

    uint16_t IndexPort() const { return index_port_; }
    uint16_t DataPort() const { return data_port_; }

    uint8_t Register(uint8_t index) const { return registers_[index]; }
    void SetRegister(uint8_t index, uint8_t value) { registers_[index] = value; }
    bool Unlocked() const { return !lock_ || registers_[lock_->key_register] == lock_->key_value; }
    uint8_t Index() const { return index_; }

    // Called after each data write.
    void OnWrite(std::function<void()> listener) { listener_ = std::move(listener); }

    uint32_t In(uint16_t port, unsigned width) override;
    void Out(uint16_t port, uint32_t value, unsigned width) override;

private:
    uint16_t index_port_, data_port_;
    std::optional<Lock> lock_;
    std::array<uint8_t, 256> registers_{};
    uint8_t index_ = 0;
    std::function<void()> listener_;
};

// A byte-wide output latch on a board.
class PortLatch final : public dos_runtime::PortDevice {
public:
    explicit PortLatch(uint8_t initial) : value_(initial) {}
    uint8_t Value() const { return value_; }
    void SetValue(uint8_t value) { value_ = value; }
    uint32_t In(uint16_t, unsigned width) override {
        uint32_t v = 0;
        for (unsigned i = 0; i < width; ++i) v |= uint32_t(value_) << (8 * i);
        return v;
    }
    void Out(uint16_t, uint32_t value, unsigned) override { value_ = uint8_t(value); }

private:
    uint8_t value_;
};

// A block of I/O registers decoded at a base while enabled.
struct IoWindow {
    uint16_t base = 0;
    uint16_t size = 0;
    RegisterFile* registers = nullptr;
};

class PortRouter final : public dos_runtime::PortDevice {
public:
    using WindowSource = std::function<std::vector<IoWindow>()>;

    explicit PortRouter(PortBus& bus) : bus_(bus) {}
    ~PortRouter() override;
    PortRouter(const PortRouter&) = delete;
    PortRouter& operator=(const PortRouter&) = delete;

    void AddLatch(uint16_t port, PortLatch& latch);
    void AddWindowSource(WindowSource source) { sources_.push_back(std::move(source)); }
    // Asks every source where its blocks are now and maps the ports.
    void Refresh();

    // The value a read of port would give, without a bus cycle; nullopt
    // when nothing of this router answers there.
    std::optional<uint8_t> Peek(uint16_t port) const;

    uint32_t In(uint16_t port, unsigned width) override;
    void Out(uint16_t port, uint32_t value, unsigned width) override;

private:
    const IoWindow* WindowAt(uint16_t port) const;
    void Claim(uint16_t port);
    void Release(uint16_t port);

    PortBus& bus_;
    std::map<uint16_t, PortLatch*> latches_;
    std::vector<WindowSource> sources_;
    std::vector<IoWindow> windows_;
    // Ports taken over from the bus, with the device that answered before.
    std::map<uint16_t, dos_runtime::PortDevice*> claimed_;
};

}  // namespace romsmith::machine
