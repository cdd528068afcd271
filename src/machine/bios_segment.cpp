/*
 * Gives an emulated BIOS segment its DMI table, ID text and flash interface table, and answers the
 * calls a program makes through that interface. WriteBiosSegment first wipes the signatures it
 * finds, then writes the ones the profile asks for. BiosFirmware does this on construction and
 * then installs handlers for the profile's one interface, at the same offsets the table announces.
 * The Award and AMI handlers keep flags that record which steps have been taken, and the chipset's
 * write gates open only after the required ones; a call out of order goes to Refuse.
 */
#include "machine/bios_segment.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "machine/bios_image.h"

namespace romsmith::machine {

namespace {

constexpr std::string_view kDmiAnchor = "_DMI_";
constexpr std::string_view kSmbiosAnchor = "_SM_";
constexpr std::string_view kAwardSignature = "$@AWDFLASH";
constexpr std::string_view kAsusSignature = "ASUS_FLASH";
constexpr uint8_t kFarReturn = 0xCB;
constexpr uint32_t kAmiStateMark = 0x494D4124;  // "$AMI"

// Low byte first, as the PC reads it: 1234h is stored as 34h 12h. The caller makes sure that both
// bytes lie inside the span.
void PutWord(std::span<uint8_t> s, size_t at, uint16_t v) {
    s[at] = uint8_t(v);
    s[at + 1] = uint8_t(v >> 8);
}

void PutLong(std::span<uint8_t> s, size_t at, uint32_t v) {
    PutWord(s, at, uint16_t(v));
    PutWord(s, at + 2, uint16_t(v >> 16));
}

// The length test comes first, so a text that would run past the end is simply not found.
bool At(std::span<const uint8_t> s, size_t at, std::string_view text) {
    return at + text.size() <= s.size() && std::equal(text.begin(), text.end(), s.begin() + std::ptrdiff_t(at));
}

void Wipe(std::span<uint8_t> s, size_t at, size_t count) { std::fill_n(s.begin() + std::ptrdiff_t(at), count, 0); }

// One structure: the formatted part, then the strings and the closing zero.
class Structure {
public:
    // length covers the formatted part alone, without the strings, and must be at least 4 to hold
    // this header.
    Structure(uint8_t type, uint8_t length, uint16_t handle) : bytes_(length, 0) {
        bytes_[0] = type;
        bytes_[1] = length;
        bytes_[2] = uint8_t(handle);
        bytes_[3] = uint8_t(handle >> 8);
    }
    // The field receives the string's number, counted from 1 in the order of the calls. If the
    // first string is empty its field stays 0 and the next one gets number 1.
    void String(size_t field, const std::string& text) {
        if (text.empty()) return;
        strings_.push_back(text.substr(0, kMaxDmiStringLength));
        bytes_[field] = uint8_t(strings_.size());
    }
    uint8_t& operator[](size_t at) { return bytes_[at]; }
    void AppendTo(std::vector<uint8_t>& table) const {
        table.insert(table.end(), bytes_.begin(), bytes_.end());
        for (const std::string& s : strings_) {
            table.insert(table.end(), s.begin(), s.end());
            table.push_back(0);
        }
        // The string area ends in two zeros even without strings. Strings "A" and "B" give 41 00
        // 42 00 00; none gives 00 00.
        if (strings_.empty()) table.push_back(0);
        table.push_back(0);
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::string> strings_;
};

}  // namespace

std::vector<uint8_t> BuildDmiTable(const BiosProfile& bios, uint16_t& structures) {
    std::vector<uint8_t> table;
    Structure bios_info(0, 0x12, 0x0000);
    bios_info.String(0x04, bios.bios_vendor);
    bios_info.String(0x05, bios.bios_version);
    bios_info[0x06] = 0x00;
    bios_info[0x07] = 0xE0;  // starts at E000h
    bios_info.String(0x08, bios.bios_date);
    bios_info[0x09] = 0x03;  // (n + 1) x 64 KB
    bios_info.AppendTo(table);

    // The high digit of the revision is the major number, so 21h is 2.1. From there on the
    // structure is 19h bytes long instead of 8, and the 17 added bytes stay zero.
    Structure system(1, bios.dmi_revision >= 0x21 ? 0x19 : 0x08, 0x0001);
    system.String(0x04, bios.system_maker);
    system.String(0x05, bios.system_product);
    system.String(0x06, bios.system_version);
    system.String(0x07, bios.system_serial);
    system.AppendTo(table);

    Structure board(2, 0x08, 0x0002);
    board.String(0x04, bios.board_maker);
    board.String(0x05, bios.board_product);
    board.String(0x06, bios.board_version);
    board.AppendTo(table);

    Structure end(127, 0x04, 0x0003);
    end.AppendTo(table);
    // Must equal the number of structures appended above, the end marker included, because
    // WriteDmi puts it in the entry point.
    structures = 4;
    return table;
}

namespace {

// Signatures already in the image are wiped, so that only the tables the
// profile asks for are there.
void WipeSignatures(std::span<uint8_t> segment) {
    // Entry points lie on 16-byte boundaries, so only those places are looked at.
    for (size_t at = 0; at + 16 <= segment.size(); at += 16) {
        if (At(segment, at, kDmiAnchor)) Wipe(segment, at, kDmiAnchor.size());
        if (At(segment, at, kSmbiosAnchor)) Wipe(segment, at, kSmbiosAnchor.size());
    }
    // The flash signatures may start at any byte. Both are 10 characters long, so one loop bound
    // serves for the two.
    for (size_t at = 0; at + kAwardSignature.size() <= segment.size(); ++at) {
        if (At(segment, at, kAwardSignature)) Wipe(segment, at, kAwardSignature.size());
        if (At(segment, at, kAsusSignature)) Wipe(segment, at, kAsusSignature.size());
    }
}

void WriteDmi(std::span<uint8_t> segment, const BiosProfile& bios) {
    using L = BiosSegmentLayout;
    uint16_t count = 0;
    std::vector<uint8_t> table = BuildDmiTable(bios, count);
    // Cut before the entry point is filled in, so the length stored there is that of the table as
    // written.
    table.resize(std::min<size_t>(table.size(), L::kDmiRoom));
    std::copy(table.begin(), table.end(), segment.begin() + L::kDmiTable);
    std::span<uint8_t> entry = segment.subspan(L::kDmiEntry, 16);
    // Also zeroes the checksum byte at 05h, which must not count in the sum below.
    std::fill(entry.begin(), entry.end(), 0);
    std::copy(kDmiAnchor.begin(), kDmiAnchor.end(), entry.begin());
    PutWord(entry, 0x06, uint16_t(table.size()));
    // The entry point holds a physical address, not an offset within the segment.
    PutLong(entry, 0x08, 0xF0000u + L::kDmiTable);
    PutWord(entry, 0x0C, count);
    entry[0x0E] = bios.dmi_revision;
    uint8_t sum = 0;
    for (size_t i = 0; i < 15; ++i) sum = uint8_t(sum + entry[i]);
    // Makes the 15 bytes add up to 0 modulo 256: a sum of A0h gives 60h, and A0h + 60h = 100h.
    entry[0x05] = uint8_t(-sum);
}

void WriteInterfaceTable(std::span<uint8_t> segment, BiosInterface kind) {
    using L = BiosSegmentLayout;
    switch (kind) {
        case BiosInterface::None:
        // The AMI interface is reached through interrupt 16h, so it needs no table in the segment.
        case BiosInterface::Ami: break;
        case BiosInterface::Award: {
            std::copy(kAwardSignature.begin(), kAwardSignature.end(), segment.begin() + L::kAwardTable);
            // The Award table holds bare offsets within segment F000h. Each place it names gets a
            // far return, and InstallAward sets its handlers on the same offsets.
            PutWord(segment, L::kAwardTable + 0x0C, L::kAwardWriteEnable);
            PutWord(segment, L::kAwardTable + 0x0E, L::kAwardWriteDisable);
            PutWord(segment, L::kAwardTable + 0x10, L::kAwardDecodeEnable);
            PutWord(segment, L::kAwardTable + 0x12, L::kAwardSaveState);
            PutWord(segment, L::kAwardTable + 0x1A, L::kAwardRestoreState);
            for (uint16_t r : {L::kAwardWriteEnable, L::kAwardWriteDisable, L::kAwardDecodeEnable, L::kAwardSaveState,
                               L::kAwardRestoreState}) {
                segment[r] = kFarReturn;
            }
            break;
        }
        case BiosInterface::Asus:
            std::copy(kAsusSignature.begin(), kAsusSignature.end(), segment.begin() + L::kAsusTable);
            // Unlike Award's, these entries are full far pointers: the offset, then the segment in
            // the next word.
            PutWord(segment, L::kAsusTable + 0x12, L::kAsusDisable);
            PutWord(segment, L::kAsusTable + 0x14, 0xF000);
            PutWord(segment, L::kAsusTable + 0x18, L::kAsusEnable);
            PutWord(segment, L::kAsusTable + 0x1A, 0xF000);
            segment[L::kAsusDisable] = kFarReturn;
            segment[L::kAsusEnable] = kFarReturn;
            break;
    }
}

}  // namespace

void WriteBiosSegment(std::span<uint8_t> segment, const BiosProfile& bios) {
    using L = BiosSegmentLayout;
    // The writes below use fixed offsets without checking them, so a segment of another size is
    // left as it is.
    if (segment.size() != L::kSize) return;
    // Must come before the tables are written, or it would wipe the new signatures too.
    WipeSignatures(segment);
    if (bios.dmi) WriteDmi(segment, bios);
    // Clears the whole field first, so that nothing of a longer old text is left behind a shorter
    // new one.
    Wipe(segment, L::kIdText, L::kIdTextLength);
    const std::string_view text = std::string_view(bios.id_text).substr(0, L::kIdTextLength);
    std::copy(text.begin(), text.end(), segment.begin() + L::kIdText);
    WriteInterfaceTable(segment, bios.interface);
}

BiosFirmware::BiosFirmware(EmulatedPc& pc, ChipsetDevices& chipset)
    : pc_(pc), chipset_(chipset), interface_(pc.profile().bios.interface) {
    WriteBiosSegment(pc.BiosSegment(), pc.profile().bios);
    switch (interface_) {
        case BiosInterface::None: break;
        case BiosInterface::Award: InstallAward(); break;
        case BiosInterface::Asus: InstallAsus(); break;
        case BiosInterface::Ami: InstallAmi(); break;
    }
}

// The order asked for is save state, decode enable, write enable. Write disable is accepted at any
// time and keeps the flags, so writing can be enabled again without a new save; restore clears
// them and the sequence starts over. The handlers hold this, so the object must stay alive and in
// place while they can be called.
void BiosFirmware::InstallAward() {
    using L = BiosSegmentLayout;
    pc_.SetFarCallHandler(0xF000, L::kAwardSaveState, [this](CpuRegs r) {
        saved_ = true;
        return r;
    });
    pc_.SetFarCallHandler(0xF000, L::kAwardDecodeEnable, [this](CpuRegs r) {
        if (!saved_) Refuse("Award decode enable before the state was saved");
        // A refused call also leaves decoding off, so a write enable after it is refused as well.
        decoding_ = saved_;
        return r;
    });
    pc_.SetFarCallHandler(0xF000, L::kAwardWriteEnable, [this](CpuRegs r) {
        if (saved_ && decoding_) {
            chipset_.FirmwareOpenGates();
        } else {
            Refuse("Award write enable before the state was saved and the decode enabled");
        }
        return r;
    });
    pc_.SetFarCallHandler(0xF000, L::kAwardWriteDisable, [this](CpuRegs r) {
        chipset_.FirmwareCloseGates();
        return r;
    });
    pc_.SetFarCallHandler(0xF000, L::kAwardRestoreState, [this](CpuRegs r) {
        if (!saved_) Refuse("Award state restored without having been saved");
        saved_ = decoding_ = false;
        return r;
    });
}

// No order is kept here: enable opens the gates and disable closes them, whatever came before.
void BiosFirmware::InstallAsus() {
    using L = BiosSegmentLayout;
    pc_.SetFarCallHandler(0xF000, L::kAsusEnable, [this](CpuRegs r) {
        chipset_.FirmwareOpenGates();
        return r;
    });
    pc_.SetFarCallHandler(0xF000, L::kAsusDisable, [this](CpuRegs r) {
        chipset_.FirmwareCloseGates();
        return r;
    });
}

void BiosFirmware::InstallAmi() {
    pc_.SetInterruptHandler(0x16, [this](CpuRegs r) { return Ami(r); });
}

// Writes five bytes at ES:DI, the mark and then which. For state 1 they are 24 41 4D 49 01, so
// memory reads "$AMI" followed by the number.
void BiosFirmware::WriteState(const CpuRegs& regs, uint8_t which) {
    const uint32_t at = RealModeAddress(regs.es, uint16_t(regs.edi)).value;
    for (uint32_t i = 0; i < 4; ++i) pc_.Memory().Write8(at + i, uint8_t(kAmiStateMark >> (8 * i)));
    pc_.Memory().Write8(at + 4, which);
}

// The number tells the two states apart: a buffer filled by function 02h does not pass for
// function 0Ch.
bool BiosFirmware::StateIntact(const CpuRegs& regs, uint8_t which) {
    const uint32_t at = RealModeAddress(regs.es, uint16_t(regs.edi)).value;
    uint32_t mark = 0;
    for (uint32_t i = 0; i < 4; ++i) mark |= uint32_t(pc_.Memory().Read8(at + i)) << (8 * i);
    return mark == kAmiStateMark && pc_.Memory().Read8(at + 4) == which;
}

// Opening the gates takes functions 02h, 0Bh, 05h and 07h in this order, each depending on flags
// set by those before it. Carry tells the caller the outcome: clear for done, set for refused.
CpuRegs BiosFirmware::Ami(CpuRegs r) {
    // Interrupt 16h is also the keyboard service, so calls with another AH get their registers
    // back unchanged.
    if (r.ah() != 0xE0) return r;
    bool ok = true;
    switch (r.al()) {
        case 0x00:
            r.set_ax(0xE0FA);
            r.set_bx(kAmiVersion);
            break;
        case 0x02:
            WriteState(r, 1);
            state1_ = true;
            break;
        case 0x0B:
            WriteState(r, 2);
            // Without state 1 the buffer is still written, but the call fails and state 2 does not
            // count as saved.
            state2_ = state1_;
            ok = state1_;
            break;
        case 0x05:
            chipset_ready_ = state1_ && state2_;
            ok = chipset_ready_;
            break;
        case 0x07:
            ok = chipset_ready_;
            if (ok) chipset_.FirmwareOpenGates();
            break;
        case 0x03: ok = state1_ && StateIntact(r, 1); break;
        case 0x0C: ok = state2_ && StateIntact(r, 2); break;
        case 0x04:
            chipset_.FirmwareCloseGates();
            // Function 07h now needs a new 05h, but the saved states stay valid and need not be
            // saved again.
            chipset_ready_ = false;
            break;
        // After this 03h and 0Ch fail until 02h and 0Bh have run again.
        case 0x06: state1_ = state2_ = false; break;
        default: ok = false; break;
    }
    if (!ok) {
        char text[48];
        // AL still holds the function number here: only function 00h changes it, and that one is
        // never refused.
        std::snprintf(text, sizeof text, "AMI function %02X refused", r.al());
        Refuse(text);
    }
    r.carry = !ok;
    return r;
}

}  // namespace romsmith::machine
