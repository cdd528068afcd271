#pragma once
// A machine profile: the description of one emulated PC, as read from its
// TOML file. Every key of the profile format has a field here; paths are
// already resolved against the profile's folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos_runtime/runtime_profile.h"

namespace romsmith::machine {

struct CmosProfile {
    uint16_t size = 128;  // 64, 128 or 256
    std::filesystem::path contents;
    std::vector<uint8_t> read_only;

    bool operator==(const CmosProfile&) const = default;
};

struct StuckBits {
    uint32_t offset = 0;
    uint8_t mask = 0;  // bits that always read 0

    bool operator==(const StuckBits&) const = default;
};

struct FlashFaults {
    std::vector<uint32_t> program_fails_at;
    std::vector<uint32_t> erase_fails_at;
    std::vector<StuckBits> stuck_zero_bits;
    bool write_protect = false;
    bool id_erased = false;
    bool boot_block_locked = false;
    bool lock_down = false;  // firmware-hub lock registers start locked down
    uint32_t power_fail_after_writes = 0;

    bool operator==(const FlashFaults&) const = default;
};

// What a flash contents file that does not exist yet starts as.
enum class FlashStart { Erased, BiosImage };

struct FlashProfile {
    uint16_t id = 0xBFB6;  // maker code in the high byte, device code low
    std::filesystem::path contents;
    FlashStart initial = FlashStart::Erased;
    FlashFaults faults;

    bool operator==(const FlashProfile&) const = default;
};

struct PciAddress {
    uint8_t bus = 0, device = 0, function = 0;

    bool operator==(const PciAddress&) const = default;
};

struct BarProfile {
    bool io = false;  // "io:" or "mem:"
    uint32_t base = 0;

    bool operator==(const BarProfile&) const = default;
};

// A configuration register byte as the firmware leaves it.
struct PciRegisterPreset {
    uint8_t offset = 0, value = 0;

    bool operator==(const PciRegisterPreset&) const = default;
};

struct PciFunctionProfile {
    PciAddress at;
    uint16_t vendor = 0, device = 0;
    uint8_t revision = 0;
    uint32_t class_code = 0;  // class, subclass, programming interface
    // Expansion ROM (rom_kb 0: none).
    uint32_t rom_kb = 0;
    std::optional<uint16_t> rom_chip;
    std::filesystem::path rom_contents;
    std::vector<BarProfile> bars;
    // Written after the power-on defaults, in order, as configuration cycles.
    std::vector<PciRegisterPreset> registers;

    bool operator==(const PciFunctionProfile&) const = default;
};

enum class GateKind { Pci, Port, Index, SuperIo };

struct GateProfile {
    GateKind kind = GateKind::Pci;
    PciAddress at;                           // pci
    uint16_t reg = 0;                        // pci, index, superio
    uint16_t port = 0;                       // port
    uint16_t index_port = 0, data_port = 0;  // index
    uint32_t mask = 0, value = 0;

    bool operator==(const GateProfile&) const = default;
};

struct SuperIoProfile {
    uint16_t port = 0x2E;
    uint16_t id = 0;

    bool operator==(const SuperIoProfile&) const = default;
};

enum class BiosInterface { None, Award, Ami, Asus };

struct BiosProfile {
    BiosInterface interface = BiosInterface::None;
    std::string award_id;  // 8 bytes at FFFFFFE8h; empty: all 00h
    std::string id_text;   // the 80 bytes at F000:EC71
    bool dmi = true;
    uint8_t dmi_revision = 0x21;
    std::string bios_vendor = "Award Software International, Inc.";
    std::string bios_version = "6.00 PG";
    std::string bios_date = "01/01/2001";
    std::string system_maker, system_product, system_version, system_serial;
    std::string board_maker, board_product, board_version;

    bool operator==(const BiosProfile&) const = default;
};

struct CtFlashProfile {
    uint16_t port = 0x300;
    uint32_t window = 0xCC000;
    uint16_t id = 0xDAC1;
    std::filesystem::path contents;

    bool operator==(const CtFlashProfile&) const = default;
};

struct Profile {
    std::filesystem::path file;    // the profile itself
    std::filesystem::path folder;  // its folder; relative paths resolve here
    std::string name;
    dos_runtime::CpuProfile cpu;
    dos_runtime::DosProfile dos;
    CmosProfile cmos;
    FlashProfile flash;
    std::vector<PciFunctionProfile> pci;
    std::vector<GateProfile> gates;
    std::optional<SuperIoProfile> superio;
    BiosProfile bios;
    std::optional<CtFlashProfile> ctflash;

    bool operator==(const Profile&) const = default;
};

}  // namespace romsmith::machine
