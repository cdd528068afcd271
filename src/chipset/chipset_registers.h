#pragma once
// The registers and bits the write-enable methods and the board steps
// change, one namespace per chipset family, named as the family's data
// sheet names them where it does. Configuration registers are given as the
// doubleword the methods read and write, so a bit of the byte at 4Eh is a
// bit from 16 up of the doubleword at 4Ch.
#include <cstdint>

namespace romsmith::chipset_registers {

constexpr uint32_t Bit(unsigned n) { return uint32_t(1) << n; }

// Intel PIIX, PIIX3 and PIIX4 (82371FB/SB/AB), function 0: the X-Bus chip
// select register XBCS at 4Eh-4Fh, beside the ISA recovery timer at 4Ch.
namespace intel_piix {
constexpr uint8_t kXbcs = 0x4C;
constexpr uint32_t kBiosWriteEnable = Bit(16 + 2);  // BIOSCS# write protect enable
constexpr uint32_t kLowerBiosEnable = Bit(16 + 6);
constexpr uint32_t kExtendedBiosEnable = Bit(16 + 7);        // not on the MPIIX
constexpr uint32_t kOneMegExtendedBiosEnable = Bit(16 + 9);  // PIIX4 only

// Function 3, power management: the I/O base PMBA and PMREGMISC, whose
// bit 0 turns the I/O space on; the general purpose outputs GPOREG lie
// at PMBA + 34h.
constexpr uint8_t kPmBase = 0x40;
constexpr uint8_t kPmRegMisc = 0x80;
constexpr uint32_t kPmIoSpaceEnable = Bit(0);
constexpr uint32_t kPmIoSpaceIndicator = Bit(0);  // of PMBA: reads 1
constexpr uint16_t kGpoRegister = 0x34;
}  // namespace intel_piix

// Intel 82378ZB SIO and 82379AB SIO.A: the utility bus chip select
// register A at 4Eh.
namespace intel_sio {
constexpr uint8_t kUbcsa = 0x4C;
constexpr uint32_t kLowerBiosEnable = Bit(16 + 6);
constexpr uint32_t kExtendedBiosEnable = Bit(16 + 7);
}  // namespace intel_sio

// Intel ICH to ICH5 LPC bridge (device 31, function 0): BIOS_CNTL at 4Eh,
// the firmware hub decode enable FWH_DEC_EN1 at E3h, the GPIO block.
namespace intel_ich {
constexpr uint8_t kBiosCntl = 0x4C;
constexpr uint32_t kBiosWriteEnable = Bit(16 + 0);  // BIOSWE
constexpr uint8_t kFwhDecEn1 = 0xE0;
constexpr uint32_t kFwhDecodeAllRanges = 0xFF000000;
constexpr uint8_t kGpioBase = 0x58;
constexpr uint32_t kGpioBaseAddress = 0x00007FC0;
constexpr uint8_t kGpioCntl = 0x5C;
constexpr uint32_t kGpioEnable = Bit(4);     // GPIO_EN
constexpr uint16_t kGpioLevel23To16 = 0x0E;  // the third byte of GP_LVL
}  // namespace intel_ich

// Intel ICH6 and later LPC bridges: BIOS_CNTL at DCh, FWH_DEC_EN1 at D8h.
namespace intel_ich6 {
constexpr uint8_t kBiosCntl = 0xDC;
constexpr uint32_t kBiosWriteEnable = Bit(0);  // BIOSWE
constexpr uint8_t kFwhDecEn1 = 0xD8;
constexpr uint32_t kFwhDecodeAllRanges = 0x0000FF0F;
}  // namespace intel_ich6

// VIA VT8233, VT8233A/C, VT8235, VT8237, VT8251: ROM write enable in 40h,
// the ROM decode ranges in 41h.
namespace via_vt8233 {
constexpr uint8_t kRomControl = 0x40;
constexpr uint32_t kRomWriteEnable = Bit(4);
constexpr uint32_t kRomDecodeAllRanges = 0x00007F00;
}  // namespace via_vt8233

// VIA VT82C586/596/686 and the AMD-756 and later south bridges: the ROM
// write enable in 40h, the ROM decode control in 43h.
namespace via_amd {
constexpr uint8_t kIsaControl = 0x40;
constexpr uint32_t kRomWriteEnable = Bit(0);
constexpr uint32_t kRomDecodeUpper = 0xC0000000;
constexpr uint32_t kRomDecodeExtended = Bit(24 + 5);  // VT82C596, VT82C686

// Function 4 of the VT82C686, power management: the I/O space enable in
// 41h, the I/O base in 48h, the general purpose outputs at base + 4Ch.
constexpr uint8_t kPmControl = 0x40;
constexpr uint32_t kPmIoSpaceEnable = Bit(15);
constexpr uint8_t kPmBase = 0x48;
constexpr uint32_t kPmBaseAddress = 0x0000FFFE;
constexpr uint16_t kGpoRegister = 0x4C;
}  // namespace via_amd

// VIA VT82C505, VT82C576M, VT82C685 host bridges, through ports A8h/A9h.
namespace via_old {
constexpr uint16_t kIndexPort = 0xA8, kDataPort = 0xA9;
constexpr uint8_t kRomControl = 0x11;
constexpr uint8_t kRomWriteEnable = 0x40;
}  // namespace via_old

// SiS 85C496 host bridge.
namespace sis_old {
constexpr uint8_t kRomControl = 0xD0;
constexpr uint32_t kRomWriteAndDecode = 0x000000F8;
}  // namespace sis_old

// SiS south bridges (5513, 5595, 950 and the 96x): the BIOS control in 40h
// and 44h, and the internal registers behind ports 22h/23h.
namespace sis {
constexpr uint8_t kBiosControl = 0x40;
constexpr uint32_t kBiosProtect = Bit(2);  // cleared
constexpr uint32_t kBiosWriteAndDecode = 0x0000000B;
constexpr uint16_t kIndexPort = 0x22, kDataPort = 0x23;
constexpr uint8_t kInternalProtect = 0x20;  // cleared in the internal registers
constexpr uint8_t kInternalWriteEnable = 0x04;
constexpr uint8_t kBiosControl2 = 0x44;
constexpr uint32_t kMethod3Protect = Bit(13), kMethod3WriteEnable = Bit(10);
constexpr uint32_t kMethod4Protect = Bit(15), kMethod4WriteEnable = Bit(14);
}  // namespace sis

// ALi M1451 and M1489 host bridges.
namespace ali_old {
constexpr uint8_t kM1451RomControl = 0x4C;
constexpr uint32_t kM1451RomProtect = 0xFF000000;  // cleared
// While a read of the ROM goes through the hooked route, 4Dh is cleared.
constexpr uint32_t kM1451ReadOpen = 0x00FF00FF;
constexpr uint16_t kIndexPort = 0x22, kDataPort = 0x23;
constexpr uint8_t kM1489Lock = 0x03;
constexpr uint8_t kM1489Unlock = 0xC5, kM1489Relock = 0x00;
constexpr uint8_t kM1489RomDecode = 0x12;
constexpr uint8_t kM1489RomDecodeBits = 0x11;
constexpr uint8_t kM1489RomWrite = 0x21;
constexpr uint8_t kM1489RomWriteEnable = 0x20;
// The 64 KB bank the F000h segment shows; the banked route switches it.
constexpr uint8_t kM1489Bank = 0x2B;
constexpr uint8_t kM1489BankEnable = 0x20;
}  // namespace ali_old

// ALi M15xx south bridges (M1523, M1533 and later).
namespace ali {
constexpr uint8_t kBiosDecode = 0x44;
constexpr uint32_t kBiosDecodeAndWrite = 0x47000000;
constexpr uint8_t kIsaControl = 0x40;
constexpr uint32_t kRomWriteProtect = Bit(2);  // cleared
constexpr uint8_t kGpoControl = 0x78;
constexpr uint32_t kGpoEnable = Bit(12);
constexpr uint8_t kGpoSelect = 0x7C;
constexpr uint32_t kGpoSelectA17 = Bit(24);
// Strap register: bit 4 set where the board drives the chip's A17 from the
// PMU's output, bit 19 of PMU register C0h.
constexpr uint8_t kStraps = 0x54;
constexpr uint32_t kA17FromPmu = Bit(4);
constexpr uint16_t kPmuDevice = 0x7101;
constexpr uint8_t kPmuGpo = 0xC0;
}  // namespace ali

// SMSC SLC90E66 (the PIIX4 register layout).
namespace smsc {
constexpr uint8_t kXbcs = 0x4C;
constexpr uint32_t kBiosWriteAndDecode = 0x02C40000;
}  // namespace smsc

// Winbond W83C553F/4F: only bits 8-15 of 4Ch stay (bit 13 cleared, bits
// 12, 14 and 15 set); the other three bytes are written as zero.
namespace winbond {
constexpr uint8_t kBiosControl = 0x4C;
constexpr uint32_t kKept = 0x0000DF00;
constexpr uint32_t kBiosWriteAndDecode = 0x0000D000;
}  // namespace winbond

// ITE IT8871F/2F and IT8888F.
namespace ite {
constexpr uint8_t kIt8872RomControl = 0x44;
constexpr uint32_t kIt8872RomProtect = Bit(15);  // cleared
constexpr uint8_t kIt8888RomControl = 0x50;
constexpr uint32_t kIt8888RomWriteAndDecode = 0xE0000000;
}  // namespace ite

// ServerWorks (Reliance) OSB4: two configuration registers and the byte
// port C6Fh.
namespace reliance {
constexpr uint8_t kRomControl = 0x40;
constexpr uint32_t kRomWriteEnable = Bit(9);
constexpr uint8_t kRomDecode = 0x70;
constexpr uint32_t kRomDecodeUpper = Bit(7);
constexpr uint16_t kWriteEnablePort = 0x0C6F;
constexpr uint8_t kPortWriteEnable = 0x40;
}  // namespace reliance

// PicoPower Vesuvius, through ports 24h/26h.
namespace picopower {
constexpr uint16_t kIndexPort = 0x24, kDataPort = 0x26;
constexpr uint8_t kRomControl = 0x03;
constexpr uint8_t kRomWriteEnable = 0x40;
}  // namespace picopower

// Cyrix Cx5510/5520/5530 and the Geode companions.
namespace cyrix {
constexpr uint8_t kRomControl = 0x50;
constexpr uint32_t kRomWriteAndDecode = 0x00060000;
}  // namespace cyrix

// OPTi 82C558 and 82C568.
namespace opti {
constexpr uint8_t kRomWriteControl = 0x44;
constexpr uint32_t kRomWriteEnable = Bit(31);
constexpr uint8_t kRomDecode = 0x48;
constexpr uint32_t kRomDecodeByte = 0xFF000000;  // replaced
constexpr uint32_t kRomDecodeAllRanges = 0x3F000000;
}  // namespace opti

// Utron (HiNT VXPro-II) south bridge.
namespace utron {
constexpr uint8_t kRomControl = 0x60;
constexpr uint32_t kRomProtect = Bit(12);  // cleared
constexpr uint32_t kRomWriteEnable = Bit(1);
}  // namespace utron

// UMC UM8886BF.
namespace umc {
constexpr uint8_t kRomControl = 0x44;
constexpr uint32_t kRomProtect = Bit(30);  // cleared
}  // namespace umc

// Cypress CY82C599 host bridge (ports 22h/23h) and CY82C693 south bridge.
namespace cypress {
constexpr uint16_t kIndexPort = 0x22, kDataPort = 0x23;
constexpr uint8_t kCy599RomControl = 0x12;
constexpr uint8_t kCy599RomProtect = 0x10;  // cleared
constexpr uint8_t kCy693RomControl = 0x44;
constexpr uint32_t kCy693RomWriteAndDecode = 0xE0000000;
}  // namespace cypress

// nVidia nForce (MCP) and nForce2 and later LPC bridges.
namespace nforce {
constexpr uint8_t kMcpRomControl = 0x44;
constexpr uint32_t kMcpRomWriteEnable = Bit(8);
constexpr uint8_t kMcpRomDecode = 0x70;
constexpr uint32_t kMcpRomDecodeRanges = 0x001F0000;  // cleared
constexpr uint32_t kMcpRomDecodeUpper = 0x000000C0;
// The three protected-range registers, written as zero.
constexpr uint8_t kMcpProtectedRanges[] = {0x74, 0x78, 0x7C};
constexpr uint8_t kLpcRomControl = 0x6C;
constexpr uint32_t kLpcRomWriteEnable = Bit(8);
constexpr uint8_t kLpcRomProtect = 0x90;
constexpr uint32_t kLpcRomProtectByte = 0x00FF0000;  // cleared
}  // namespace nforce

// ITE and Winbond LPC Super I/O chips: the flash interface control in
// global register 24h.
namespace super_io {
constexpr uint8_t kLogicalDevice = 0x07;
constexpr uint8_t kActivate = 0x30, kActive = 0x01;
constexpr uint8_t kBaseHigh = 0x60, kBaseLow = 0x61;
constexpr uint8_t kFlashControl = 0x24;
constexpr uint8_t kIteFlashWriteAndDecode = 0x7C;
constexpr uint8_t kWinbondFlashDecodeBits = 0x38;  // replaced
constexpr uint8_t kWinbondFlashWriteAndDecode = 0x28;
}  // namespace super_io

}  // namespace romsmith::chipset_registers
