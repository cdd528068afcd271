#include "machine/bios_image.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace romsmith::machine {
namespace {

// SplitMix64: a fixed, portable sequence, so the image is the same bytes on
// every host and with every standard library.
class PseudoRandom {
public:
    explicit PseudoRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Fill(std::span<uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t v = Next();
            for (size_t k = i; k < std::min(bytes.size(), i + 8); ++k, v >>= 8) bytes[k] = uint8_t(v);
        }
    }

private:
    uint64_t state_;
};

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void PutLong(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutWord(bytes, at, uint16_t(value));
    PutWord(bytes, at + 2, uint16_t(value >> 16));
}

void PutText(std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(at));
}

// The byte that makes the sum of bytes[from, from + count) zero.
uint8_t Checksum(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    uint8_t sum = 0;
    for (size_t i = from; i < from + count; ++i) sum = uint8_t(sum + bytes[i]);
    return uint8_t(-sum);
}

// One structure: the formatted part, then its string set.
class DmiStructure {
public:
    DmiStructure(uint8_t type, uint8_t length, uint16_t handle) : bytes_(length, 0) {
        bytes_[0] = type;
        bytes_[1] = length;
        PutWord(bytes_, 2, handle);
    }
    std::vector<uint8_t>& Formatted() { return bytes_; }

    // Sets the string field at offset; an empty text stays string number 0,
    // since an empty string would end the set.
    void SetString(size_t offset, std::string_view text) {
        text = text.substr(0, std::min(text.find('\0'), kMaxDmiStringLength));
        if (text.empty()) return;
        strings_.emplace_back(text);
        bytes_[offset] = uint8_t(strings_.size());
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = bytes_;
        for (const std::string& s : strings_) {
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
        out.push_back(0);
        if (strings_.empty()) out.push_back(0);
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::string> strings_;
};

std::vector<DmiStructure> DmiStructures(const BiosProfile& bios, uint32_t rom_size) {
    std::vector<DmiStructure> list;

    DmiStructure& b = list.emplace_back(0, 0x13, 0x0000);
    b.SetString(0x04, bios.bios_vendor);
    b.SetString(0x05, bios.bios_version);
    PutWord(b.Formatted(), 0x06, 0xE000);  // the BIOS starts at segment E000h
    b.SetString(0x08, bios.bios_date);
    b.Formatted()[0x09] = uint8_t(std::clamp<uint32_t>(rom_size / 0x10000, 1, 256) - 1);
    // ISA, PCI, plug and play, APM, flash upgradeable, shadowing, CD boot,
    // selectable boot, socketed ROM, EDD.
    const uint32_t characteristics = 1u << 4 | 1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 15 |
                                     1u << 16 | 1u << 17 | 1u << 19;
    PutLong(b.Formatted(), 0x0A, characteristics);
    b.Formatted()[0x12] = 0x07;  // ACPI, USB legacy, AGP

    DmiStructure& s = list.emplace_back(1, 0x19, 0x0001);
    s.SetString(0x04, bios.system_maker);
    s.SetString(0x05, bios.system_product);
    s.SetString(0x06, bios.system_version);
    s.SetString(0x07, bios.system_serial);
    s.Formatted()[0x18] = 0x06;  // woken by the power switch

    DmiStructure& board = list.emplace_back(2, 0x08, 0x0002);
    board.SetString(0x04, bios.board_maker);
    board.SetString(0x05, bios.board_product);
    board.SetString(0x06, bios.board_version);

    DmiStructure& chassis = list.emplace_back(3, 0x09, 0x0003);
    chassis.SetString(0x04, bios.system_maker);
    chassis.Formatted()[0x05] = 0x03;  // desktop

    list.emplace_back(127, 0x04, 0x0004);
    return list;
}

// "MM/DD/YYYY" or "MM/DD/YY" as the eight characters at F000:FFF5.
std::string ShortDate(std::string_view date) {
    if (date.size() == 10 && date[2] == '/' && date[5] == '/') {
        return std::string(date.substr(0, 6)) + std::string(date.substr(8, 2));
    }
    if (date.size() == 8 && date[2] == '/' && date[5] == '/') return std::string(date);
    return "01/01/01";
}

void FillCodeLike(std::vector<uint8_t>& bytes, size_t from, size_t count, uint64_t seed) {
    PseudoRandom random(seed);
    std::span<uint8_t> area(bytes.data() + from, count);
    random.Fill(area);
    for (uint8_t& b : area) {
        if (b == '_' || b == '$') b ^= 0x80;
    }
}

struct PackedModule {
    std::string_view name;
    uint32_t original_size;
    uint32_t packed_size;
};

// What an Award BIOS of the time carries, with packed sizes as LH5 gives them.
constexpr std::array<PackedModule, 7> kModules = {{
    {"original.tmp", 131072, 61113},
    {"awardext.rom", 65536, 29187},
    {"CPUCODE.BIN", 24576, 17011},
    {"ACPITBL.BIN", 12288, 4371},
    {"AwardBmp.bmp", 15104, 3155},
    {"awardeyt.rom", 8192, 2918},
    {"EN_CODE.BIN", 9216, 4010},
}};

// Writes an LHA level-1 header and a packed-looking body at `at`; returns the
// offset after it, or `at` itself when the module does not fit below `end`.
size_t PutModule(std::vector<uint8_t>& image, size_t at, size_t end, const PackedModule& module, uint64_t seed) {
    const size_t header_size = 27 + module.name.size();
    if (at + header_size + module.packed_size > end) return at;
    PseudoRandom random(seed);
    std::vector<uint8_t> header(header_size, 0);
    header[0] = uint8_t(header_size - 2);
    PutText(header, 2, "-lh5-");
    PutLong(header, 7, module.packed_size);
    PutLong(header, 11, module.original_size);
    PutLong(header, 15, 0x2A210000);  // 1 January 2001, midnight, in DOS form
    header[19] = 0x20;
    header[20] = 0x01;  // header level
    header[21] = uint8_t(module.name.size());
    PutText(header, 22, module.name);
    PutWord(header, 22 + module.name.size(), uint16_t(random.Next()));  // CRC of the unpacked data
    header[24 + module.name.size()] = 0x20;                             // packed under MS-DOS
    header[1] = uint8_t(-Checksum(header, 2, header_size - 2));
    std::copy(header.begin(), header.end(), image.begin() + std::ptrdiff_t(at));
    random.Fill(std::span<uint8_t>(image.data() + at + header_size, module.packed_size));
    return at + header_size + module.packed_size;
}

}  // namespace

std::vector<uint8_t> BuildDmiBlock(const BiosProfile& bios, uint16_t segment_offset, uint32_t rom_size) {
    const bool smbios = bios.dmi_revision >= 0x21;
    const size_t entry_size = smbios ? 0x20 : 0x10;
    const size_t dmi_entry = smbios ? 0x10 : 0x00;

    std::vector<uint8_t> table;
    size_t largest = 0;
    const std::vector<DmiStructure> structures = DmiStructures(bios, rom_size);
    for (const DmiStructure& s : structures) {
        const std::vector<uint8_t> bytes = s.Bytes();
        largest = std::max(largest, bytes.size());
        table.insert(table.end(), bytes.begin(), bytes.end());
    }

    std::vector<uint8_t> block(entry_size, 0);
    PutText(block, dmi_entry, "_DMI_");
    PutWord(block, dmi_entry + 0x06, uint16_t(table.size()));
    PutLong(block, dmi_entry + 0x08, 0xF0000u + segment_offset + uint32_t(entry_size));
    PutWord(block, dmi_entry + 0x0C, uint16_t(structures.size()));
    block[dmi_entry + 0x0E] = bios.dmi_revision;
    block[dmi_entry + 0x05] = Checksum(block, dmi_entry, 15);
    if (smbios) {
        PutText(block, 0x00, "_SM_");
        block[0x05] = 0x1F;
        block[0x06] = bios.dmi_revision >> 4;
        block[0x07] = bios.dmi_revision & 0x0F;
        PutWord(block, 0x08, uint16_t(largest));
        block[0x04] = Checksum(block, 0x00, 0x1F);
    }
    block.insert(block.end(), table.begin(), table.end());
    return block;
}

std::vector<uint8_t> BuildBiosSegment(const BiosProfile& bios, uint32_t rom_size) {
    std::vector<uint8_t> segment(kBiosSegmentSize, 0);
    FillCodeLike(segment, 0x0000, kDmiBlockOffset, 0x440BF000);
    FillCodeLike(segment, kDmiBlockOffset + kDmiBlockRoom, kBiosSegmentSize - kDmiBlockOffset - kDmiBlockRoom,
                 0x440BF001);

    if (bios.dmi) {
        const std::vector<uint8_t> block = BuildDmiBlock(bios, kDmiBlockOffset, rom_size);
        std::copy_n(block.begin(), std::min<size_t>(block.size(), kDmiBlockRoom), segment.begin() + kDmiBlockOffset);
    }

    // The boot block: copyright, then the POST entry that the reset vector
    // jumps to.
    if (!bios.bios_vendor.empty()) {
        const std::string copyright = "Copyright (C) " + bios.bios_vendor;
        std::fill_n(segment.begin() + 0xE000, 0x5B, 0);
        PutText(segment, 0xE000, std::string_view(copyright).substr(0, 0x5A));
    }
    constexpr std::array<uint8_t, 16> kPostEntry = {0xFA,        // cli
                                                    0xFC,        // cld
                                                    0xB0, 0x8F,  // mov al, 8Fh (NMI off, shutdown status register)
                                                    0xE6, 0x70,  // out 70h, al
                                                    0xE4, 0x71,  // in al, 71h
                                                    0x33, 0xC0,  // xor ax, ax
                                                    0x8E, 0xD0,  // mov ss, ax
                                                    0xBC, 0x00, 0x04,  // mov sp, 0400h
                                                    0x90};             // nop
    std::copy(kPostEntry.begin(), kPostEntry.end(), segment.begin() + 0xE05B);

    std::fill_n(segment.begin() + kBiosIdTextOffset, 80, 0);
    PutText(segment, kBiosIdTextOffset, std::string_view(bios.id_text).substr(0, 80));
    std::fill_n(segment.begin() + kAwardIdOffset, 8, 0);
    PutText(segment, kAwardIdOffset, std::string_view(bios.award_id).substr(0, 8));

    constexpr std::array<uint8_t, 5> kJumpToPost = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};  // jmp F000:E05B
    std::copy(kJumpToPost.begin(), kJumpToPost.end(), segment.begin() + kResetVectorOffset);
    PutText(segment, kBiosDateOffset, ShortDate(bios.bios_date));
    segment[0xFFFD] = 0x00;
    segment[0xFFFE] = 0xFC;  // model byte: AT class
    segment[0xFFFF] = 0x00;
    return segment;
}

std::vector<uint8_t> BuildBiosImage(const BiosProfile& bios, uint32_t rom_size) {
    const std::vector<uint8_t> segment = BuildBiosSegment(bios, rom_size);
    if (rom_size <= kBiosSegmentSize) {
        return std::vector<uint8_t>(segment.end() - ptrdiff_t(rom_size), segment.end());
    }
    std::vector<uint8_t> image(rom_size, 0xFF);
    const size_t module_end = rom_size - kBiosSegmentSize;
    size_t at = 0;
    for (size_t i = 0; i < kModules.size(); ++i) {
        at = PutModule(image, at, module_end, kModules[i], 0x1A2B0000 + i);
    }
    std::copy(segment.begin(), segment.end(), image.begin() + std::ptrdiff_t(module_end));
    return image;
}

void PlaceAwardId(std::span<uint8_t> rom, std::string_view award_id) {
    constexpr size_t kFromTop = kBiosSegmentSize - kAwardIdOffset;
    constexpr size_t kLength = 8;
    if (award_id.empty() || rom.size() < kFromTop) return;
    const std::span<uint8_t> place = rom.subspan(rom.size() - kFromTop, kLength);
    std::fill(place.begin(), place.end(), uint8_t(0));
    const std::string_view id = award_id.substr(0, kLength);
    for (size_t i = 0; i < id.size(); ++i) place[i] = uint8_t(id[i]);
}

}  // namespace romsmith::machine
