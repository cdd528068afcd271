/*
 * Binds each JEDEC maker code to its identify routine and chip-table accessor in one constant
 * array, which AllMakers exposes as a view and RegisterAllMakers walks from top to bottom, handing
 * code and routine to the registry.
 */
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

// Rows stand in registration order, not code order (0x89 precedes 0x1F), so sorting them would
// change the sequence the registry receives.
constexpr MakerUnit kMakers[] = {
    {0x89, IdentifyIntel, IntelChips},
    {0x1F, IdentifyAtmel, AtmelChips},
    {0xBF, IdentifySst, SstChips},
    {0xDA, IdentifyWinbond, WinbondChips},
    {0x01, IdentifyAmd, AmdChips},
    {0x31, IdentifyCatalyst, CatalystChips},
    {0xC2, IdentifyMacronix, MacronixChips},
    {0x37, IdentifyAmic, AmicChips},
    {0x52, IdentifyAlliance, AllianceChips},
    {0xD5, IdentifyIssi, IssiChips},
    {0x40, IdentifyMoselVitelic, MoselVitelicChips},
    {0x1C, IdentifyEon, EonChips},
    {0x9D, IdentifyPmc, PmcChips},
    {0xAD, IdentifyHyundai, HyundaiChips},
    {0x7F, IdentifyImt, ImtChips},
    {0x20, IdentifyStMicro, StMicroChips},
    {0x97, IdentifyTexasInstruments, TexasInstrumentsChips},
    {0x04, IdentifyFujitsu, FujitsuChips},
    {0xB0, IdentifySharp, SharpChips},
};

}  // namespace

std::span<const MakerUnit> AllMakers() { return kMakers; }

void RegisterAllMakers(MakerRegistry& registry) {
    for (const MakerUnit& maker : kMakers) registry.RegisterMaker(maker.MakerId, maker.Identify);
}

}  // namespace romsmith
