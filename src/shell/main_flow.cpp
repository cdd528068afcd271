#include "shell/main_flow.h"

#include "flash/detection.h"
#include "flash/repair.h"
#include "platform/cmos_ram.h"
#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {
constexpr uint16_t kTransferParagraphs = kTransferBufferSize / 16;
constexpr const char* kNotRestarted = "The machine was not restarted because its flash failed.";
constexpr const char* kRestartLeftOut = "Dry run: the restart (-REBOOT) was left out";
}  // namespace

MainFlow::MainFlow(ShellContext& shell, ExtendedMemory& memory, FlashEngine& engine, ChipsetServices chipset,
                   ExitChain& exits, std::function<void()> interactive_mode)
    : shell_(shell),
      memory_(memory),
      engine_(engine),
      chipset_(std::move(chipset)),
      exits_(exits),
      interactive_mode_(std::move(interactive_mode)),
      gate_(chipset_.set_flash_write_access, [&shell](std::string_view text) { shell.LogLine(text); }),
      transfer_buffer_(AllocateTransferBuffer()),
      safety_(shell, engine, target_),
      writer_(shell, engine, target_, safety_, gate_, transfer_buffer_, chipset_.running_board),
      files_(shell, engine, target_, transfer_buffer_),
      report_(shell, memory, engine),
      cards_(shell, engine) {
    gate_.SetPolicy(shell.write_gate);
}

// Returns address 0 when DOS has no block that large. The constructor cannot end the run properly,
// so Run checks for 0 and stops there.
PhysAddr MainFlow::AllocateTransferBuffer() {
    // The 32 KB buffer through which file data passes lies in conventional
    // memory, as the program's own data did.
    CpuRegs regs;
    // Function 48h of interrupt 21h allocates memory: BX holds the size in paragraphs, and AX
    // returns the segment of the block, or carry is set on failure.
    regs.set_ax(0x4800);
    regs.set_bx(kTransferParagraphs);
    CpuRegs out = shell_.hardware.machine().Interrupt(0x21, regs);
    if (out.carry) return PhysAddr(0);
    return RealModeAddress(out.ax(), 0);
}

// Used by Run and again by Redetect, which must first leave flat real mode and release the
// extended memory. The raw probe comes last, once flat real mode has been entered.
void MainFlow::SetUpMemory() {
    memory_.InitExtendedMemory();
    if (memory_.State().ExtendedFree == ExtendedMemoryState::kUnreachable)
        shell_.output.ShowFatal(shell_.Message(MessageId::NoExtendedMemory));
    if (!memory_.EnterFlatRealMode()) shell_.output.ShowFatal(shell_.Message(MessageId::NotA486OrV86));
    shell_.LogLine("Flat Real Mode initialized");
    memory_.ProbeRawExtendedMemory();
}

void MainFlow::SelectTarget() {
    Settings& settings = shell_.settings;
    engine_.Bus.SetChipBase(PhysAddr(settings.BaseOverride.value_or(0)));
    if (cards_.SelectCardTarget()) return;
    // A base that is not flash would have the chip's commands and data
    // written into memory: refused before anything is read or written.
    RefuseBaseUnlessFlash(0);
    gate_.OpenForTarget();
    shell_.LogLine("System ROM selected");
}

void MainFlow::RefuseBaseUnlessFlash(uint32_t chip_size) {
    const Settings& settings = shell_.settings;
    if (!settings.BaseOverride || settings.OptPciRom || settings.OptCtFlash) return;
    const uint32_t decoded = shell_.safety.chipset_decoded_window && chipset_.decoded_flash_bytes
                                 ? chipset_.decoded_flash_bytes()
                                 : 0;
    Result<void> base = CheckChipBase(*settings.BaseOverride, chip_size, shell_.safety.flash_window_start, decoded);
    if (!base.ok()) shell_.output.ShowFatal(base.message());
}

void MainFlow::ReadBackupImage() {
    // A chip the machine cannot reach would read as FFh from nothing: a
    // backup of that is no backup.
    if (engine_.Bus.FlatRouteInstalled() && engine_.Bus.ChipPlaced()) {
        const PhysAddr base = engine_.Bus.ChipBase();
        Result<void> readable = shell_.hardware.machine().Readable(base, target_.ChipSize);
        if (!readable.ok())
            shell_.output.ShowFatal("Backup refused: could not read the chip at " + HexLong(base.value) + ": " +
                                    readable.message());
    }
    engine_.Bus.ReadBlock(ChipOffset(0), target_.BackupImage, target_.ChipSize);
    gate_.TargetRead();
    safety_.BackupRead();
}

void MainFlow::IdentifyChip() {
    Settings& settings = shell_.settings;
    if (settings.OptForce) {
        ForceChip(engine_, uint8_t(*settings.OptForce >> 8), uint8_t(*settings.OptForce));
    } else {
        DetectChip(engine_);
    }
    report_.ReportChip(target_, cards_.CardRomSize());
}

// Runs from the exit chain, so it has to cope with a run that stopped at any point after Run
// registered it. The card is restored before the gate closes, and the last log line is written
// before LogEnd.
void MainFlow::ExitHandler() {
    Console& screen = shell_.Screen();
    shell_.LogLine("Exiting RomSmith...");
    cards_.RestorePciCard();
    screen.SetTextColor(colour::kLightGrey);
    gate_.Close();
    shell_.LogLine("Turning off logging, shutting down to real mode");
    shell_.Logger().LogEnd();
    memory_.LeaveFlatRealMode();
    // The rows from the cursor down are cleared and the cursor goes back to where it stood, so
    // what follows the program starts on a clean row.
    const int row = screen.Cursor().row;
    screen.SetTextBackground(colour::kBlack);
    for (int r = row; r <= TextScreen::kRows; ++r) shell_.ClearRowFrom({.row = r, .column = 1});
    screen.MoveTo({.row = row, .column = 1});
    shell_.keyboard.FlushKeyboardBuffer();
    // Set only when Run reaches the menus; a batch run leaves the current directory alone.
    if (start_directory_) (void)shell_.files.ChangeDirectory(*start_directory_);
}

uint32_t MainFlow::OpenImageFile(const std::string& name, DosFile& file, const char* when_empty) {
    if (shell_.files.OpenRead(file, name) != kDosOk) {
        shell_.output.ShowFatal(
            shell_.Message(MessageId::UnableToOpenFile) + name + shell_.Message(MessageId::FileErrorEnd),
            shell_.TakeFileReason(name));
    }
    SizeResult size = shell_.files.Size(file);
    if (size.error != kDosOk)
        shell_.output.ShowFatal(shell_.Message(MessageId::UnableToReadFile), shell_.TakeFileReason(name));
    // An image larger than the chip cannot be placed against its top.
    if (size.size > target_.ChipSize) shell_.output.ShowFatal(shell_.Message(MessageId::FileSizeMismatch));
    if (size.size == 0) shell_.output.ShowFatal("Image file " + name + " is empty: " + when_empty);
    return uint32_t(size.size);
}

void MainFlow::EmergencyFlash() {
    Settings& settings = shell_.settings;
    shell_.LogLine("Entering emergency mode");
    if (engine_.Status != WriteStatus::NoFailure) shell_.output.ShowFatal(shell_.Message(MessageId::UnknownFlashChip));
    shell_.speaker.Beep(1000, 500);
    DosFile file;
    const uint32_t size = OpenImageFile(*settings.EmergencyFile, file, "nothing flashed");
    shell_.output.NoteOutcome("Flashing image file " + *settings.EmergencyFile);
    Result<bool> flashed = writer_.FlashImageFile(file, size, BootBlock::Including);
    (void)shell_.files.Close(file);
    shell_.ReportIoError();
    // A refused image leaves the chip as it was: the run ends there, without
    // the restart that would start the machine on it.
    if (!flashed.ok()) shell_.output.ShowFatal(flashed.message());
    // Only a verified flash restarts the machine: a board restarted on a
    // chip that failed its verification may not start again, and the
    // restart would hide the failure from a calling script.
    if (!*flashed) shell_.output.ShowFatal(shell_.Message(MessageId::UnableToReadFile));
    if (target_.LastWriteFailed) {
        if (settings.OptReboot) {
            shell_.LogLine(kNotRestarted);
            shell_.output.PrintIndented(kNotRestarted);
        }
        exits_.End(exit_code::kFlashFailed);
    }
    // A dry run wrote nothing that a restart would start: it ends through
    // the exit procedures instead.
    if (settings.OptReboot && safety_.DryRun()) {
        shell_.ReportOutcome(kRestartLeftOut);
    } else if (settings.OptReboot) {
        shell_.hardware.machine().Restart();
    }
    exits_.End(exit_code::kSuccess);
}

void MainFlow::SelectRestore() {
    const std::string chip = "chip " + HexWord(safety_.ChipNumber()) + " of " + safety_.TargetText();
    const FlashRecord* flash = safety_.RestorePoint();
    if (!flash)
        shell_.output.ShowFatal("--restore: no unfinished flash of " + chip + " on this machine: nothing was written");
    if (flash->archive.empty()) {
        shell_.output.ShowFatal("--restore: the unfinished flash of " + flash->started + " took no archive of " + chip +
                                " (--no-archive): nothing was written");
    }
    shell_.ReportOutcome("Restoring " + chip + " as it was before the flash of " + flash->started + " from " +
                         flash->archive);
    // From here on an ordinary flash of that file, with every check of -E.
    shell_.settings.EmergencyFile = flash->archive;
}

void MainFlow::VerifyOnly(const std::string& name) {
    shell_.LogLine("Comparing the chip with " + name);
    if (engine_.Status != WriteStatus::NoFailure) shell_.output.ShowFatal(shell_.Message(MessageId::UnknownFlashChip));
    DosFile file;
    const uint32_t size = OpenImageFile(name, file, "nothing compared");
    const Result<bool> equal = writer_.CompareImageFile(file, size);
    (void)shell_.files.Close(file);
    shell_.ReportIoError();
    if (!equal.ok()) shell_.output.ShowFatal(equal.message());
    if (!*equal) {
        shell_.ReportOutcome("The chip does not hold " + name);
        exits_.End(exit_code::kVerifyDiffers);
    }
    shell_.ReportOutcome("The chip holds " + name);
    exits_.End(exit_code::kSuccess);
}

void MainFlow::Redetect() {
    shell_.settings.OptForce.reset();
    safety_.BeforeRedetect();
    shell_.LogLine("Restarting RomSmith...");
    cards_.RestorePciCard();
    gate_.Close();
    shell_.LogLine("Shutting down to real mode");
    memory_.LeaveFlatRealMode();
    shell_.LogLine("Turning off XMS support");
    memory_.ReleaseExtendedMemory();
    shell_.LogLine("Initializing again");
    SetUpMemory();
    SelectTarget();
    DetectChip(engine_);
    report_.ReportChip(target_, cards_.CardRomSize());
    shell_.LogLine("Welcome back");
    report_.ShowMemoryLine();
    ReadBackupImage();
}

void MainFlow::Run(bool cmos_options_failed) {
    Settings& settings = shell_.settings;
    Console& screen = shell_.Screen();
    // A flash that broke off is told first: the chip may be half-written.
    safety_.TellUnfinishedFlashes();
    if (settings.OptCmos && !settings.EmergencyFile && !settings.SaveFileName && !shell_.verify_file)
        exits_.End(cmos_options_failed ? exit_code::kFatal : exit_code::kSuccess);

    if (shell_.hardware.IsWindowsRunning()) shell_.output.ShowFatal(shell_.Message(MessageId::NotUnderWindows));
    if (transfer_buffer_.value == 0) shell_.output.ShowFatal(shell_.Message(MessageId::NotEnoughMemory));

    IdentifyChipset();
    SetUpMemory();
    settings.CmosTop = CmosRam(shell_.hardware).DetectCmosSize();
    shell_.LogLine("CMOS size detected: " + IntToText(settings.CmosTop + 1) + "b");

    exits_.Add([this] { ExitHandler(); });

    chipset_.identify_board();
    SelectTarget();
    IdentifyChip();
    RefuseBaseUnlessFlash(target_.ChipSize);
    ReadBackupImage();

    if (settings.SaveFileName) {
        // The backup on disk is what keeps the old BIOS safe: a run that
        // could not save it stops before anything else happens.
        if (!files_.SaveBackupImage(*settings.SaveFileName, SaveFailure::EndsTheRun))
            shell_.output.ShowFatal(shell_.Message(MessageId::UnableToWriteFile));
        screen.MoveTo(layout::kMemoryLine);
    }
    if (shell_.verify_file) VerifyOnly(*shell_.verify_file);
    if (settings.OptQuit) exits_.End(exit_code::kSuccess);
    if (settings.OptRepair || settings.OptUnlock) SendChipSequence();
    if (shell_.safety.restore) SelectRestore();
    if (settings.EmergencyFile) EmergencyFlash();

    start_directory_ = shell_.files.CurrentDirectory().path;
    if (interactive_mode_) interactive_mode_();
    screen.MoveTo(layout::kMemoryLine);
    exits_.End(exit_code::kSuccess);
}

void MainFlow::IdentifyChipset() {
    const Settings& settings = shell_.settings;
    Console& screen = shell_.Screen();
    bool pci_found = chipset_.identify();
    if (!pci_found && !settings.BaseOverride && !settings.OptCtFlash)
        shell_.output.ShowFatal(shell_.Message(MessageId::NoPciBus));
    std::string chipset_name = chipset_.chipset_name();
    screen.MoveTo(layout::kTargetLabel);
    screen.SetTextColor(colour::kYellow);
    screen.Write(shell_.Message(MessageId::ChipsetLabel));
    screen.SetTextColor(colour::kWhite);
    screen.Write(chipset_name);
    screen.TranscribeRow(layout::kTargetRow);
    shell_.LogLine("Chipset detected: " + chipset_name);
}

// -REPAIR or -UNLOCK: the chip's sequence is sent and the run ends.
void MainFlow::SendChipSequence() {
    const Settings& settings = shell_.settings;
    if (const char* refusal = safety_.RefuseWrite(nullptr)) shell_.output.ShowFatal(refusal);
    if (settings.OptRepair) {
        {
            WriteGate::Range open(gate_);
            RepairChipId(engine_.Bus, uint8_t(*settings.OptForce >> 8), uint8_t(*settings.OptForce));
        }
        // The chip shows its repaired ID only after a power cycle, so the
        // run cannot check it: it says what it sent.
        shell_.ReportOutcome("Chip ID repair sequence sent for ID " + HexWord(*settings.OptForce) +
                             "; a restart shows the result");
        safety_.ReportDryRun(std::nullopt);
        exits_.End(exit_code::kSuccess);
    }
    if (settings.OptUnlock) {
        {
            WriteGate::Range open(gate_);
            UnlockBootBlock(engine_.Bus);
        }
        shell_.ReportOutcome("Boot block unlock sequence sent; a restart shows the result");
        safety_.ReportDryRun(std::nullopt);
        exits_.End(exit_code::kSuccess);
    }
}

}  // namespace romsmith::shell
