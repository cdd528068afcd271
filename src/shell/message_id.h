#pragma once
// The name of every catalogue text the shell shows, with its number. The
// number is the text's slot in every language; the name says what it shows.
// The list is written once, here: the enum and the list of every id come
// from it, so no name can lack a number and no check can miss a name.
#include <array>
#include <cstdint>

namespace romsmith::shell {

#define ROMSMITH_SHELL_MESSAGES(M)         \
    M(BlankingInProgress, 1)               \
    M(FlashingInProgress, 2)               \
    M(VerifyingData, 3)                    \
    M(VerifyErrorRetry, 4)                 \
    M(BootBlockMismatchProceed, 5)         \
    M(ImageFileName, 6)                    \
    M(UnableToCreateFile, 7)               \
    M(UnableToOpenFile, 8)                 \
    M(FileSizeMismatch, 9)                 \
    M(FlashIncludingBootBlockProceed, 10)  \
    M(StatusError, 11)                     \
    M(StatusSuccess, 12)                   \
    M(DataFileName, 18)                    \
    M(BootBlockFileName, 19)               \
    M(FlashBackupImageProceed, 20)         \
    M(LoseBiosSettingsProceed, 21)         \
    M(Cleared, 22)                         \
    M(BytesOfCmosRam, 23)                  \
    M(ErrorClearingCmos, 24)               \
    M(HelpReboot, 25)                      \
    M(ErrorWritingCmos, 26)                \
    M(RestoreBackupCmosProceed, 27)        \
    M(BytesOfCmosRamWritten, 28)           \
    M(MissingFileName, 29)                 \
    M(HelpHelp, 30)                        \
    M(HelpFlashFile, 31)                   \
    M(HelpCtFlash, 32)                     \
    M(HelpLog, 33)                         \
    M(HelpPciRom, 34)                      \
    M(HelpPciRomDevice, 35)                \
    M(HelpAmiAsus, 36)                     \
    M(NoExtendedMemory, 37)                \
    M(NotA486OrV86, 38)                    \
    M(SelectPciCard, 39)                   \
    M(CardBus, 40)                         \
    M(CardDevice, 41)                      \
    M(CardFunction, 42)                    \
    M(CardListQuit, 43)                    \
    M(CardSelectPrompt, 44)                \
    M(NoPciCardWithRom, 45)                \
    M(BootBlockMismatchFlashIncluding, 49) \
    M(NotEnoughMemory, 50)                 \
    M(ChipLabel, 51)                       \
    M(UnknownChip, 52)                     \
    M(OrganisationLabel, 53)               \
    M(OrganisationNotAvailable, 54)        \
    M(Sectored, 55)                        \
    M(PagesOf, 56)                         \
    M(Bytes, 57)                           \
    M(BulkErase, 58)                       \
    M(SectorsOf, 59)                       \
    M(UnknownFlashChip, 60)                \
    M(ChipsetLabel, 61)                    \
    M(LastWriteStatusLabel, 62)            \
    M(NotAvailable, 63)                    \
    M(UnableToReadFile, 64)                \
    M(UnableToWriteFile, 65)               \
    M(SelectedCardLabel, 66)               \
    M(MemoryLabel, 68)                     \
    M(RomBaseLabel, 69)                    \
    M(MemoryDumpAt, 70)                    \
    M(BackToMainMenu, 79)                  \
    M(SaveCmosData, 80)                    \
    M(RestoreCmosData, 81)                 \
    M(FlashWithoutBootBlock, 82)           \
    M(WriteBootBlock, 83)                  \
    M(FlashBootBlock, 84)                  \
    M(WriteBackupImage, 85)                \
    M(FlashIncludingBootBlock, 86)         \
    M(FlashBackupImage, 87)                \
    M(ClearCmosData, 88)                   \
    M(RestoreBackupCmosData, 89)           \
    M(AdvancedSubmenu, 91)                 \
    M(BaseNeedsFiveHexDigits, 92)          \
    M(Quit, 93)                            \
    M(LastWriteFailedQuit, 94)             \
    M(FileErrorEnd, 95)                    \
    M(BootBlockSizeInvalid, 96)            \
    M(BeforeCmos, 97)                      \
    M(InvalidFileSize, 98)                 \
    M(BytesEnd, 99)                        \
    M(RedetectFlashRom, 100)               \
    M(CmosSubmenu, 101)                    \
    M(YesNoKeys, 105)                      \
    M(ForceNeedsFourHexDigits, 106)        \
    M(HelpChipList, 107)                   \
    M(HelpForce, 108)                      \
    M(HelpSave, 109)                       \
    M(NotUnderWindows, 110)                \
    M(NoPciBus, 111)                       \
    M(NoCtFlasher, 112)                    \
    M(HintFlashWithoutBootBlock, 115)      \
    M(HintWriteBootBlock, 116)             \
    M(HintFlashBootBlock, 117)             \
    M(HintSaveCmos, 118)                   \
    M(HintRestoreCmos, 119)                \
    M(HintClearCmos, 120)                  \
    M(HintRestoreBackupCmos, 121)          \
    M(HintWriteBackupImage, 122)           \
    M(HintFlashIncludingBootBlock, 123)    \
    M(HintFlashBackupImage, 124)           \
    M(HintRedetect, 125)                   \
    M(HintCmosSubmenu, 126)                \
    M(HintAdvancedSubmenu, 128)            \
    M(HintQuit, 129)                       \
    M(HintBackToMainMenu, 130)             \
    M(HelpCmosSaveRestore, 131)            \
    M(HelpBase, 132)                       \
    M(HelpCmosClear, 133)                  \
    M(HelpQuit, 134)                       \
    M(PciRomParameters, 135)               \
    M(HelpRepair, 136)                     \
    M(RepairNeedsForce, 137)               \
    M(RepairOnlyWinbondSst, 138)           \
    M(HelpUnlock, 139)

#define ROMSMITH_MESSAGE_ENUMERATOR(name, number) name = number,
// Each value is written out in the list, so moving an entry or adding one in the middle renumbers
// no other text. No name has the value 0, so a zero-initialised MessageId names no text:
// SetMessage ignores it and GetMessage returns an empty string.
enum class MessageId : uint16_t { ROMSMITH_SHELL_MESSAGES(ROMSMITH_MESSAGE_ENUMERATOR) };
#undef ROMSMITH_MESSAGE_ENUMERATOR

// Turns M(Quit, 93) into "MessageId::Quit,"; the number is dropped here because the enumerator
// already carries it. The array's length is deduced from its elements, so it follows the list
// without a count to maintain. Nothing sorts the elements: they stand in number order only as long
// as the list does.
#define ROMSMITH_MESSAGE_ELEMENT(name, number) MessageId::name,
// Every id the shell may ask for, in number order.
inline constexpr std::array kEveryMessageId{ROMSMITH_SHELL_MESSAGES(ROMSMITH_MESSAGE_ELEMENT)};
#undef ROMSMITH_MESSAGE_ELEMENT

#undef ROMSMITH_SHELL_MESSAGES

// A scoped enum does not convert to an integer by itself, so the cast is gathered here. The result
// indexes the catalogue's slots directly, without subtracting 1: Quit gives 93 and lands in
// slots_[93], which is why that array has one element more than kSlots.
constexpr uint16_t MessageNumber(MessageId id) { return uint16_t(id); }

}  // namespace romsmith::shell
