#include "chipset/bios_interfaces.h"

#include <vector>

namespace romsmith {

namespace {
// A match starting at FFF5h ends at FFFEh, so the byte at FFFFh takes no part in one.
constexpr uint32_t kLastSignatureStart = 0xFFF5;
constexpr uint32_t kSignatureLength = 10;
// Both AMI buffers, in paragraphs.
constexpr uint16_t kAmiBufferParagraphs = uint16_t(2 * BiosInterfaces::kAmiStateBufferSize / 16);
}  // namespace

std::optional<uint16_t> FindBiosSignature(std::span<const uint8_t> segment, std::string_view signature) {
    if (signature.size() != kSignatureLength) return std::nullopt;
    for (uint32_t i = 0; i <= kLastSignatureStart && i + kSignatureLength <= segment.size(); ++i) {
        if (std::equal(signature.begin(), signature.end(), segment.begin() + ptrdiff_t(i))) return uint16_t(i);
    }
    return std::nullopt;
}

std::optional<uint16_t> BiosInterfaces::Search(std::string_view signature) {
    std::vector<uint8_t> segment(kBiosSegmentSize);
    hardware_.machine().ReadBlock(RealModeAddress(kBiosSegment, 0), segment);
    return FindBiosSignature(segment, signature);
}

uint16_t BiosInterfaces::SegmentWord(uint16_t offset) {
    // A table near the top of the segment wraps, as a 16-bit offset does.
    const uint8_t low = hardware_.ReadPhysByte(RealModeAddress(kBiosSegment, offset));
    // The word is little-endian: bytes 34h, 12h give 1234h.
    const uint8_t high = hardware_.ReadPhysByte(RealModeAddress(kBiosSegment, uint16_t(offset + 1)));
    return uint16_t(high << 8 | low);
}

// The routine starts with default register values and its returned registers are dropped, so
// callers cannot tell whether it succeeded.
void BiosInterfaces::FarCall(uint16_t segment, uint16_t offset) {
    (void)hardware_.machine().FarCall(segment, offset, CpuRegs{});
}

bool BiosInterfaces::FirmwareCallable(std::string_view maker) {
    const Result<void> callable = hardware_.machine().FirmwareCallable();
    if (callable.ok()) return true;
    log_.LogLine(std::string(maker) + " flash interface not looked for: " + callable.message());
    return false;
}

bool BiosInterfaces::AwardInterfacePresent() {
    // Cleared first, so that an offset from an earlier check does not survive when firmware calls
    // are unavailable.
    AwardTable.reset();
    if (!FirmwareCallable("Award")) return false;
    AwardTable = Search(kAwardSignature);
    return AwardTable.has_value();
}

void BiosInterfaces::AwardFlashEnable() {
    if (AwardTable) {
        const uint16_t table = *AwardTable;
        // Each entry is one word, an offset within F000h, and the calls run in the listed order.
        // With the table at 8000h, the first address is read from 8012h.
        for (uint16_t entry : {uint16_t(0x12), uint16_t(0x10), uint16_t(0x0C)}) {
            FarCall(kBiosSegment, SegmentWord(uint16_t(table + entry)));
        }
    }
    log_.LogLine("Award flash interface - flash enable");
}

void BiosInterfaces::AwardFlashDisable() {
    if (AwardTable) {
        const uint16_t table = *AwardTable;
        for (uint16_t entry : {uint16_t(0x0E), uint16_t(0x1A)}) {
            FarCall(kBiosSegment, SegmentWord(uint16_t(table + entry)));
        }
    }
    log_.LogLine("Award flash interface - flash disable");
}

bool BiosInterfaces::AsusInterfacePresent() {
    AsusTable.reset();
    if (!FirmwareCallable("Asus")) return false;
    AsusTable = Search(kAsusSignature);
    return AsusTable.has_value();
}

void BiosInterfaces::AsusFlashEnable() {
    if (AsusTable) {
        const uint16_t table = *AsusTable;
        // Unlike the Award entries these are full far pointers: the offset word comes first, the
        // segment word two bytes above it.
        FarCall(SegmentWord(uint16_t(table + 0x1A)), SegmentWord(uint16_t(table + 0x18)));
    }
    log_.LogLine("Asus flash interface - flash enable");
}

void BiosInterfaces::AsusFlashDisable() {
    if (AsusTable) {
        const uint16_t table = *AsusTable;
        FarCall(SegmentWord(uint16_t(table + 0x14)), SegmentWord(uint16_t(table + 0x12)));
    }
    log_.LogLine("Asus flash interface - flash disable");
}

bool BiosInterfaces::AmiCall(uint8_t function) {
    AmiRegisters.set_ax(uint16_t(0xE000 | function));
    // The returned registers replace the whole saved set and feed the next call; a clear carry
    // flag means success.
    AmiRegisters = hardware_.machine().Interrupt(0x16, AmiRegisters);
    return !AmiRegisters.carry;
}

bool BiosInterfaces::AmiCallWithBuffer(uint8_t function, uint32_t buffer_offset) {
    AmiRegisters.es = ami_buffer_segment_;
    // Only DI changes; the upper half of EDI is kept.
    AmiRegisters.edi = (AmiRegisters.edi & 0xFFFF0000u) | uint16_t(buffer_offset);
    return AmiCall(function);
}

bool BiosInterfaces::AmiInterfacePresent() {
    if (!FirmwareCallable("AMI")) return false;
    (void)AmiCall(0x00);
    // AmiCall put 00h in AL before the interrupt, so an FAh left by an earlier call cannot pass as
    // the answer.
    return AmiRegisters.al() == 0xFA && AmiRegisters.bx() >= 0x0200;
}

bool BiosInterfaces::AllocateAmiStateBuffers() {
    if (ami_buffer_segment_ != 0) return true;
    CpuRegs allocate;
    // DOS function 48h takes the size in paragraphs: 2 * 4096 / 16 = 512. The block is kept for
    // later calls, and a segment of 0 counts as failure because 0 marks "not allocated" here.
    allocate.set_ax(0x4800);
    allocate.set_bx(kAmiBufferParagraphs);
    const CpuRegs result = hardware_.machine().Interrupt(0x21, allocate);
    if (result.carry || result.ax() == 0) return false;
    ami_buffer_segment_ = result.ax();
    return true;
}

void BiosInterfaces::AmiFlashEnable() {
    if (!AmiInterfacePresent()) return;
    // Without its state buffers the BIOS would save the chipset state over
    // whatever ES:DI happened to point at.
    if (!AllocateAmiStateBuffers()) return;
    (void)AmiCallWithBuffer(0x02, 0);
    (void)AmiCallWithBuffer(0x0B, kAmiStateBufferSize);
    (void)AmiCall(0x05);
    (void)AmiCall(0x07);
}

// Passes the same buffer offsets as the enable, 0 and 4096, so functions 03h and 0Ch see the
// memory that 02h and 0Bh were given.
void BiosInterfaces::AmiFlashDisable() {
    if (!AmiInterfacePresent()) return;
    if (!AllocateAmiStateBuffers()) return;
    (void)AmiCallWithBuffer(0x03, 0);
    (void)AmiCallWithBuffer(0x0C, kAmiStateBufferSize);
    (void)AmiCall(0x04);
    (void)AmiCall(0x06);
}

}  // namespace romsmith
