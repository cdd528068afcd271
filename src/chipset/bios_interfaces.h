#pragma once
// The flash routines some BIOS makers leave in their BIOS for their own
// flash tools: Award and ASUS tables found by signature in segment F000h
// (far-called routines), and AMI's interrupt 16h functions E0xxh.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/hardware_access.h"
#include "platform/log.h"
#include "platform/machine.h"

namespace romsmith {

inline constexpr uint16_t kBiosSegment = 0xF000;
inline constexpr uint32_t kBiosSegmentSize = 0x10000;

// Offset within the BIOS segment of the first 10-byte match of signature at
// offsets 0000h to FFF5h.
std::optional<uint16_t> FindBiosSignature(std::span<const uint8_t> segment, std::string_view signature);

class BiosInterfaces {
public:
    static constexpr std::string_view kAwardSignature = "$@AWDFLASH";
    static constexpr std::string_view kAsusSignature = "ASUS_FLASH";
    static constexpr uint32_t kAmiStateBufferSize = 4096;

    BiosInterfaces(HardwareAccess& hardware, Log& log) : hardware_(hardware), log_(log) {}

    bool AwardInterfacePresent();
    void AwardFlashEnable();
    void AwardFlashDisable();

    bool AsusInterfacePresent();
    void AsusFlashEnable();
    void AsusFlashDisable();

    bool AmiInterfacePresent();
    void AmiFlashEnable();
    void AmiFlashDisable();

    bool PhoenixInterfacePresent() const { return false; }

    // Where the two AMI state buffers lie (real-mode segment, offset 0);
    // without it they are taken from DOS at the first AMI enable.
    void SetAmiStateBufferSegment(uint16_t segment) { ami_buffer_segment_ = segment; }

    // Offsets of the tables within segment F000h, set by the presence checks.
    std::optional<uint16_t> AwardTable;
    std::optional<uint16_t> AsusTable;
    // Kept across AMI calls: what one call does not set keeps its value.
    CpuRegs AmiRegisters;

private:
    std::optional<uint16_t> Search(std::string_view signature);
    uint16_t SegmentWord(uint16_t offset);
    void FarCall(uint16_t segment, uint16_t offset);
    // False, with a log line saying why, on a machine that cannot run BIOS
    // code (Linux on real hardware): its interfaces count as absent there.
    bool FirmwareCallable(std::string_view maker);
    bool AmiCall(uint8_t function);
    bool AmiCallWithBuffer(uint8_t function, uint32_t buffer_offset);
    bool AllocateAmiStateBuffers();

    HardwareAccess& hardware_;
    Log& log_;
    // Real-mode segment of the two AMI state buffers (the second directly
    // after the first); 0 until they are taken from DOS.
    uint16_t ami_buffer_segment_ = 0;
};

}  // namespace romsmith
