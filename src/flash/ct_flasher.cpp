/*
 * Reaches a flash chip through the 2 KB window of an ISA card and finds that card by its page
 * register. DetectCtFlasher settles the port, derives the window from the jumpers, and then hands
 * the bus a CtFlasherRoute built from both. From then on each access writes the page register
 * first and touches the window second. Block transfers are cut at page ends by ForEachPiece, which
 * they share.
 */
#include "flash/ct_flasher.h"

#include <algorithm>
#include <memory>

#include "platform/conversions.h"

namespace romsmith {
namespace {

// The page register reads bit 7 as 1 and bits 6 and 2-0 as 0; bits 5-3 are
// the window jumpers.
constexpr uint8_t kFixedBits = 0xC7;
constexpr uint8_t kFixedValue = 0x80;
constexpr uint8_t kJumperBits = 0x38;
// A jumper step of 4000h is the jumper field (bits 5-3) times 800h.
constexpr uint32_t kJumperScale = 0x800;

}  // namespace

// The shift drops the 11 bits that address a byte within the window. Offset 1800h gives page 03h
// on a large chip; on a smaller one 40000h is added first, giving 41800h and page 83h.
uint8_t CtFlasherRoute::Page(ChipOffset offset) const {
    const uint32_t address = engine_.LargeChip ? offset.value : offset.value | kSmallChipBit;
    return uint8_t(address >> 11);
}

uint8_t CtFlasherRoute::ReadByte(ChipOffset offset) {
    SelectPage(offset);
    return hardware_.ReadPhysByte(Address(offset));
}

void CtFlasherRoute::WriteByte(ChipOffset offset, uint8_t value) {
    SelectPage(offset);
    hardware_.WritePhysByte(Address(offset), value);
}

// For offset 7F0h and count 30h the pieces are 10h bytes at 7F0h, then 20h bytes at 800h with
// memory index 10h. A count of 0 selects no page and answers true, so an empty compare counts as
// equal.
template <typename Piece>
bool CtFlasherRoute::ForEachPiece(ChipOffset offset, uint32_t count, Piece piece) {
    uint32_t done = 0;
    while (done < count) {
        const ChipOffset at = offset + done;
        // A piece ends at its page's end: the window shows no more.
        const uint32_t room = kPageSize - (at.value & (kPageSize - 1));
        const uint32_t length = std::min(room, count - done);
        SelectPage(at);
        if (!piece(at, done, length)) return false;
        done += length;
    }
    return true;
}

void CtFlasherRoute::ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
    ForEachPiece(offset, count, [&](ChipOffset at, uint32_t index, uint32_t length) {
        hardware_.CopyPhys(Address(at), destination + index, length);
        return true;
    });
}

void CtFlasherRoute::WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) {
    ForEachPiece(offset, count, [&](ChipOffset at, uint32_t index, uint32_t length) {
        // Byte cycles as on the flat route, since a page-write chip counts them.
        hardware_.CopyPhysBytes(source + index, Address(at), length);
        return true;
    });
}

bool CtFlasherRoute::CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
    return ForEachPiece(offset, count, [&](ChipOffset at, uint32_t index, uint32_t length) {
        return hardware_.ComparePhys(Address(at), address + index, length);
    });
}

bool CtFlasher::Present(uint16_t port) {
    // The jumper bits are masked out, so any window setting passes: 98h and C7h give 80h. A port
    // that reads FFh gives C7h and fails.
    return (engine_.Bus.Hardware().PortIn8(Port(port)) & kFixedBits) == kFixedValue;
}

bool CtFlasher::DetectCtFlasher() {
    HardwareAccess& hardware = engine_.Bus.Hardware();
    if (CtPort == 0) {
        engine_.LogLine("CTFlash: autodetecting...");
        uint16_t port = kFirstPort;
        for (; port <= kLastPort; port = uint16_t(port + 4)) {
            // A port is written only after its value has already matched, so the search merely
            // reads the others.
            if (!Present(port)) continue;
            // Page 0 written, the register must still read as the card's.
            hardware.PortOut8(Port(port), 0x00);
            if (Present(port)) break;
        }
        CtPort = port;
    }
    if (!Present(CtPort)) return false;
    // A register value of 98h has jumper field 18h; times 800h that is C000h, so the window lies
    // at CC000h.
    CtWindow = PhysAddr(kFirstWindow + (hardware.PortIn8(Port(CtPort)) & kJumperBits) * kJumperScale);
    engine_.LogLine("CTFlash: present at " + HexWord(CtPort) + ", base " + HexLong(CtWindow.value));
    // A base other than 0 marks the chip as placed, so detection makes one pass here instead of
    // trying windows below 4 GB.
    engine_.Bus.SetChipBase(CtWindow);
    engine_.Bus.Install(std::make_unique<CtFlasherRoute>(engine_, Port(CtPort), CtWindow));
    return true;
}

}  // namespace romsmith
