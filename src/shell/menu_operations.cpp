#include "shell/menu_operations.h"

#include "platform/conversions.h"
#include "shell/safety_net.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {
// Passed to the line input as the longest name the user can type.
constexpr uint8_t kMaxNameLength = 45;
}

// Without a line input hook the answer is an empty name, which callers cannot tell from Escape.
std::string MenuOperations::Prompt(MessageId message, const std::string& default_text) {
    Console& screen = shell_.Screen();
    screen.MoveTo(layout::kPrompt);
    const std::string prompt = shell_.Message(message);
    screen.Write(prompt);
    return Answered(prompt, hooks_.line_input ? hooks_.line_input(default_text, kMaxNameLength) : std::string());
}

// Differs from Prompt only in its text, which is put together from two messages around the word
// CMOS.
std::string MenuOperations::CmosPrompt(const std::string& default_text) {
    Console& screen = shell_.Screen();
    screen.MoveTo(layout::kPrompt);
    const std::string prompt = shell_.Message(MessageId::BeforeCmos) + "CMOS" + shell_.Message(MessageId::DataFileName);
    screen.Write(prompt);
    return Answered(prompt, hooks_.line_input ? hooks_.line_input(default_text, kMaxNameLength) : std::string());
}

std::string MenuOperations::Answered(std::string_view prompt, std::string name) {
    // The prompt with the name as entered (or nothing after Escape), the
    // name as it is on disk, where the screen's row shows "?" for the
    // characters code page 437 lacks.
    std::string line(prompt);
    line += name;
    // Drops the indent that belongs to the screen. If the line holds nothing but spaces, the
    // search returns npos and erase empties it, which is valid.
    line.erase(0, line.find_first_not_of(' '));
    shell_.Say(line);
    return name;
}

// On failure the error has already been reported and shown, and no file is open, so callers simply
// return without closing.
bool MenuOperations::OpenForReading(DosFile& file, const std::string& name) {
    if (shell_.files.OpenRead(file, name) == kDosOk) return true;
    shell_.ReportIoError();
    shell_.ShowStatus(shell_.Message(MessageId::UnableToOpenFile) + name + shell_.Message(MessageId::FileErrorEnd));
    return false;
}

// Only writes the question; the caller reads the answer with AskYesNo and clears the row. The text
// colour is left at light red.
void MenuOperations::Question(MessageId message, ScreenPos at) {
    Console& screen = shell_.Screen();
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(at);
    screen.Write(shell_.Message(message));
}

// Takes its verdict from LastWriteFailed, so it belongs after a write that was actually carried
// out. The old value is cleared first, as the new text may be shorter.
void MenuOperations::ShowLastWriteStatus() {
    Console& screen = shell_.Screen();
    shell_.ClearRowFrom(layout::kLastWriteValue);
    screen.MoveTo(layout::kLastWriteValue);
    screen.SetTextColor(target_.LastWriteFailed ? colour::kLightRed : colour::kLightGreen);
    screen.Write(shell_.Message(target_.LastWriteFailed ? MessageId::StatusError : MessageId::StatusSuccess));
    screen.TranscribeRow(layout::kLastWriteRow);
    screen.SetTextColor(colour::kLightGrey);
}

void MenuOperations::SaveBackupImage() {
    std::string name = Prompt(MessageId::ImageFileName, "backup.bin");
    if (name.empty()) {
        // The prompt lies in the menu area, which the menu does not redraw.
        shell_.ClearRowFrom(layout::kMessageArea);
        return;
    }
    (void)files_.SaveBackupImage(name);
}

void MenuOperations::SaveBootBlock() {
    std::string name = Prompt(MessageId::BootBlockFileName, "backup.boo");
    (void)files_.SaveBootBlock(name);
}

void MenuOperations::FlashImageFile(BootBlock boot_block) {
    const bool including_boot_block = boot_block == BootBlock::Including;
    std::string name = Prompt(MessageId::ImageFileName, "");
    if (name.empty()) {
        shell_.ClearRowFrom(layout::kMessageArea);
        return;
    }
    DosFile file;
    if (!OpenForReading(file, name)) return;
    SizeResult size = shell_.files.Size(file);
    if (size.error != kDosOk || size.size != target_.ChipSize) {
        Question(MessageId::FileSizeMismatch, layout::kQuestion);
        shell_.Screen().TranscribeRow(layout::kQuestionRow);
        shell_.hardware.DelayMilliseconds(2000);
        shell_.ClearRowFrom(layout::kQuestion);
        shell_.ClearRowFrom(layout::kMessageArea);
        (void)shell_.files.Close(file);
        shell_.ReportIoError();
        return;
    }
    if (including_boot_block) {
        Question(MessageId::FlashIncludingBootBlockProceed, layout::kQuestion);
        char answer = shell_.AskYesNo();
        shell_.Screen().SetTextColor(colour::kLightGrey);
        shell_.ClearRowFrom(layout::kQuestion);
        if (answer != shell_.settings.YesKey) {
            shell_.ClearRowFrom(layout::kMessageArea);
            (void)shell_.files.Close(file);
            shell_.ReportIoError();
            return;
        }
    }
    shell_.output.NoteOutcome("Flashing image file " + name);
    const Result<bool> flashed = writer_.FlashImageFile(file, target_.ChipSize, boot_block);
    (void)shell_.files.Close(file);
    shell_.ReportIoError();
    if (!flashed.ok() || !*flashed) return;
    if (hooks_.enable_backup_flash) hooks_.enable_backup_flash(true);
    ShowLastWriteStatus();
}

void MenuOperations::FlashBootBlock() {
    std::string name = Prompt(MessageId::BootBlockFileName, "");
    if (name.empty()) {
        shell_.ClearRowFrom(layout::kMessageArea);
        return;
    }
    DosFile file;
    if (!OpenForReading(file, name)) return;
    SizeResult size = shell_.files.Size(file);
    if (size.error != kDosOk || size.size != kBootBlockSize) {
        shell_.ShowStatus(shell_.Message(MessageId::BootBlockSizeInvalid));
        (void)shell_.files.Close(file);
        shell_.ReportIoError();
        return;
    }
    Question(MessageId::FlashIncludingBootBlockProceed, layout::kQuestion);
    char answer = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kQuestion);
    if (answer != shell_.settings.YesKey) {
        shell_.ClearRowFrom(layout::kMessageArea);
        (void)shell_.files.Close(file);
        shell_.ReportIoError();
        return;
    }
    std::vector<uint8_t> block(kBootBlockSize);
    TransferResult read = shell_.files.Read(file, block);
    if (read.error != kDosOk) {
        shell_.ReportIoError();
        shell_.ShowStatus(shell_.Message(MessageId::UnableToReadFile));
        (void)shell_.files.Close(file);
        return;
    }
    shell_.hardware.machine().WriteBlock(transfer_buffer_, block);
    shell_.LogLine("Flashing BootBlock from " + name);
    bool flashed = writer_.FlashRange(
        transfer_buffer_, target_.ChipSize - kBootBlockSize, kBootBlockSize,
        DescribeImage(shell_.hardware.machine(), WholePath(name), transfer_buffer_, kBootBlockSize));
    if (flashed && hooks_.enable_backup_flash) hooks_.enable_backup_flash(true);
    (void)shell_.files.Close(file);
    shell_.ReportIoError();
    if (flashed) ShowLastWriteStatus();
}

void MenuOperations::FlashBackupImage() {
    Question(MessageId::FlashBackupImageProceed, layout::kQuestion);
    char answer = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kQuestion);
    if (answer != shell_.settings.YesKey) return;
    shell_.LogLine("Flashing backup BIOS to Flash ROM");
    const FlashedImage backup = DescribeImage(shell_.hardware.machine(),
                                              "the backup image (the chip as read at the start)", target_.BackupImage,
                                              target_.ChipSize);
    if (writer_.FlashRange(target_.BackupImage, 0, target_.ChipSize, backup) && hooks_.enable_backup_flash)
        hooks_.enable_backup_flash(false);
}

// Needs CmosTop, which Run detects before the menus start. The copy has to be taken before any
// CMOS item changes the registers.
void MenuOperations::TakeCmosBackup() { cmos_backup_ = cmos_ram_.ReadSettings(shell_.settings.CmosTop); }

void MenuOperations::SaveCmos() {
    std::string name = CmosPrompt("backup.cmo");
    if (!name.empty()) {
        DosFile file;
        // Complete-or-nothing, as every save: an earlier good file survives a
        // failed one.
        if (shell_.files.CreateReplacing(file, name) != kDosOk) {
            shell_.ReportIoError();
            shell_.ShowStatus(shell_.Message(MessageId::UnableToCreateFile) + name +
                              shell_.Message(MessageId::FileErrorEnd));
            return;
        }
        if (!cmos_.SaveCmosToFile(file)) {
            // The failed write has been shown; the partial file goes, and
            // with it the handle, so there is nothing left to close.
            shell_.files.Abandon(file);
        } else {
            DosError closed = shell_.files.Close(file);
            shell_.ReportIoError();
            if (closed == kDosOk) shell_.ReportOutcome("CMOS settings saved to " + name);
        }
    }
    shell_.ClearRowFrom(layout::kMessageArea);
}

void MenuOperations::RestoreCmos() {
    std::string name = CmosPrompt("");
    if (!name.empty()) {
        DosFile file;
        if (!OpenForReading(file, name)) return;
        uint32_t required = CmosSettingsBytes(shell_.settings.CmosTop);
        SizeResult size = shell_.files.Size(file);
        if (size.error != kDosOk || size.size != required) {
            Console& screen = shell_.Screen();
            screen.MoveTo(layout::kMessageArea);
            screen.Write(shell_.Message(MessageId::InvalidFileSize) + IntToText(int32_t(required)) +
                         shell_.Message(MessageId::BytesEnd));
            screen.TranscribeRow(layout::kMessageRow);
            shell_.hardware.DelayMilliseconds(2000);
            shell_.ClearRowFrom(layout::kMessageArea);
            (void)shell_.files.Close(file);
            shell_.ReportIoError();
            return;
        }
        bool restored = cmos_.RestoreCmosFromFile(file);
        shell_.ReportOutcome(restored ? "CMOS settings restored from " + name
                                      : std::string("Error restoring CMOS settings - may be write protected"));
        (void)shell_.files.Close(file);
        shell_.ReportIoError();
        if (hooks_.enable_cmos_backup_restore) hooks_.enable_cmos_backup_restore(true);
    }
    shell_.ClearRowFrom(layout::kMessageArea);
}

void MenuOperations::ClearCmos() {
    Console& screen = shell_.Screen();
    Question(MessageId::LoseBiosSettingsProceed, layout::kWideQuestion);
    char answer = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kWideQuestion);
    if (answer != shell_.settings.YesKey) return;
    screen.SetTextColor(colour::kLightRed);
    screen.MoveTo(layout::kQuestion);
    if (cmos_.ClearCmos()) {
        screen.Write(shell_.Message(MessageId::Cleared) + IntToText(shell_.settings.CmosTop + 1) +
                     shell_.Message(MessageId::BytesOfCmosRam));
        screen.TranscribeRow(layout::kQuestionRow);
        shell_.hardware.DelayMilliseconds(1000);
        shell_.ReportOutcome("CMOS settings cleared");
    } else {
        shell_.ReportOutcome("Error clearing CMOS settings - may be write protected");
    }
    shell_.ClearRowFrom(layout::kQuestion);
    if (hooks_.enable_cmos_backup_restore) hooks_.enable_cmos_backup_restore(true);
}

void MenuOperations::RestoreBackupCmos() {
    Console& screen = shell_.Screen();
    Question(MessageId::RestoreBackupCmosProceed, layout::kQuestion);
    char answer = shell_.AskYesNo();
    shell_.ClearRowFrom(layout::kQuestion);
    if (answer == shell_.settings.YesKey) {
        uint8_t top = shell_.settings.CmosTop;
        bool restored = cmos_ram_.WriteAndVerify(top, cmos_backup_);
        screen.SetTextColor(colour::kLightRed);
        screen.MoveTo(layout::kQuestion);
        if (restored) {
            screen.Write(IntToText(int32_t(CmosSettingsBytes(top))) + shell_.Message(MessageId::BytesOfCmosRamWritten));
            screen.TranscribeRow(layout::kQuestionRow);
            shell_.hardware.DelayMilliseconds(1000);
        } else {
            screen.Write(shell_.Message(MessageId::ErrorWritingCmos));
            screen.TranscribeRow(layout::kQuestionRow);
            (void)shell_.keyboard.ReadKey();
        }
        shell_.ClearRowFrom(layout::kQuestion);
        shell_.ReportOutcome("CMOS settings restored from backup in memory");
    }
    if (hooks_.enable_cmos_backup_restore) hooks_.enable_cmos_backup_restore(false);
}

}  // namespace romsmith::shell
