// The English texts of the shell. Leading and trailing blanks matter: several
// messages are parts of longer composed texts. "\a" is the bell character;
// \xAE and \xAF are the code page 437 guillemets.
#include "shell/message_catalogue.h"

namespace romsmith::shell {

void FillEnglish(MessageCatalogue& catalogue) {
    catalogue.SetMessage(MessageId::BlankingInProgress, "Blanking in progress");
    catalogue.SetMessage(MessageId::FlashingInProgress, "Flashing in progress");
    catalogue.SetMessage(MessageId::VerifyingData, "Verifying data");
    catalogue.SetMessage(MessageId::VerifyErrorRetry,
                         "         FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?");
    catalogue.SetMessage(MessageId::BootBlockMismatchProceed,
                         "         WARNING: BOOTBLOCK MISMATCH !! PROCEED ANYWAY [Y,N]?");
    catalogue.SetMessage(MessageId::ImageFileName, "Image file name: ");
    catalogue.SetMessage(MessageId::UnableToCreateFile, "Unable to create file ");
    catalogue.SetMessage(MessageId::UnableToOpenFile, "Unable to open file ");
    catalogue.SetMessage(MessageId::FileSizeMismatch, "FILE SIZE DOES NOT MATCH FLASH ROM CHIP SIZE!\a");
    catalogue.SetMessage(MessageId::FlashIncludingBootBlockProceed, "FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]?");
    catalogue.SetMessage(MessageId::StatusError, "ERROR");
    catalogue.SetMessage(MessageId::StatusSuccess, "SUCCESS");
    catalogue.SetMessage(MessageId::DataFileName, " data file name: ");
    catalogue.SetMessage(MessageId::BootBlockFileName, "Bootblock file name: ");
    catalogue.SetMessage(MessageId::FlashBackupImageProceed,
                         "FLASH THE BACKUP BIOS IMAGE BACK INTO THE FLASH ROM [Y,N]?");
    catalogue.SetMessage(MessageId::LoseBiosSettingsProceed,
                         "         WARNING: YOU WILL LOSE ALL BIOS SETTINGS. PROCEED [Y,N]?");
    catalogue.SetMessage(MessageId::Cleared, "CLEARED ");
    catalogue.SetMessage(MessageId::BytesOfCmosRam, " BYTES OF CMOS RAM.");
    catalogue.SetMessage(MessageId::ErrorClearingCmos,
                         "ERROR CLEARING CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED.\a");
    catalogue.SetMessage(MessageId::HelpReboot, "-REBOOT         Reboot after flashing (use together with -E)");
    catalogue.SetMessage(MessageId::ErrorWritingCmos,
                         "ERROR WRITING TO CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED.\a");
    catalogue.SetMessage(MessageId::RestoreBackupCmosProceed, "RESTORE BACKUP CMOS DATA [Y,N]?");
    catalogue.SetMessage(MessageId::BytesOfCmosRamWritten, " BYTES OF CMOS RAM WRITTEN.\a");
    catalogue.SetMessage(MessageId::MissingFileName, "Missing file name with option -");
    catalogue.SetMessage(MessageId::HelpHelp, "-H or -?        Shows this help screen");
    catalogue.SetMessage(MessageId::HelpFlashFile, "-E fname        Flashes fname to Flash ROM with no prompts");
    catalogue.SetMessage(MessageId::HelpCtFlash, "-CTFLASH [xxx]  Flash ROM in c't Flasher 8-bit ISA card [xxx=port]");
    catalogue.SetMessage(MessageId::HelpLog, "-LOG            Enables auto-logging to ROMSMITH.LOG");
    catalogue.SetMessage(MessageId::HelpPciRom, "-PCIROM         Flash ROM on a PCI card instead of system ROM");
    catalogue.SetMessage(MessageId::HelpPciRomDevice, "  [BUS DEV FUN] Manually specify PCI device (decimal numbers)");
    catalogue.SetMessage(MessageId::HelpAmiAsus, "-AMI, -ASUS     Use AMI Flash Interface, Use Asus Flash Interface");
    catalogue.SetMessage(MessageId::NoExtendedMemory, "Unable to access memory beyond 1Mb - try using HIMEM.SYS.");
    catalogue.SetMessage(MessageId::NotA486OrV86, "Sorry, but either you don't have a 486+ or CPU is in V86 mode.");
    catalogue.SetMessage(MessageId::SelectPciCard, "Select PCI card from list below:");
    catalogue.SetMessage(MessageId::CardBus, "Bus ");
    catalogue.SetMessage(MessageId::CardDevice, " device ");
    catalogue.SetMessage(MessageId::CardFunction, " function ");
    catalogue.SetMessage(MessageId::CardListQuit, "0. Quit");
    catalogue.SetMessage(MessageId::CardSelectPrompt, "Select: 0");
    catalogue.SetMessage(MessageId::NoPciCardWithRom, "No PCI card with ROM found.");
    catalogue.SetMessage(MessageId::BootBlockMismatchFlashIncluding,
                         "BOOTBLOCK MISMATCH. FLASH INCLUDING BOOTBLOCK (HIGHLY RECOMMENDED) [Y,N]?");
    catalogue.SetMessage(MessageId::NotEnoughMemory, "Not enough free memory.");
    catalogue.SetMessage(MessageId::ChipLabel, "              Flash ROM chip: ");
    catalogue.SetMessage(MessageId::UnknownChip, "UNKNOWN");
    catalogue.SetMessage(MessageId::OrganisationLabel, "                Organisation: ");
    catalogue.SetMessage(MessageId::OrganisationNotAvailable, "N/A (Is write protect disabled?)");
    catalogue.SetMessage(MessageId::Sectored, "sectored: ");
    catalogue.SetMessage(MessageId::PagesOf, " pages of ");
    catalogue.SetMessage(MessageId::Bytes, " bytes");
    catalogue.SetMessage(MessageId::BulkErase, "bulk erase");
    catalogue.SetMessage(MessageId::SectorsOf, " sectors of ");
    catalogue.SetMessage(MessageId::UnknownFlashChip, "Unknown flash chip !");
    catalogue.SetMessage(MessageId::ChipsetLabel, "                 PCI chipset: ");
    catalogue.SetMessage(MessageId::LastWriteStatusLabel, "           Last write status: ");
    catalogue.SetMessage(MessageId::NotAvailable, "not available");
    catalogue.SetMessage(MessageId::UnableToReadFile, "Unable to read file!\a");
    catalogue.SetMessage(MessageId::UnableToWriteFile, "Unable to write file!\a");
    catalogue.SetMessage(MessageId::SelectedCardLabel, "           Selected PCI card: ");
    catalogue.SetMessage(MessageId::MemoryLabel, "Memory: ");
    catalogue.SetMessage(MessageId::RomBaseLabel, "ROM base: ");
    catalogue.SetMessage(MessageId::MemoryDumpAt, ", memory dump at ");
    catalogue.SetMessage(MessageId::BackToMainMenu,
                         "\xAE"
                         " Back to main menu");
    catalogue.SetMessage(MessageId::SaveCmosData, "Save CMOS data to file");
    catalogue.SetMessage(MessageId::RestoreCmosData, "Restore CMOS data from file");
    catalogue.SetMessage(MessageId::FlashWithoutBootBlock, "Flash BIOS image WITHOUT bootblock");
    catalogue.SetMessage(MessageId::WriteBootBlock, "Write boot block to file");
    catalogue.SetMessage(MessageId::FlashBootBlock, "Flash bootblock to Flash ROM");
    catalogue.SetMessage(MessageId::WriteBackupImage, "Write backup BIOS image to file");
    catalogue.SetMessage(MessageId::FlashIncludingBootBlock, "Flash BIOS image INCLUDING bootblock");
    catalogue.SetMessage(MessageId::FlashBackupImage, "Flash backup BIOS image to Flash ROM");
    catalogue.SetMessage(MessageId::ClearCmosData, "Clear CMOS data");
    catalogue.SetMessage(MessageId::RestoreBackupCmosData, "Restore backup CMOS data");
    catalogue.SetMessage(MessageId::AdvancedSubmenu, "ADVANCED submenu \xAF");
    catalogue.SetMessage(MessageId::BaseNeedsFiveHexDigits, "-BASE option must be followed by at least 5 hex digits");
    catalogue.SetMessage(MessageId::Quit, "Quit");
    catalogue.SetMessage(MessageId::LastWriteFailedQuit, "LAST FLASH WRITE WAS UNSUCCESFULL. QUIT ANYHOW [Y/N]?\a");
    catalogue.SetMessage(MessageId::FileErrorEnd, " !\a");
    catalogue.SetMessage(MessageId::BootBlockSizeInvalid, "Invalid file size - must be exactly 8K !\a");
    catalogue.SetMessage(MessageId::BeforeCmos, "");
    catalogue.SetMessage(MessageId::InvalidFileSize, "Invalid file size - must be exactly ");
    catalogue.SetMessage(MessageId::BytesEnd, " bytes !\a");
    catalogue.SetMessage(MessageId::RedetectFlashRom, "Redetect Flash ROM");
    catalogue.SetMessage(MessageId::CmosSubmenu, "CMOS submenu \xAF");
    catalogue.SetMessage(MessageId::YesNoKeys, "YN");
    catalogue.SetMessage(MessageId::ForceNeedsFourHexDigits, "-FORCE option must be followed by 4 hex digits");
    catalogue.SetMessage(MessageId::HelpChipList,
                         "-CHIPLIST       Show list of supported flash chips with their numbers");
    catalogue.SetMessage(MessageId::HelpForce, "-FORCE xxxx     Force using routines for chip xxxx (4 hex digits)");
    catalogue.SetMessage(MessageId::HelpSave, "-SAVE fname     Write current bios image to file fname");
    catalogue.SetMessage(MessageId::NotUnderWindows, "This program can't be run under Windows.");
    catalogue.SetMessage(MessageId::NoPciBus, "PCI bus not found or not responding.");
    catalogue.SetMessage(MessageId::NoCtFlasher, "c't Flasher not found.");
    catalogue.SetMessage(MessageId::HintFlashWithoutBootBlock,
                         "Flash BIOS image from file to Flash ROM without BootBlock");
    catalogue.SetMessage(MessageId::HintWriteBootBlock, "Write BootBlock to file");
    catalogue.SetMessage(MessageId::HintFlashBootBlock, "Flash BootBlock from file to Flash ROM");
    catalogue.SetMessage(MessageId::HintSaveCmos, "Save current CMOS settings to file");
    catalogue.SetMessage(MessageId::HintRestoreCmos, "Restore CMOS settings from file");
    catalogue.SetMessage(MessageId::HintClearCmos, "Clear CMOS settings");
    catalogue.SetMessage(MessageId::HintRestoreBackupCmos, "Restore backup CMOS settings from memory");
    catalogue.SetMessage(MessageId::HintWriteBackupImage, "Write backup BIOS image from memory to file");
    catalogue.SetMessage(MessageId::HintFlashIncludingBootBlock,
                         "Flash BIOS image from file to Flash ROM including BootBlock");
    catalogue.SetMessage(MessageId::HintFlashBackupImage, "Flash backup BIOS image from memory to Flash ROM");
    catalogue.SetMessage(MessageId::HintRedetect, "Detect Flash ROM type and read its contents to backup in memory");
    catalogue.SetMessage(MessageId::HintCmosSubmenu, "Enter CMOS settings submenu...");
    catalogue.SetMessage(MessageId::HintAdvancedSubmenu, "Enter Advanced submenu...");
    catalogue.SetMessage(MessageId::HintQuit, "Exit RomSmith");
    catalogue.SetMessage(MessageId::HintBackToMainMenu, "Return back to main menu");
    catalogue.SetMessage(MessageId::HelpCmosSaveRestore,
                         "-CMOSS/R fname  Save/restore CMOS settings to/from file fname");
    catalogue.SetMessage(MessageId::HelpBase, "-BASE xxxxx     Set ROM Base to address xxxxx (at least 5 hex digits)");
    catalogue.SetMessage(MessageId::HelpCmosClear, "-CMOSC          Clears CMOS settings");
    catalogue.SetMessage(MessageId::HelpQuit, "-QUIT           Quits (e.g. ROMSMITH -SAVE BACKUP.BIN -QUIT)");
    catalogue.SetMessage(MessageId::PciRomParameters,
                         "-PCIROM must have either zero or three parameters (BUS, DEV, FUN)");
    catalogue.SetMessage(MessageId::HelpRepair, "-REPAIR         Repair erased chip ID (Winbond and SST chips)");
    catalogue.SetMessage(MessageId::RepairNeedsForce, "-REPAIR must be preceded by -FORCE parameter with correct ID");
    catalogue.SetMessage(MessageId::RepairOnlyWinbondSst, "Only Winbond and SST chips can be repaired");
    catalogue.SetMessage(MessageId::HelpUnlock, "-UNLOCK         Unlock locked bootblocks (e.g. on W29C020)");
}

}  // namespace romsmith::shell
