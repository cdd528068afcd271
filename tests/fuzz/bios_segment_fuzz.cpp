// Fuzzes everything the program reads out of the BIOS segment F000h: the
// DMI entry point search and structure walk, the vendor signature search and
// the Award ID scan of the BIOS text. The input becomes the 64 KB segment;
// its first bytes also plant a DMI entry point with a good checksum, so the
// walk runs over the fuzzed table instead of stopping at the search.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chipset/bios_interfaces.h"
#include "chipset/board_methods.h"
#include "chipset/dmi.h"

namespace {

constexpr size_t kSegment = 0x10000;
constexpr size_t kPlant = 16;

void PlantEntryPoint(std::vector<uint8_t>& segment, const uint8_t* data, size_t size) {
    if (size < kPlant) return;
    const size_t at = (size_t(data[0] | data[1] << 8) % 0xFFF) * 16;
    std::memcpy(segment.data() + at, data + 2, 14);
    std::memcpy(segment.data() + at, "_DMI_", 5);
    uint8_t sum = 0;
    segment[at + 5] = 0;
    for (size_t i = 0; i < 15; ++i) sum = uint8_t(sum + segment[at + i]);
    segment[at + 5] = uint8_t(-sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> segment(kSegment, 0);
    std::memcpy(segment.data(), data, size < kSegment ? size : kSegment);
    PlantEntryPoint(segment, data, size);

    const romsmith::DmiParse parse = romsmith::ParseDmi(segment);
    if (parse.found && parse.info.DmiBoardText().size() > romsmith::kMaxTextLength) __builtin_trap();

    (void)romsmith::FindBiosSignature(segment, "$@AWDFLASH");
    (void)romsmith::FindBiosSignature(segment, "ASUS_FLASH");

    const romsmith::BiosIdBytes id = romsmith::AwardIdFromText(
        std::span<const uint8_t>(segment.data() + 0xEC71, romsmith::AwardBiosId::kTextLength));
    (void)id;
    return 0;
}
