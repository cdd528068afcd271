#pragma once
// An LPC Super I/O chip's configuration interface at its index port (2Eh or
// 4Eh) and the data port after it.
//
// Models: the two makers' ways into configuration mode (ITE: the key bytes
// 87h 01h 55h, then 55h at port 2Eh or AAh at port 4Eh, any wrong byte
// starting over; Winbond: 87h twice in a row), the ways out (ITE: bit 1 of
// register 02h; Winbond: AAh written to the index port while configuring),
// the ID registers 20h/21h, the global registers (07h selects the logical
// device), registers 30h-FFh of each logical device, and the I/O block of a
// logical device, decoded at the base in 60h/61h while bit 0 of 30h is set.
// Outside configuration mode the index port takes key bytes only and the
// data port reads FFh.
// Not modelled: the logical devices' functions (floppy, serial, parallel,
// hardware monitor); their I/O blocks are plain registers.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "machine/chipset_ports.h"

namespace romsmith::machine {

enum class SuperIoMaker { Ite, Winbond };

class SuperIoChip final : public dos_runtime::PortDevice {
public:
    static constexpr uint16_t kLogicalDeviceBlockSize = 8;

    // ITE for IDs 87xxh, Winbond for the others.
    SuperIoChip(uint16_t index_port, uint16_t id);

    SuperIoMaker Maker() const { return maker_; }
    uint16_t IndexPort() const { return index_port_; }
    bool Configuring() const { return configuring_; }

    uint8_t GlobalRegister(uint8_t reg) const { return global_[reg]; }
    void SetGlobalRegister(uint8_t reg, uint8_t value);
    uint8_t DeviceRegister(uint8_t device, uint8_t reg) const;

    // The I/O blocks of the active logical devices.
    std::vector<IoWindow> Windows();
    // Called after each configuration register write.
    void OnWrite(std::function<void()> listener) { listener_ = std::move(listener); }

    uint32_t In(uint16_t port, unsigned width) override;
    void Out(uint16_t port, uint32_t value, unsigned width) override;

private:
    struct LogicalDevice {
        std::array<uint8_t, 256> registers{};
        RegisterFile block{kLogicalDeviceBlockSize};
    };

    void Key(uint8_t value);
    uint8_t ReadRegister(uint8_t reg);
    void WriteRegister(uint8_t reg, uint8_t value);
    LogicalDevice& Current();

    SuperIoMaker maker_;
    uint16_t index_port_;
    std::array<uint8_t, 256> global_{};
    std::map<uint8_t, LogicalDevice> devices_;
    bool configuring_ = false;
    size_t key_matched_ = 0;
    uint8_t index_ = 0;
    std::function<void()> listener_;
};

}  // namespace romsmith::machine
