#pragma once
// The archive of chip images kept before a write: one file per image, named
// by the local date and time, the target and the chip number, written
// complete-or-nothing and never over an existing file.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace romsmith::host {

struct ArchiveName {
    std::tm local_time{};
    std::string target;  // "system", "pci-00-0B-0", "ct"
    uint16_t chip_id = 0;
    std::string suffix;  // before the extension, e.g. "_dryrun"
    std::string extension = ".bin";
};

// "2026-12-24T23-40-05_system_BFB6.bin"; copy 2 and later add "-2", "-3"...
// before the suffix, for a name already taken within the same second.
std::string ArchiveFileName(const ArchiveName& name, unsigned copy);

// Creates the folder where needed and stores the image under the first
// free name, returned; a temporary file in the folder is linked to that
// name only once it holds every byte, so a failure leaves no file behind.
// The image comes in pieces: read copies size bytes from offset on into
// its span.
using ImagePieces = std::function<void(size_t offset, std::span<uint8_t> into)>;
Result<std::filesystem::path> StoreArchive(const std::filesystem::path& folder, const ArchiveName& name, size_t size,
                                           const ImagePieces& read);
// The same for an image held whole.
Result<std::filesystem::path> StoreArchive(const std::filesystem::path& folder, const ArchiveName& name,
                                           std::span<const uint8_t> image);

}  // namespace romsmith::host
