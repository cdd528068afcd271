#include "shell/cmos_operations.h"

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {

bool CmosOperations::SaveCmosToFile(DosFile& file) {
    uint8_t top = shell_.settings.CmosTop;
    std::vector<uint8_t> settings = cmos_.ReadSettings(top);
    TransferResult written = shell_.files.Write(file, settings);
    if (written.error != kDosOk) {
        shell_.ReportIoError();
        shell_.ShowStatus(shell_.Message(MessageId::UnableToWriteFile));
        return false;
    }
    return true;
}

bool CmosOperations::RestoreCmosFromFile(DosFile& file) {
    uint8_t top = shell_.settings.CmosTop;
    std::span<uint8_t> settings(transfer_buffer_.data(), CmosSettingsBytes(top));
    TransferResult read = shell_.files.Read(file, settings);
    if (read.error != kDosOk) {
        shell_.ReportIoError();
        shell_.ShowStatus(shell_.Message(MessageId::UnableToReadFile));
        return false;
    }
    if (cmos_.WriteAndVerify(top, settings)) return true;
    ShowCmosError(MessageId::ErrorWritingCmos);
    return false;
}

void CmosOperations::ShowCmosError(MessageId message) {
    // Shown on the question row for two seconds; the cursor and colour stay
    // where the caller had them, so a result line written next is not put
    // where the memory line later overwrites it.
    Console& screen = shell_.Screen();
    const ScreenPos cursor = screen.Cursor();
    const uint8_t attribute = screen.Screen().Attribute();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kQuestion);
    screen.Write(shell_.Message(message));
    screen.TranscribeRow(layout::kQuestionRow);
    shell_.hardware.DelayMilliseconds(2000);
    shell_.ClearRowFrom(layout::kQuestion);
    screen.MoveTo(cursor);
    screen.Screen().SetAttribute(attribute);
}

bool CmosOperations::ClearCmos() {
    uint8_t top = shell_.settings.CmosTop;
    std::vector<uint8_t> zeros(CmosSettingsBytes(top), 0);
    if (cmos_.WriteAndVerify(top, zeros)) return true;
    ShowCmosError(MessageId::ErrorClearingCmos);
    return false;
}

void CmosOperations::Finish(const std::string& text) {
    shell_.Screen().WriteLine();
    shell_.Screen().WriteLine();
    shell_.LogLine(text);
    shell_.output.PrintIndented(text);
    shell_.output.NoteOutcome(text);
}

void CmosOperations::SaveOption(const std::string& name) {
    shell_.settings.CmosTop = cmos_.DetectCmosSize();
    DosFile file;
    // Written to a temporary file and renamed when complete, so a failed save
    // never destroys an earlier good file of that name.
    if (shell_.files.CreateReplacing(file, name) != kDosOk) {
        shell_.output.ShowFatal(
            shell_.Message(MessageId::UnableToCreateFile) + name + shell_.Message(MessageId::FileErrorEnd),
            shell_.TakeFileReason(name));
    }
    // A save that did not reach the disk must not be reported as done. The
    // failed write has been shown; the partial file goes with its handle.
    if (!SaveCmosToFile(file)) {
        shell_.files.Abandon(file);
        shell_.output.ShowFatal(shell_.Message(MessageId::UnableToWriteFile));
    }
    DosError closed = shell_.files.Close(file);
    shell_.ReportIoError();
    if (closed != kDosOk) shell_.output.ShowFatal(shell_.Message(MessageId::UnableToWriteFile));
    Finish("CMOS settings saved to " + name);
}

void CmosOperations::RestoreOption(const std::string& name) {
    uint8_t top = cmos_.DetectCmosSize();
    shell_.settings.CmosTop = top;
    DosFile file;
    if (shell_.files.OpenRead(file, name) != kDosOk) {
        shell_.output.ShowFatal(
            shell_.Message(MessageId::UnableToOpenFile) + name + shell_.Message(MessageId::FileErrorEnd),
            shell_.TakeFileReason(name));
    }
    SizeResult size = shell_.files.Size(file);
    if (size.error != kDosOk || size.size != CmosSettingsBytes(top)) {
        (void)shell_.files.TakeError();
        shell_.output.ShowFatal(shell_.Message(MessageId::InvalidFileSize) +
                                IntToText(int32_t(CmosSettingsBytes(top))) + shell_.Message(MessageId::BytesEnd));
    }
    bool restored = RestoreCmosFromFile(file);
    (void)shell_.files.Close(file);
    shell_.ReportIoError();
    if (!restored) {
        // The registers that could be written stay written; the run goes on.
        any_failed_ = true;
        Finish("Error restoring CMOS settings - may be write protected");
        return;
    }
    Finish("CMOS settings restored from " + name);
}

void CmosOperations::ClearOption() {
    shell_.settings.CmosTop = cmos_.DetectCmosSize();
    if (!ClearCmos()) shell_.output.ShowFatal(shell_.Message(MessageId::ErrorClearingCmos));
    Finish("CMOS settings cleared");
}

}  // namespace romsmith::shell
