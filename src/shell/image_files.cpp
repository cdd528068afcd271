#include "shell/image_files.h"

#include <algorithm>
#include <vector>

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {

bool ImageFiles::WriteFile(const std::string& name, PhysAddr source, uint32_t count) {
    DosFile file;
    if (shell_.files.CreateReplacing(file, name) != kDosOk) {
        shell_.ReportIoError();
        shell_.ShowStatus(shell_.Message(MessageId::UnableToCreateFile) + name +
                          shell_.Message(MessageId::FileErrorEnd));
        return false;
    }
    // The image comes through the transfer buffer as before, but goes to
    // the file several transfers at a time: a host write of 32 KB costs
    // about what one of 256 KB does, and a 16 MB image took 512 of them.
    constexpr uint32_t kWritePiece = 8 * kTransferBufferSize;
    std::vector<uint8_t> piece(std::min(count, kWritePiece));
    for (uint32_t position = 0; position < count; position += kWritePiece) {
        const uint32_t length = std::min(kWritePiece, count - position);
        for (uint32_t at = 0; at < length; at += kTransferBufferSize) {
            const uint32_t step = std::min(kTransferBufferSize, length - at);
            shell_.hardware.CopyPhys(source + position + at, transfer_buffer_, step);
            shell_.hardware.machine().ReadBlock(transfer_buffer_, std::span<uint8_t>(piece.data() + at, step));
        }
        TransferResult written = shell_.files.Write(file, std::span<const uint8_t>(piece.data(), length));
        if (written.error != kDosOk) {
            shell_.ReportIoError();
            shell_.ShowStatus(shell_.Message(MessageId::UnableToWriteFile));
            shell_.files.Abandon(file);
            shell_.ReportIoError();
            return false;
        }
    }
    DosError closed = shell_.files.Close(file);
    shell_.ReportIoError();
    if (closed != kDosOk) {
        shell_.ShowStatus(shell_.Message(MessageId::UnableToWriteFile));
        return false;
    }
    return true;
}

bool ImageFiles::SaveBackupImage(const std::string& name) {
    if (name.empty()) return false;
    bool saved = WriteFile(name, target_.BackupImage, target_.ChipSize);
    if (saved) {
        shell_.LogLine("BIOS image saved to file " + name);
        shell_.SayOutcome("BIOS image saved to file " + name + " (" + IntToText(int32_t(target_.ChipSize)) + " bytes)");
    }
    shell_.ClearRowFrom(layout::kMessageArea);
    return saved;
}

bool ImageFiles::SaveBootBlock(const std::string& name) {
    if (name.empty()) {
        shell_.ClearRowFrom(layout::kMessageArea);
        return false;
    }
    engine_.Bus.ReadBlock(ChipOffset(target_.ChipSize - kBootBlockSize), transfer_buffer_, kBootBlockSize);
    bool saved = WriteFile(name, transfer_buffer_, kBootBlockSize);
    if (saved) {
        shell_.LogLine("BootBlock backup saved to " + name);
        shell_.SayOutcome("BootBlock backup saved to " + name + " (" + IntToText(int32_t(kBootBlockSize)) + " bytes)");
    }
    shell_.ClearRowFrom(layout::kMessageArea);
    return saved;
}

}  // namespace romsmith::shell
