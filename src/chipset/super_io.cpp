#include "chipset/super_io.h"

#include <initializer_list>

#include "chipset/chipset_tables.h"
#include "platform/conversions.h"

namespace romsmith {

void SuperIo::SioEnterConfig() {
    auto keys = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t key : bytes) hardware_.PortOut8(IndexPort(), key);
    };
    if (SuperIoPort == kSecondPort) {
        // At 4Eh the ITE key ends in AAh, which is the Winbond exit; the
        // Winbond key therefore comes after the ITE one, where its 87h bytes
        // are mere index writes to an ITE chip.
        keys({0x87, 0x01, 0x55, 0xAA, 0x87, 0x87});
        return;
    }
    keys({0x87, 0x87, 0x87, 0x01, 0x55, 0x55});
}

uint8_t SuperIo::SioRead(uint8_t index) {
    hardware_.PortOut8(IndexPort(), index);
    return hardware_.PortIn8(DataPort());
}

void SuperIo::SioWrite(uint8_t index, uint8_t value) {
    hardware_.PortOut8(IndexPort(), index);
    hardware_.PortOut8(DataPort(), value);
}

void SuperIo::SioExitIte() { SioWrite(0x02, uint8_t(SioRead(0x02) | 0x02)); }

void SuperIo::SioExitWinbond() { hardware_.PortOut8(IndexPort(), 0xAA); }

LpcMethodCode SuperIo::Attempt(uint8_t port) {
    SuperIoPort = port;
    name_.clear();
    SioEnterConfig();
    const uint16_t id = uint16_t(SioRead(0x20) << 8 | SioRead(0x21));
    for (const SuperIoChipRow& row : SuperIoChipTable()) {
        if (row.match == SuperIoMatch::ExactId && row.id == id) {
            name_ = row.name;
            SioExitIte();
            return row.lpc_method;
        }
    }
    for (const SuperIoChipRow& row : SuperIoChipTable()) {
        if (row.match == SuperIoMatch::RevisionMasked && row.id == (id & 0xFFF0)) {
            name_ = row.name;
            SioExitWinbond();
            return row.lpc_method;
        }
    }
    if (leave_unknown_) {
        // The ITE family's IDs begin with 87h.
        (id >> 8) == 0x87 ? SioExitIte() : SioExitWinbond();
    }
    SuperIoPort = 0;
    log_.LogLine("Unknown LPC ID " + HexWord(id));
    return LpcMethodCode::None;
}

LpcMethodCode SuperIo::DetectSuperIo() {
    log_.LogLine("Detecting LPC Super I/O chip...");
    LpcMethodCode result = Attempt(kFirstPort);
    if (SuperIoPort == 0) result = Attempt(kSecondPort);
    if (SuperIoPort != 0) log_.LogLine("Detected " + name_ + " at " + HexByte(SuperIoPort));
    return result;
}

}  // namespace romsmith
