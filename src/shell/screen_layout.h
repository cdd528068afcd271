#pragma once
// The fixed places of the shell's 80x25 screen, rows and columns from 1.
// The status panel's labels start in column 2 and end in column 31, their
// values start in column 32. The menu area (rows 10 to 22) is the menu
// engine's; the shell's prompts, messages and questions use its rows 20 and
// 22, from column 11 where the progress area starts.
#include "ui/text_screen.h"

namespace romsmith::shell::layout {

constexpr int kTitleRow = 2;         // program name and version
constexpr int kChipRow = 5;          // chip name; the identification bytes at column 1
constexpr int kOrganisationRow = 6;  // organisation and size
constexpr int kTargetRow = 7;        // chipset, selected PCI card or c't Flasher
constexpr int kLastWriteRow = 8;     // last write status
constexpr int kBelowPanelRow = 9;    // the first row the PCI card list fills
constexpr int kMessageRow = 20;      // file-name prompts and status messages
constexpr int kQuestionRow = 22;     // yes/no questions and their results
constexpr int kRomBaseRow = 23;      // "ROM base: " line
constexpr int kMemoryRow = 24;       // "Memory: " line

constexpr int kLabelColumn = 2;
constexpr int kValueColumn = 32;
constexpr int kWorkColumn = 11;
constexpr int kPromptColumn = 18;

constexpr ScreenPos kTitle = FixedPlace(kTitleRow, 3);
constexpr ScreenPos kChipIdBytes = FixedPlace(kChipRow, 1);
constexpr ScreenPos kChipLabel = FixedPlace(kChipRow, kLabelColumn);
constexpr ScreenPos kOrganisationLabel = FixedPlace(kOrganisationRow, kLabelColumn);
constexpr ScreenPos kTargetLabel = FixedPlace(kTargetRow, kLabelColumn);
// "c't Flasher: " ends in column 31 as the other labels do.
constexpr ScreenPos kCtFlasherLabel = FixedPlace(kTargetRow, 19);
constexpr ScreenPos kLastWriteLabel = FixedPlace(kLastWriteRow, kLabelColumn);
constexpr ScreenPos kLastWriteValue = FixedPlace(kLastWriteRow, kValueColumn);
// File-name prompts and status messages start here.
constexpr ScreenPos kPrompt = FixedPlace(kMessageRow, kPromptColumn);
constexpr ScreenPos kMessageLine = FixedPlace(kMessageRow, 1);
constexpr ScreenPos kMessageArea = FixedPlace(kMessageRow, kWorkColumn);
constexpr ScreenPos kWideMessageArea = FixedPlace(kMessageRow, kLabelColumn);
constexpr ScreenPos kQuestion = FixedPlace(kQuestionRow, kWorkColumn);
// The questions whose text starts with nine blanks.
constexpr ScreenPos kWideQuestion = FixedPlace(kQuestionRow, kLabelColumn);
constexpr ScreenPos kRomBaseLine = FixedPlace(kRomBaseRow, 1);
constexpr ScreenPos kMemoryLine = FixedPlace(kMemoryRow, 1);

}  // namespace romsmith::shell::layout
