#include "chipset/write_enable_methods.h"

#include "chipset/chipset_registers.h"

namespace romsmith {

namespace {

using namespace chipset_registers;

constexpr MethodStep NorthSet(uint8_t reg, std::string_view label, uint32_t set) {
    return {.target = StepTarget::NorthPci, .reg = reg, .label = label, .set = set};
}

constexpr MethodStep NorthClear(uint8_t reg, std::string_view label, uint32_t clear) {
    return {.target = StepTarget::NorthPci, .reg = reg, .label = label, .clear = clear};
}

constexpr MethodStep SouthSet(uint8_t reg, std::string_view label, uint32_t set) {
    return {.target = StepTarget::SouthPci, .reg = reg, .label = label, .set = set};
}

// A step of which only write_bits grant writes; its other bits widen the
// decoded flash range.
constexpr MethodStep WritesThrough(MethodStep step, uint32_t write_bits) {
    step.write_bits = write_bits;
    return step;
}

constexpr MethodStep SouthClear(uint8_t reg, std::string_view label, uint32_t clear) {
    return {.target = StepTarget::SouthPci, .reg = reg, .label = label, .clear = clear};
}

constexpr MethodStep SouthChange(uint8_t reg, std::string_view label, uint32_t clear, uint32_t set) {
    return {.target = StepTarget::SouthPci, .reg = reg, .label = label, .clear = clear, .set = set};
}

constexpr MethodStep Internal(uint16_t index_port, uint16_t data_port, uint8_t reg, std::string_view label,
                              uint8_t clear, uint8_t set) {
    return {.target = StepTarget::IndexData,
            .reg = reg,
            .label = label,
            .clear = clear,
            .set = set,
            .port = index_port,
            .data_port = data_port};
}

constexpr MethodStep Fixed(uint16_t index_port, uint16_t data_port, uint8_t reg, uint8_t value) {
    return {.kind = StepKind::FixedWrite,
            .target = StepTarget::IndexData,
            .reg = reg,
            .set = value,
            .port = index_port,
            .data_port = data_port};
}

constexpr MethodStep SioRegister(uint8_t reg, std::string_view label, uint8_t clear, uint8_t set) {
    return {.target = StepTarget::SuperIo, .reg = reg, .label = label, .clear = clear, .set = set};
}

constexpr MethodStep Bracket(StepKind kind) { return {.kind = kind, .target = StepTarget::SuperIo}; }

// A step with its own log prefix (and restore prefix, when that differs).
constexpr MethodStep Prefixed(MethodStep step, std::string_view prefix, std::string_view restore_prefix = {}) {
    step.prefix = prefix;
    step.restore_prefix = restore_prefix;
    return step;
}

// --- North methods -------------------------------------------------------------

constexpr MethodStep kViaOld[] = {Internal(via_old::kIndexPort, via_old::kDataPort, via_old::kRomControl,
                                           "internal reg $11", 0, via_old::kRomWriteEnable)};
constexpr MethodStep kSisOld[] = {NorthSet(sis_old::kRomControl, "reg $D0", sis_old::kRomWriteAndDecode)};
constexpr MethodStep kAliOldM1451[] = {NorthClear(ali_old::kM1451RomControl, "reg $4C", ali_old::kM1451RomProtect)};
constexpr MethodStep kAliOldM1489[] = {
    Fixed(ali_old::kIndexPort, ali_old::kDataPort, ali_old::kM1489Lock, ali_old::kM1489Unlock),
    Internal(ali_old::kIndexPort, ali_old::kDataPort, ali_old::kM1489RomDecode, "internal reg $12", 0,
             ali_old::kM1489RomDecodeBits),
    Internal(ali_old::kIndexPort, ali_old::kDataPort, ali_old::kM1489RomWrite, "internal reg $21", 0,
             ali_old::kM1489RomWriteEnable),
    Internal(ali_old::kIndexPort, ali_old::kDataPort, ali_old::kM1489Bank, "internal reg $2B", 0,
             ali_old::kM1489BankEnable),
    Fixed(ali_old::kIndexPort, ali_old::kDataPort, ali_old::kM1489Lock, ali_old::kM1489Relock),
};
constexpr MethodStep kCypressOld[] = {Internal(cypress::kIndexPort, cypress::kDataPort, cypress::kCy599RomControl,
                                               "internal reg $12", cypress::kCy599RomProtect, 0)};

// --- South methods -------------------------------------------------------------

constexpr uint32_t kIntelBase = intel_piix::kBiosWriteEnable | intel_piix::kLowerBiosEnable;
constexpr MethodStep kIntel[] = {
    WritesThrough(SouthSet(intel_piix::kXbcs, "reg $4C", kIntelBase), intel_piix::kBiosWriteEnable)};
constexpr MethodStep kIntelPiix[] = {
    WritesThrough(SouthSet(intel_piix::kXbcs, "reg $4C", kIntelBase | intel_piix::kExtendedBiosEnable),
                  intel_piix::kBiosWriteEnable)};
constexpr MethodStep kIntelPiix4[] = {
    WritesThrough(SouthSet(intel_piix::kXbcs, "reg $4C",
                           kIntelBase | intel_piix::kExtendedBiosEnable | intel_piix::kOneMegExtendedBiosEnable),
                  intel_piix::kBiosWriteEnable)};
constexpr MethodStep kIntelSio[] = {
    SouthSet(intel_sio::kUbcsa, "reg $4C", intel_sio::kLowerBiosEnable | intel_sio::kExtendedBiosEnable)};
constexpr MethodStep kIntel8xx[] = {
    SouthSet(intel_ich::kBiosCntl, "reg $4C", intel_ich::kBiosWriteEnable),
    WritesThrough(SouthSet(intel_ich::kFwhDecEn1, "reg $E0", intel_ich::kFwhDecodeAllRanges), 0)};
constexpr MethodStep kIntel9xx[] = {
    SouthSet(intel_ich6::kBiosCntl, "reg $DC", intel_ich6::kBiosWriteEnable),
    WritesThrough(SouthSet(intel_ich6::kFwhDecEn1, "reg $D8", intel_ich6::kFwhDecodeAllRanges), 0)};
constexpr MethodStep kVt8233[] = {
    SouthSet(via_vt8233::kRomControl, "reg $40", via_vt8233::kRomDecodeAllRanges | via_vt8233::kRomWriteEnable)};
constexpr MethodStep kViaAmd[] = {
    SouthSet(via_amd::kIsaControl, "reg $40", via_amd::kRomDecodeUpper | via_amd::kRomWriteEnable)};
constexpr MethodStep kViaAmdExtended[] = {
    SouthSet(via_amd::kIsaControl, "reg $40",
             via_amd::kRomDecodeUpper | via_amd::kRomDecodeExtended | via_amd::kRomWriteEnable)};
constexpr MethodStep kAliDecode = SouthSet(ali::kBiosDecode, "reg $44", ali::kBiosDecodeAndWrite);
constexpr MethodStep kAliWrite = SouthClear(ali::kIsaControl, "reg $40", ali::kRomWriteProtect);
constexpr MethodStep kAli[] = {kAliDecode, kAliWrite};
constexpr MethodStep kAliA17[] = {kAliDecode, kAliWrite, SouthSet(ali::kGpoControl, "reg $78", ali::kGpoEnable),
                                  SouthSet(ali::kGpoSelect, "reg $7C", ali::kGpoSelectA17)};
constexpr MethodStep kSisBase = SouthChange(sis::kBiosControl, "reg $40", sis::kBiosProtect, sis::kBiosWriteAndDecode);
constexpr MethodStep SisInternal(uint8_t reg, std::string_view label, std::string_view prefix) {
    return Prefixed(
        Internal(sis::kIndexPort, sis::kDataPort, reg, label, sis::kInternalProtect, sis::kInternalWriteEnable),
        prefix);
}
constexpr MethodStep kSis1[] = {kSisBase, SisInternal(0x80, "internal reg $80", "SiS method 1: "),
                                SisInternal(0x70, "internal reg $70", "SiS method 1: ")};
constexpr MethodStep kSis2[] = {kSisBase, SisInternal(0x50, "internal reg $50", "SiS method 2: ")};
constexpr MethodStep kSis3[] = {
    kSisBase, Prefixed(SouthChange(sis::kBiosControl2, "reg $44", sis::kMethod3Protect, sis::kMethod3WriteEnable),
                       "SiS method 3: ", "SiS method 3/4: ")};
constexpr MethodStep kSis4[] = {
    kSisBase, Prefixed(SouthChange(sis::kBiosControl2, "reg $44", sis::kMethod4Protect, sis::kMethod4WriteEnable),
                       "SiS method 4: ", "SiS method 3/4: ")};
constexpr MethodStep kSmsc[] = {SouthSet(smsc::kXbcs, "reg $4C", smsc::kBiosWriteAndDecode)};
constexpr MethodStep kWinbond[] = {
    SouthChange(winbond::kBiosControl, "reg $4C", ~winbond::kKept, winbond::kBiosWriteAndDecode)};
constexpr MethodStep kIte1[] = {SouthClear(ite::kIt8872RomControl, "reg $44", ite::kIt8872RomProtect)};
constexpr MethodStep kIte2[] = {SouthSet(ite::kIt8888RomControl, "reg $50", ite::kIt8888RomWriteAndDecode)};
constexpr MethodStep kReliance[] = {SouthSet(reliance::kRomControl, "reg $40", reliance::kRomWriteEnable),
                                    SouthSet(reliance::kRomDecode, "reg $70", reliance::kRomDecodeUpper),
                                    {.target = StepTarget::IoPort,
                                     .label = "internal reg $C6F",
                                     .set = reliance::kPortWriteEnable,
                                     .port = reliance::kWriteEnablePort,
                                     .restore = StepRestore::ClearSet}};
constexpr MethodStep kPicoPower[] = {Internal(picopower::kIndexPort, picopower::kDataPort, picopower::kRomControl,
                                              "internal reg $03", 0, picopower::kRomWriteEnable)};
constexpr MethodStep kCyrix[] = {SouthSet(cyrix::kRomControl, "reg $50", cyrix::kRomWriteAndDecode)};
constexpr MethodStep kOpti[] = {
    SouthSet(opti::kRomWriteControl, "reg $44", opti::kRomWriteEnable),
    SouthChange(opti::kRomDecode, "reg $48", opti::kRomDecodeByte, opti::kRomDecodeAllRanges)};
constexpr MethodStep kUtron[] = {
    SouthChange(utron::kRomControl, "reg $60", utron::kRomProtect, utron::kRomWriteEnable)};
constexpr MethodStep kUmc[] = {SouthClear(umc::kRomControl, "reg $44", umc::kRomProtect)};
constexpr MethodStep kCypress[] = {SouthSet(cypress::kCy693RomControl, "reg $44", cypress::kCy693RomWriteAndDecode)};
constexpr MethodStep kNforce1[] = {
    SouthSet(nforce::kMcpRomControl, "reg $44", nforce::kMcpRomWriteEnable),
    SouthChange(nforce::kMcpRomDecode, "reg $70", nforce::kMcpRomDecodeRanges, nforce::kMcpRomDecodeUpper),
    SouthClear(nforce::kMcpProtectedRanges[0], "reg $74", 0xFFFFFFFF),
    SouthClear(nforce::kMcpProtectedRanges[1], "reg $78", 0xFFFFFFFF),
    SouthClear(nforce::kMcpProtectedRanges[2], "reg $7C", 0xFFFFFFFF)};
constexpr MethodStep kNforce2[] = {SouthSet(nforce::kLpcRomControl, "reg $6C", nforce::kLpcRomWriteEnable),
                                   SouthClear(nforce::kLpcRomProtect, "reg $90", nforce::kLpcRomProtectByte)};

// --- LPC methods -----------------------------------------------------------------

constexpr MethodStep kIteLpc[] = {Bracket(StepKind::SioEnter),
                                  SioRegister(super_io::kFlashControl, "reg $24", 0, super_io::kIteFlashWriteAndDecode),
                                  Bracket(StepKind::SioExitIte)};
constexpr MethodStep kWinbondLpc[] = {Bracket(StepKind::SioEnter),
                                      SioRegister(super_io::kFlashControl, "reg $24", super_io::kWinbondFlashDecodeBits,
                                                  super_io::kWinbondFlashWriteAndDecode),
                                      Bracket(StepKind::SioExitWinbond)};

using enum MethodExtra;
using North = NorthMethodCode;
using South = SouthMethodCode;
using Lpc = LpcMethodCode;

constexpr MethodRow kMethods[] = {
    {.method = North::ViaOld, .prefix = "VIA old method: ", .steps = kViaOld},
    {.method = North::SisOld, .prefix = "SiS old method: ", .steps = kSisOld},
    {.method = North::AliOldM1451, .prefix = "ALi old method: ", .before = HookedReadRoute, .steps = kAliOldM1451},
    {.method = North::AliOldM1489, .prefix = "ALi old method: ", .before = Banked64Route, .steps = kAliOldM1489},
    {.method = North::CypressOld, .prefix = "Cypress old method: ", .steps = kCypressOld},

    {.method = South::Intel, .prefix = "Intel method: ", .steps = kIntel},
    // XBCS: the extended BIOS range FFF80000h-FFFDFFFFh and the top 128 KB.
    {.method = South::IntelPiix, .prefix = "Intel method: ", .steps = kIntelPiix, .decoded_kb = 512},
    // The PIIX4's 1-Meg extended BIOS range adds FFF00000h-FFF7FFFFh.
    {.method = South::IntelPiix4,
     .prefix = "Intel method: ",
     .steps = kIntelPiix4,
     .after = BoardPiixGpo,
     .decoded_kb = 1024},
    {.method = South::IntelPiix4With430Tx, .prefix = "Intel method: ", .steps = kIntelPiix4, .decoded_kb = 1024},
    // UBCSA: the extended BIOS range FFF80000h-FFFDFFFFh and the top 128 KB.
    {.method = South::IntelSio, .prefix = "Intel method: ", .steps = kIntelSio, .decoded_kb = 512},
    // FWH_DEC_EN1 with every range on: the 4 MB FFC00000h-FFFFFFFFh.
    {.method = South::Intel8xx,
     .prefix = "Intel 8xx method: ",
     .steps = kIntel8xx,
     .after = BoardIchGpio,
     .decoded_kb = 4096},
    {.method = South::Vt8233, .prefix = "VT8233 method: ", .steps = kVt8233, .after = BoardVt8233},
    {.method = South::ViaAmd, .prefix = "VIA/AMD method: ", .steps = kViaAmd, .after = BoardVia686Gpo},
    {.method = South::ViaAmdExtended, .prefix = "VIA/AMD method: ", .steps = kViaAmdExtended, .after = BoardVia686Gpo},
    {.method = South::Ali, .prefix = "ALi method: ", .steps = kAli},
    {.method = South::AliA17, .prefix = "ALi method: ", .steps = kAliA17, .after = AliA17},
    {.method = South::Sis1, .prefix = "SiS method: ", .steps = kSis1},
    {.method = South::Sis2, .prefix = "SiS method: ", .steps = kSis2},
    {.method = South::Sis3, .prefix = "SiS method: ", .steps = kSis3},
    {.method = South::Sis4, .prefix = "SiS method: ", .steps = kSis4},
    {.method = South::Smsc, .prefix = "SMSC method: ", .steps = kSmsc},
    {.method = South::Winbond, .prefix = "Winbond method: ", .steps = kWinbond},
    {.method = South::Ite1, .prefix = "ITE method 1: ", .steps = kIte1},
    {.method = South::Ite2, .prefix = "ITE method 2: ", .steps = kIte2},
    {.method = South::Reliance, .prefix = "Reliance method: ", .steps = kReliance},
    {.method = South::PicoPower, .prefix = "PicoPower method: ", .steps = kPicoPower},
    {.method = South::Cyrix, .prefix = "Cyrix method: ", .steps = kCyrix},
    {.method = South::Opti, .prefix = "OPTi method: ", .steps = kOpti},
    {.method = South::Utron, .prefix = "Utron method: ", .steps = kUtron},
    {.method = South::Umc, .prefix = "UMC method: ", .changed_lines = false, .steps = kUmc},
    {.method = South::Cypress, .prefix = "Cypress method: ", .changed_lines = false, .steps = kCypress},
    {.method = South::Nforce1, .prefix = "nForce method: ", .changed_lines = false, .steps = kNforce1},
    {.method = South::Nforce2, .prefix = "nForce method: ", .changed_lines = false, .steps = kNforce2},
    // FWH_DEC_EN1 with every range on: FFC00000h-FFFFFFFFh, and 8 MB lower
    // down for the firmware hubs of the other IDs.
    {.method = South::Intel9xx, .prefix = "Intel 9xx method: ", .steps = kIntel9xx, .decoded_kb = 4096},

    {.method = Lpc::IteLpc, .prefix = "ITE LPC method: ", .steps = kIteLpc},
    {.method = Lpc::WinbondLpc, .prefix = "Winbond LPC method: ", .steps = kWinbondLpc},
};

}  // namespace

std::span<const MethodRow> MethodTable() { return kMethods; }

const MethodRow* FindMethodRow(MethodCode method) {
    for (const MethodRow& row : kMethods)
        if (row.method == method) return &row;
    return nullptr;
}

uint32_t DecodedFlashBytes(const ChipsetInfo& chipset) {
    const MethodRow* row = FindMethodRow(chipset.SouthMethod);
    return row ? uint32_t(row->decoded_kb) * 1024 : 0;
}

}  // namespace romsmith
