#pragma once
// The CRC-32 of zip and PNG (polynomial EDB88320h, reflected, starting and
// ending with all bits inverted): what a user's own tools print for a file
// (`crc32`, `7z h`), so an image named in a record can be checked by hand.
#include <cstdint>
#include <span>

namespace romsmith {

// The CRC of bytes following those whose CRC is so_far (0 for the first).
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t so_far = 0);

}  // namespace romsmith
