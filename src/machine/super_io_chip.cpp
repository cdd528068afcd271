/*
 * Runs a Super I/O chip's configuration port pair as a small state machine. Out on the index port
 * feeds Key until configuring_ turns on, and from then on sets index_, which picks the register
 * the data port reads or writes. Registers below 30h are shared; the others belong to the logical
 * device that register 07h names, so 07h has to be set before them. Windows derives the active I/O
 * ranges from those device registers.
 */
#include "machine/super_io_chip.h"

namespace romsmith::machine {

namespace {
constexpr uint8_t kLogicalDeviceNumber = 0x07;
constexpr uint8_t kIteConfigControl = 0x02;
constexpr uint8_t kIteLeaveBit = 0x02;
constexpr uint8_t kWinbondLeave = 0xAA;
constexpr uint8_t kActivate = 0x30;
}  // namespace

SuperIoChip::SuperIoChip(uint16_t index_port, uint16_t id)
    : maker_((id >> 8) == 0x87 ? SuperIoMaker::Ite : SuperIoMaker::Winbond), index_port_(index_port) {
    global_[0x20] = uint8_t(id >> 8);
    global_[0x21] = uint8_t(id);
}

// Stores directly, past the read-only and command checks of WriteRegister. Changing 20h here does
// not change maker_, which is settled at construction.
void SuperIoChip::SetGlobalRegister(uint8_t reg, uint8_t value) {
    global_[reg] = value;
    if (listener_) listener_();
}

uint8_t SuperIoChip::DeviceRegister(uint8_t device, uint8_t reg) const {
    // Looked up without Current(), which would add the device; an absent one reads 0, just as a
    // fresh one would.
    auto it = devices_.find(device);
    return it == devices_.end() ? 0 : it->second.registers[reg];
}

// The first access, even a read, adds a zeroed device. Map nodes do not move, so block pointers
// given out by Windows outlast later additions.
SuperIoChip::LogicalDevice& SuperIoChip::Current() { return devices_[global_[kLogicalDeviceNumber]]; }

std::vector<IoWindow> SuperIoChip::Windows() {
    std::vector<IoWindow> windows;
    for (auto& [number, device] : devices_) {
        // High byte first: 02h in 60h and 90h in 61h give 0290h. Base 0 yields no window, even for
        // an active device.
        const uint16_t base = uint16_t(device.registers[0x60] << 8 | device.registers[0x61]);
        if ((device.registers[kActivate] & 0x01) && base != 0) {
            windows.push_back({base, kLogicalDeviceBlockSize, &device.block});
        }
    }
    return windows;
}

void SuperIoChip::Key(uint8_t value) {
    if (maker_ == SuperIoMaker::Winbond) {
        key_matched_ = value == 0x87 ? key_matched_ + 1 : 0;
        if (key_matched_ >= 2) {
            configuring_ = true;
            key_matched_ = 0;
        }
        return;
    }
    const uint8_t last = index_port_ == 0x4E ? 0xAA : 0x55;
    const std::array<uint8_t, 4> key = {0x87, 0x01, 0x55, last};
    if (value == key[key_matched_]) {
        ++key_matched_;
    } else {
        // A wrong byte may itself begin the key: at port 2Eh, 87h 87h 01h 55h 55h still enters
        // configuration mode.
        key_matched_ = value == key[0] ? 1 : 0;
    }
    if (key_matched_ == key.size()) {
        configuring_ = true;
        key_matched_ = 0;
    }
}

uint8_t SuperIoChip::ReadRegister(uint8_t reg) {
    if (reg < kActivate) return global_[reg];
    return Current().registers[reg];
}

void SuperIoChip::WriteRegister(uint8_t reg, uint8_t value) {
    // For ITE, register 02h is a command: nothing is stored and the listener is not called.
    if (maker_ == SuperIoMaker::Ite && reg == kIteConfigControl) {
        // Self-clearing command bits; bit 1 returns to waiting for the key.
        if (value & kIteLeaveBit) configuring_ = false;
        return;
    }
    if (reg == 0x20 || reg == 0x21) return;  // the ID is read-only
    if (reg < kActivate) {
        global_[reg] = value;
    } else {
        Current().registers[reg] = value;
    }
    if (listener_) listener_();
}

uint32_t SuperIoChip::In(uint16_t port, unsigned width) {
    uint32_t value = 0xFF;
    if (configuring_) {
        if (port == index_port_) value = index_;
        if (port == index_port_ + 1) value = ReadRegister(index_);
    }
    // The chip fills only the low byte; wider reads get ones above it, so 55h becomes FFFFFF55h.
    return width == 1 ? value : value | (0xFFFFFFFFu << 8);
}

void SuperIoChip::Out(uint16_t port, uint32_t value, unsigned) {
    const uint8_t byte = uint8_t(value);
    if (port == index_port_) {
        if (!configuring_) return Key(byte);
        // For ITE, AAh is an ordinary index and goes on to index_.
        if (maker_ == SuperIoMaker::Winbond && byte == kWinbondLeave) {
            configuring_ = false;
            return;
        }
        index_ = byte;
        return;
    }
    if (port == index_port_ + 1 && configuring_) WriteRegister(index_, byte);
}

}  // namespace romsmith::machine
