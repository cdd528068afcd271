#pragma once
// The 19 chip makers: each one's table and identify routine, and their
// registration in the fixed order that every walk and the chip list follow.
#include <cstdint>
#include <span>

#include "flash/flash_chip.h"
#include "flash/maker_registry.h"
#include "flash/makers/chip_row.h"

namespace romsmith {

std::span<const ChipRow> IntelChips();
bool IdentifyIntel(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> AtmelChips();
bool IdentifyAtmel(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> SstChips();
bool IdentifySst(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> WinbondChips();
bool IdentifyWinbond(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> AmdChips();
bool IdentifyAmd(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> CatalystChips();
bool IdentifyCatalyst(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> MacronixChips();
bool IdentifyMacronix(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> AmicChips();
bool IdentifyAmic(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> AllianceChips();
bool IdentifyAlliance(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> IssiChips();
bool IdentifyIssi(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> MoselVitelicChips();
bool IdentifyMoselVitelic(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> EonChips();
bool IdentifyEon(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> PmcChips();
bool IdentifyPmc(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> HyundaiChips();
bool IdentifyHyundai(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> ImtChips();
bool IdentifyImt(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> StMicroChips();
bool IdentifyStMicro(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> TexasInstrumentsChips();
bool IdentifyTexasInstruments(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> FujitsuChips();
bool IdentifyFujitsu(uint8_t device_code, FlashChip& chip);

std::span<const ChipRow> SharpChips();
bool IdentifySharp(uint8_t device_code, FlashChip& chip);

struct MakerUnit {
    uint8_t MakerId;  // JEDEC maker code
    IdentifyRoutine Identify;
    std::span<const ChipRow> (*Chips)();
};

// In registration order: Intel, Atmel, SST, Winbond, AMD, Catalyst, Macronix,
// AMIC, Alliance, ISSI, Mosel Vitelic, EON, PMC, Hyundai, IMT,
// STMicroelectronics, Texas Instruments, Fujitsu, SHARP.
std::span<const MakerUnit> AllMakers();

void RegisterAllMakers(MakerRegistry& registry);

}  // namespace romsmith
