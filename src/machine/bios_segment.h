#pragma once
// The BIOS segment F000h of an emulated PC as its [bios] profile describes
// it, and the firmware behind the vendor flash interfaces.
//
// Models: a DMI entry point "_DMI_" with its structure table (BIOS, system,
// base board, end of table) in the published layout; the 80-byte BIOS ID
// text at F000:EC71; the Award "$@AWDFLASH" table with the offsets of five
// routines, the ASUS "ASUS_FLASH" table with two far pointers, and AMI's
// interrupt 16h functions E000h-E00Ch. The vendor routines are firmware
// handlers that open the board's write gates the way the BIOS's own flash
// code would (making every gate condition hold) and put the registers back
// when asked to close them; they refuse steps taken out of order.
// Entry points, anchors and signatures that the segment held before and the
// profile does not name are wiped, so the segment says what the profile says.
// Not modelled: BIOS code; every routine answers only its own far address.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/chipset_devices.h"
#include "machine/emulated_pc.h"
#include "machine/profile.h"

namespace romsmith::machine {

struct BiosSegmentLayout {
    static constexpr uint32_t kSize = 0x10000;
    static constexpr uint16_t kDmiEntry = 0x8000;
    static constexpr uint16_t kDmiTable = 0x8010;
    static constexpr uint16_t kDmiRoom = 0x3FF0;
    static constexpr uint16_t kIdText = 0xEC71;
    static constexpr uint16_t kIdTextLength = 80;
    static constexpr uint16_t kAwardTable = 0xD000;
    static constexpr uint16_t kAwardWriteEnable = 0xD100;   // table + 0Ch
    static constexpr uint16_t kAwardWriteDisable = 0xD110;  // table + 0Eh
    static constexpr uint16_t kAwardDecodeEnable = 0xD120;  // table + 10h
    static constexpr uint16_t kAwardSaveState = 0xD130;     // table + 12h
    static constexpr uint16_t kAwardRestoreState = 0xD140;  // table + 1Ah
    static constexpr uint16_t kAsusTable = 0xD200;
    static constexpr uint16_t kAsusDisable = 0xD300;  // far pointer at table + 12h
    static constexpr uint16_t kAsusEnable = 0xD310;   // far pointer at table + 18h
};

// The structure table for the profile's strings (empty strings are left out
// and named by string number 0).
[[nodiscard]] std::vector<uint8_t> BuildDmiTable(const BiosProfile& bios, uint16_t& structures);

// Writes the profile into a 64 KB copy of segment F000h.
void WriteBiosSegment(std::span<uint8_t> segment, const BiosProfile& bios);

class BiosFirmware {
public:
    static constexpr uint16_t kAmiVersion = 0x0200;

    // Writes the segment of pc and answers the vendor interface the profile
    // names. Both must outlive the firmware.
    BiosFirmware(EmulatedPc& pc, ChipsetDevices& chipset);

    BiosInterface Interface() const { return interface_; }
    // Firmware calls that came in the wrong order or with a bad buffer.
    const std::vector<std::string>& Refusals() const { return refusals_; }

private:
    void InstallAward();
    void InstallAsus();
    void InstallAmi();
    CpuRegs Ami(CpuRegs regs);
    void Refuse(std::string what) { refusals_.push_back(std::move(what)); }
    void WriteState(const CpuRegs& regs, uint8_t which);
    bool StateIntact(const CpuRegs& regs, uint8_t which);

    EmulatedPc& pc_;
    ChipsetDevices& chipset_;
    BiosInterface interface_;
    std::vector<std::string> refusals_;
    // Award
    bool saved_ = false, decoding_ = false;
    // AMI
    bool state1_ = false, state2_ = false, chipset_ready_ = false;
};

}  // namespace romsmith::machine
