#include "shell/image_files.h"

#include <algorithm>
#include <vector>

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {

bool ImageFiles::SaveFailed(const std::string& name, SaveFailure on_failure, MessageId shown) {
    if (on_failure == SaveFailure::EndsTheRun)
        shell_.output.ShowFatal(shell_.Message(MessageId::UnableToWriteFile), shell_.TakeFileReason(name));
    shell_.ReportIoError();
    const std::string text = shell_.Message(shown);
    shell_.ShowStatus(shown == MessageId::UnableToCreateFile ? text + name + shell_.Message(MessageId::FileErrorEnd)
                                                             : text);
    return false;
}

bool ImageFiles::WriteFile(const std::string& name, PhysAddr source, uint32_t count, SaveFailure on_failure) {
    DosFile file;
    if (shell_.files.CreateReplacing(file, name) != kDosOk)
        return SaveFailed(name, on_failure, MessageId::UnableToCreateFile);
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
            // The partial file goes first: a fatal end leaves no temporary.
            shell_.files.Abandon(file);
            return SaveFailed(name, on_failure, MessageId::UnableToWriteFile);
        }
    }
    if (shell_.files.Close(file) != kDosOk) return SaveFailed(name, on_failure, MessageId::UnableToWriteFile);
    shell_.ReportIoError();
    return true;
}

bool ImageFiles::SaveBackupImage(const std::string& name, SaveFailure on_failure) {
    if (name.empty()) return false;
    bool saved = WriteFile(name, target_.BackupImage, target_.ChipSize, on_failure);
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
    bool saved = WriteFile(name, transfer_buffer_, kBootBlockSize, SaveFailure::Shown);
    if (saved) {
        shell_.LogLine("BootBlock backup saved to " + name);
        shell_.SayOutcome("BootBlock backup saved to " + name + " (" + IntToText(int32_t(kBootBlockSize)) + " bytes)");
    }
    shell_.ClearRowFrom(layout::kMessageArea);
    return saved;
}

}  // namespace romsmith::shell
