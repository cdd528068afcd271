#pragma once
// What chipset identification found: the two bridges, the composed chipset
// line, the three write-enable method codes and the BIOS interface flags.
#include <cstdint>
#include <string>

#include "platform/addresses.h"

namespace romsmith {

// The write-enable method each slot runs. The value of an enumerator is
// the method's code: the family in the high byte, the variant in the low
// byte; 0 = none. A code is only ever chosen by name, from the chipset
// tables; the number stays so that a trace or a log can be read against it.
enum class NorthMethodCode : uint16_t {
    None = 0x0000,
    ViaOld = 0x0100,       // VT82C505, VT82C576M, VT82C685
    SisOld = 0x0200,       // SiS 85C496
    AliOldM1451 = 0x0300,  // M1451: the ROM through the BIOS segments
    AliOldM1489 = 0x0301,  // M1489: 64 KB banks behind ports 22h/23h
    CypressOld = 0x0400,   // CY82C599
};

enum class SouthMethodCode : uint16_t {
    None = 0x0000,
    Intel = 0x0100,                // MPIIX, or an Intel south bridge outside the tables
    IntelPiix = 0x0101,            // PIIX, PIIX3: the extended BIOS range as well
    IntelPiix4 = 0x0103,           // PIIX4 beside any host bridge but the 430TX: the 1 MB range, the GPO boards
    IntelPiix4With430Tx = 0x0113,  // PIIX4 beside a 430TX: the same bits, no board step
    IntelSio = 0x0104,             // 82378ZB, 82379AB
    Intel8xx = 0x0200,             // ICH to ICH5
    ViaAmd = 0x0300,               // VT82C586, VT8231, AMD-756 and later
    ViaAmdExtended = 0x0301,       // VT82C596, VT82C686: one more decode bit
    Vt8233 = 0x0310,               // VT8233 family
    Ali = 0x0400,
    AliA17 = 0x0401,  // M1533 and later: the decode bits and the A17 output
    Sis1 = 0x0501,
    Sis2 = 0x0502,
    Sis3 = 0x0503,  // the default of every SiS host bridge
    Sis4 = 0x0504,
    Smsc = 0x0600,
    Winbond = 0x0700,
    Ite1 = 0x0801,
    Ite2 = 0x0802,
    Reliance = 0x0900,
    PicoPower = 0x1000,
    Cyrix = 0x1100,
    Opti = 0x1200,
    Utron = 0x1300,
    Umc = 0x1400,
    Cypress = 0x1500,
    NforceUnknown = 0x1600,  // an nVidia south bridge outside the tables: no method
    Nforce1 = 0x1601,
    Nforce2 = 0x1602,
    Intel9xx = 0x1700,  // ICH6 and later
};

enum class LpcMethodCode : uint16_t {
    None = 0x0000,
    IteLpc = 0x0100,
    WinbondLpc = 0x0200,
};

struct BridgeInfo {
    DevFn location;
    uint16_t vendor = 0;
    uint16_t device = 0;
    uint8_t revision = 0;
    std::string name;  // empty when the bridge is not in the tables
};

struct ChipsetInfo {
    BridgeInfo north;
    BridgeInfo south;
    std::string super_io_name;  // empty when no Super I/O chip was recognised
    std::string ChipsetName;
    NorthMethodCode NorthMethod = NorthMethodCode::None;
    SouthMethodCode SouthMethod = SouthMethodCode::None;
    LpcMethodCode LpcMethod = LpcMethodCode::None;
    bool award_interface = false;
    bool ami_interface = false;
    bool asus_interface = false;
    bool WriteAccessEnabled = false;
};

// Texts are held to this length, as the program's strings are.
inline constexpr size_t kMaxTextLength = 255;

}  // namespace romsmith
