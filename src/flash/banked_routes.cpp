#include "flash/banked_routes.h"

#include <memory>

namespace romsmith {
namespace {

constexpr Port kAliIndex{0x22};
constexpr Port kAliData{0x23};
constexpr uint8_t kAliUnlockIndex = 0x03;
constexpr uint8_t kAliUnlockValue = 0xC5;
constexpr uint8_t kAliLockValue = 0x00;
constexpr uint8_t kAliBankIndex = 0x2B;
constexpr uint8_t kAliLowerBankBit = 0x20;
constexpr uint32_t kPmUpperBankBit = 1u << 19;

// One part of a block request, inside one bank.
struct BankPart {
    uint8_t Bank;
    uint32_t BankOffset;
    uint32_t MemoryAdvance;  // bytes of the request before this part
    uint32_t Length;
};

// Splits (offset, count) at the boundary and hands the parts, lower bank
// first, to part; a part that answers false ends the walk with false.
template <typename Part>
bool ForEachBankPart(uint32_t boundary, uint32_t offset, uint32_t count, Part part) {
    // The sum is taken in 64 bits so that an offset near the top of the range cannot wrap and pass
    // for a small end.
    const uint64_t end = uint64_t(offset) + count;
    uint32_t first = 0;
    if (offset < boundary) {
        // With boundary 10000h, offset FF00h and count 300h, the lower part gets 100h bytes and
        // the upper part 200h bytes at bank offset 0, with MemoryAdvance 100h.
        first = end >= boundary ? boundary - offset : count;
        if (!part(BankPart{BankedRoute::kLowerBank, offset, 0, first})) return false;
    }
    // A request that starts below the boundary and ends exactly on it goes on to an upper part of
    // length 0, so the callback must accept an empty part and the upper bank ends up selected.
    if (end < boundary) return true;
    if (offset < boundary) {
        return part(BankPart{BankedRoute::kUpperBank, 0, first, count - first});
    }
    return part(BankPart{BankedRoute::kUpperBank, offset - boundary, 0, count});
}

}  // namespace

void BankedRoute::SelectBank(uint8_t bank) {
    if (bank == bus_.CurrentBank()) return;
    SwitchBank(bank);
    // Recorded only after the switch; a later call for the same bank then skips the chipset
    // access.
    bus_.SetCurrentBank(bank);
}

uint8_t BankedRoute::ReadByte(ChipOffset offset) {
    const bool lower = offset.value < boundary_;
    SelectBank(lower ? kLowerBank : kUpperBank);
    return bus_.Hardware().ReadPhysByte(ReadAddress(lower ? offset.value : offset.value - boundary_));
}

void BankedRoute::WriteByte(ChipOffset offset, uint8_t value) {
    const bool lower = offset.value < boundary_;
    SelectBank(lower ? kLowerBank : kUpperBank);
    bus_.Hardware().WritePhysByte(WriteAddress(lower ? offset.value : offset.value - boundary_), value);
}

void BankedRoute::ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) {
    ForEachBankPart(boundary_, offset.value, count, [&](const BankPart& part) {
        SelectBank(part.Bank);
        bus_.Hardware().CopyPhys(ReadAddress(part.BankOffset), destination + part.MemoryAdvance, part.Length);
        return true;
    });
}

void BankedRoute::WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) {
    // Decided once from the start of the request, so the upper part of a request that straddles
    // the boundary is also copied with CopyPhysBytes.
    const bool wholly_upper = offset.value >= boundary_;
    ForEachBankPart(boundary_, offset.value, count, [&](const BankPart& part) {
        SelectBank(part.Bank);
        const PhysAddr from = source + part.MemoryAdvance;
        const PhysAddr to = WriteAddress(part.BankOffset);
        if (wholly_upper) {
            bus_.Hardware().CopyPhys(from, to, part.Length);
        } else {
            bus_.Hardware().CopyPhysBytes(from, to, part.Length);
        }
        return true;
    });
}

bool BankedRoute::CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) {
    return ForEachBankPart(boundary_, offset.value, count, [&](const BankPart& part) {
        SelectBank(part.Bank);
        return bus_.Hardware().ComparePhys(ReadAddress(part.BankOffset), address + part.MemoryAdvance, part.Length);
    });
}

void Banked64Route::InstallOn(FlashBus& bus) {
    bus.Install(std::make_unique<Banked64Route>(bus));
    // ReadAddress builds on this base, while writes use kWriteWindow and do not depend on it.
    bus.SetChipBase(kChipBase);
}

void Banked64Route::SwitchBank(uint8_t bank) {
    HardwareAccess& hardware = bus_.Hardware();
    hardware.OpenPorts(kAliIndex, 2);
    hardware.PortOut8(kAliIndex, kAliUnlockIndex);
    hardware.PortOut8(kAliData, kAliUnlockValue);
    hardware.PortOut8(kAliIndex, kAliBankIndex);
    const uint8_t value = hardware.PortIn8(kAliData);
    hardware.PortOut8(kAliIndex, kAliBankIndex);
    hardware.PortOut8(kAliData,
                      bank == kLowerBank ? uint8_t(value | kAliLowerBankBit) : uint8_t(value & ~kAliLowerBankBit));
    hardware.PortOut8(kAliIndex, kAliUnlockIndex);
    hardware.PortOut8(kAliData, kAliLockValue);
}

void Banked128Route::SwitchBank(uint8_t bank) {
    const uint32_t value = bank_register_.Read();
    // The polarity is the reverse of the 64 KB route: here the set bit selects the upper bank. The
    // other 31 bits are written back as read.
    bank_register_.Write(bank == kLowerBank ? value & ~kPmUpperBankBit : value | kPmUpperBankBit);
}

}  // namespace romsmith
