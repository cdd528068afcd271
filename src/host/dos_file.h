#pragma once
// The file layer on the host's file system. A file created with
// CreateReplacing is written to a temporary file in the target's folder and
// takes the target's name only when it is closed after every write
// succeeded; a failed or abandoned one leaves no temporary file.
#include <cstdint>
#include <span>
#include <string_view>

#include "host/dos_error.h"
#include "platform/file_layer.h"

namespace romsmith::host {

class DosFileLayer final : public FileLayer {
public:
    DosError OpenRead(DosFile& file, std::string_view name) override;
    DosError Create(DosFile& file, std::string_view name) override;
    DosError OpenAppend(DosFile& file, std::string_view name) override;
    DosError CreateReplacing(DosFile& file, std::string_view name) override;
    TransferResult Read(DosFile& file, std::span<uint8_t> into) override;
    TransferResult Write(DosFile& file, std::span<const uint8_t> from) override;
    SizeResult Size(DosFile& file) override;
    DosError Close(DosFile& file) override;

    CurrentDirectoryResult CurrentDirectory() override;
    DosError ChangeDirectory(std::string_view path) override;
    DirectoryListing ListDirectory(std::string_view path) override;

private:
    DosError Open(DosFile& file, std::string_view name, FileMode mode);

    uint64_t temporary_serial_ = 0;  // makes temporary names unique
};

}  // namespace romsmith::host
