#include "chipset/flash_write_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

using Lines = std::vector<std::string>;

// Everything on the board a method could change: configuration spaces,
// index/data registers, latches, I/O blocks, Super I/O registers.
struct Registers {
    // Maps a label to the raw bytes of one device. The defaulted comparison looks at labels as
    // well as bytes, so a device present in just one of two snapshots also makes them unequal.
    std::map<std::string, std::vector<uint8_t>> parts;
    bool operator==(const Registers&) const = default;
};

Registers Snapshot(BoardFixture& b, const Profile& p, bool with_super_io = true) {
    Registers r;
    for (const PciFunctionProfile& f : p.pci) {
        std::vector<uint8_t> space(256);
        for (unsigned reg = 0; reg < 256; ++reg)
            space[reg] = uint8_t(b.Devices().Pci().Find(f.at)->Get(uint8_t(reg), 1));
        r.parts["pci " + std::to_string(f.at.device) + "." + std::to_string(f.at.function)] = space;
    }
    for (uint16_t index : std::initializer_list<uint16_t>{0x22, 0x24, 0xA8}) {
        if (machine::IndexDataPair* pair = b.Devices().Pair(index)) {
            std::vector<uint8_t> regs(256);
            for (unsigned i = 0; i < 256; ++i) regs[i] = pair->Register(uint8_t(i));
            r.parts["pair " + std::to_string(index)] = regs;
        }
    }
    for (const GateProfile& g : p.gates) {
        if (g.kind != GateKind::Port) continue;
        if (machine::PortLatch* latch = b.Devices().Latch(g.port))
            r.parts["latch " + std::to_string(g.port)] = {latch->Value()};
    }
    for (machine::RegisterFile* block :
         {b.Devices().PiixPmBlock(), b.Devices().IchGpioBlock(), b.Devices().Via686PmBlock()}) {
        if (!block) continue;
        std::vector<uint8_t> bytes(block->Size());
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = block->Byte(uint32_t(i));
        r.parts["block " + std::to_string(r.parts.size())] = bytes;
    }
    if (with_super_io && b.Devices().SuperIo()) {
        std::vector<uint8_t> regs;
        for (unsigned i = 0; i < 0x30; ++i) regs.push_back(b.Devices().SuperIo()->GlobalRegister(uint8_t(i)));
        for (unsigned d = 0; d < 0x10; ++d)
            for (unsigned i = 0x30; i < 0x100; ++i)
                regs.push_back(b.Devices().SuperIo()->DeviceRegister(uint8_t(d), uint8_t(i)));
        r.parts["super io"] = regs;
    }
    return r;
}

// One row of the table. The order of use is board, fixture start, prepare, snapshot, switch on,
// meanwhile, switch off, and the aggregate initializers below depend on the field order.
struct MethodCase {
    const char* what;
    // Edits the profile before the fixture exists, so it can choose hardware and BIOS strings but
    // cannot set live register values.
    std::function<void(Profile&)> board;
    // Sets live registers after the start and before the snapshot, so these values are what the
    // restore has to bring back.
    std::function<void(BoardFixture&)> prepare;
    // Complete log output of each switch, in order. An extra line fails the case just as a missing
    // one does, and an empty list means that nothing may be logged.
    Lines on, off;
    // Calls to the flash access routes expected while switching on. The empty default asserts that
    // the method asks for no special route.
    std::vector<RouteCall> routes = {};
    // The A7V266 step has no saved values for its Super I/O registers.
    bool super_io_keeps_changes = false;
    // What the routes would do to the hardware while access is on.
    std::function<void(BoardFixture&)> meanwhile = {};
};

// Replaces both lists instead of adding to them, so a case has to name all its functions and gates
// in one call.
void Boards(Profile& p, std::vector<PciFunctionProfile> pci, std::vector<GateProfile> gates = {}) {
    p.pci = std::move(pci);
    p.gates = std::move(gates);
}

machine::PciFunction& South(BoardFixture& b) { return b.Function("00:07.0"); }

const MethodCase kCases[] = {
    // --- North methods ----------------------------------------------------------
    {"VIA old method",
     [](Profile& p) { Boards(p, {Host(0x1106, 0x0505)}, {IndexGate(0xA8, 0xA9, 0x11, 0x40, 0x40)}); },
     [](BoardFixture& b) { b.Devices().Pair(0xA8)->SetRegister(0x11, 0x05); },
     {"VIA old method: internal reg $11 = 00000005", "VIA old method: internal reg $11 changed to 00000045"},
     {"VIA old method: restoring internal reg $11 from 00000045"}},
    {"SiS old method",
     [](Profile& p) { Boards(p, {Host(0x1039, 0x0496)}, {PciGate("00:00.0", 0xD0, 0xF8, 0xF8)}); },
     [](BoardFixture& b) { b.Function("00:00.0").Set(0xD0, 0x00000003); },
     {"SiS old method: reg $D0 = 00000003", "SiS old method: reg $D0 changed to 000000FB"},
     {"SiS old method: restoring reg $D0 from 000000FB"}},
    {"ALi old method, M1451 form",
     [](Profile& p) {
         // The gate wants the top byte of register 4Ch to be zero. C0331122h becomes 00331122h, so
         // the lower three bytes must survive the change.
         Boards(p, {Host(0x10B9, 0x1451), Isa(0x10B9, 0x1449)}, {PciGate("00:00.0", 0x4C, 0xFF000000, 0)});
     },
     [](BoardFixture& b) { b.Function("00:00.0").Set(0x4C, 0xC0331122); },
     {"ALi old method: reg $4C = C0331122", "ALi old method: reg $4C changed to 00331122"},
     {"ALi old method: restoring reg $4C from 00331122"},
     {{"hooked", 0x000E0000}}},
    {"ALi old method, M1489 form",
     [](Profile& p) {
         // Two gates cover registers 12h and 21h. Register 2Bh has no gate, so a wrong value there
         // shows up in the log lines or in the snapshot, not in the write test.
         Boards(p, {Host(0x10B9, 0x1489)},
                {IndexGate(0x22, 0x23, 0x12, 0x11, 0x11), IndexGate(0x22, 0x23, 0x21, 0x20, 0x20)});
     },
     [](BoardFixture& b) {
         machine::IndexDataPair& pair = *b.Devices().Pair(0x22);
         // Each starting value has a bit outside those the method sets: 02h OR 11h gives 13h, 01h
         // OR 20h gives 21h, and 04h OR 20h gives 24h.
         pair.SetRegister(0x12, 0x02);
         pair.SetRegister(0x21, 0x01);
         pair.SetRegister(0x2B, 0x04);
     },
     {"ALi old method: internal reg $12 = 00000002", "ALi old method: internal reg $12 changed to 00000013",
      "ALi old method: internal reg $21 = 00000001", "ALi old method: internal reg $21 changed to 00000021",
      "ALi old method: internal reg $2B = 00000004", "ALi old method: internal reg $2B changed to 00000024"},
     {"ALi old method: restoring internal reg $12 from 00000013",
      "ALi old method: restoring internal reg $21 from 00000021",
      "ALi old method: restoring internal reg $2B from 00000024"},
     {{"banked64", 0xFFFF0000}}},
    {"Cypress old method",
     [](Profile& p) { Boards(p, {Host(0x1080, 0x0600)}, {IndexGate(0x22, 0x23, 0x12, 0x10, 0x00)}); },
     [](BoardFixture& b) { b.Devices().Pair(0x22)->SetRegister(0x12, 0x1C); },
     {"Cypress old method: internal reg $12 = 0000001C", "Cypress old method: internal reg $12 changed to 0000000C"},
     {"Cypress old method: restoring internal reg $12 from 0000000C"}},

    // --- South methods ----------------------------------------------------------
    {"Intel method, 440BX with PIIX4",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)});
     },
     [](BoardFixture& b) { South(b).Set(0x4C, 0x00030000); },
     {"Intel method: reg $4C = 00030000", "Intel method: reg $4C changed to 02C70000"},
     {"Intel method: restoring reg $4C from 02C70000"}},
    {"Intel 8xx method",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x2570), Isa(0x8086, 0x24D0)});
     },
     [](BoardFixture&) {},
     {"Intel 8xx method: reg $4C = 00000000", "Intel 8xx method: reg $4C changed to 00010000",
      "Intel 8xx method: reg $E0 = 00000000", "Intel 8xx method: reg $E0 changed to FF000000"},
     {"Intel 8xx method: restoring reg $4C from 00010000", "Intel 8xx method: restoring reg $E0 from FF000000"}},
    {"Intel 9xx method",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x2580), Isa(0x8086, 0x2640)});
     },
     [](BoardFixture& b) { South(b).Set(0xD8, 0x00000030); },
     {"Intel 9xx method: reg $DC = 00000000", "Intel 9xx method: reg $DC changed to 00000001",
      "Intel 9xx method: reg $D8 = 00000030", "Intel 9xx method: reg $D8 changed to 0000FF3F"},
     {"Intel 9xx method: restoring reg $DC from 00000001", "Intel 9xx method: restoring reg $D8 from 0000FF3F"}},
    {"VT8233 method",
     [](Profile& p) {
         Boards(p, {Host(0x1106, 0x3099), Isa(0x1106, 0x3074)});
     },
     [](BoardFixture&) {},
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10"},
     {"VT8233 method: restoring reg $40 from 00007F10"}},
    {"VIA/AMD method, VT82C686",
     [](Profile& p) {
         Boards(p, {Host(0x1106, 0x0691), Isa(0x1106, 0x0686)}, {PciGate("00:07.0", 0x40, 1, 1)});
     },
     [](BoardFixture&) {},
     {"VIA/AMD method: reg $40 = 00000000", "VIA/AMD method: reg $40 changed to E0000001"},
     {"VIA/AMD method: restoring reg $40 from E0000001"}},
    {"VIA/AMD method, AMD-766",
     [](Profile& p) {
         Boards(p, {Host(0x1022, 0x700E), Isa(0x1022, 0x7410)}, {PciGate("00:07.0", 0x40, 1, 1)});
     },
     [](BoardFixture&) {},
     {"VIA/AMD method: reg $40 = 00000000", "VIA/AMD method: reg $40 changed to C0000001"},
     {"VIA/AMD method: restoring reg $40 from C0000001"}},
    {"ALi method, variant 1, A17 not wired",
     [](Profile& p) {
         // One gate needs bit 30 of register 44h set, the other needs bit 2 of register 40h clear,
         // so 0Ch must become 08h. Register 54h stays zero, which ends the sequence after it is
         // read: no PMU line and no banked route.
         Boards(p, {Host(0x10B9, 0x1541), Isa(0x10B9, 0x1533)},
                {PciGate("00:07.0", 0x44, 0x40000000, 0x40000000), PciGate("00:07.0", 0x40, 0x04, 0)});
     },
     [](BoardFixture& b) { South(b).Set(0x40, 0x0000000C); },
     {"ALi method: reg $44 = 00000000", "ALi method: reg $44 changed to 47000000", "ALi method: reg $40 = 0000000C",
      "ALi method: reg $40 changed to 00000008", "ALi method: reg $78 = 00000000",
      "ALi method: reg $78 changed to 00001000", "ALi method: reg $7C = 00000000",
      "ALi method: reg $7C changed to 01000000", "ALi method: reg $54 = 00000000"},
     {"ALi method: restoring reg $44 from 47000000", "ALi method: restoring reg $40 from 00000008",
      "ALi method: restoring reg $78 from 00001000", "ALi method: restoring reg $7C from 01000000"}},
    {"ALi method, variant 1, A17 through the PMU",
     [](Profile& p) {
         Boards(p, {Host(0x10B9, 0x1541), Isa(0x10B9, 0x1533), Fn("00:11.0", 0x10B9, 0x7101, 0x00, 0x068000)},
                {PciGate("00:07.0", 0x44, 0x40000000, 0x40000000)});
     },
     [](BoardFixture& b) {
         // Bit 4 of register 54h makes the method control A17 through the PMU. With the bit clear,
         // as in the case above, the log ends at this register.
         South(b).Set(0x54, 0x00000010);
         // A recognizable value for the PMU register. The later step changes it to 001A3456h,
         // which sets bit 19, and the restore has to return to 00123456h and not to what it finds
         // at that moment.
         b.Function("00:11.0").Set(0xC0, 0x00123456);
     },
     {"ALi method: reg $44 = 00000000", "ALi method: reg $44 changed to 47000000", "ALi method: reg $40 = 00000000",
      "ALi method: reg $40 changed to 00000000", "ALi method: reg $78 = 00000000",
      "ALi method: reg $78 changed to 00001000", "ALi method: reg $7C = 00000000",
      "ALi method: reg $7C changed to 01000000", "ALi method: reg $54 = 00000010",
      "ALi method: using GPO to control A17", "ALi method: PMU reg $C0 = 00123456"},
     {"ALi method: restoring reg $44 from 47000000", "ALi method: restoring reg $40 from 00000000",
      "ALi method: restoring reg $78 from 00001000", "ALi method: restoring reg $7C from 01000000",
      "ALi method: restoring PMU reg $C0 from 001A3456"},
     {{"banked128", 0, 0x88}},
     false,
     // The banked route has switched to the upper bank.
     [](BoardFixture& b) { b.Function("00:11.0").Set(0xC0, 0x001A3456); }},
    {"ALi method, variant 0",
     [](Profile& p) {
         // Register 54h has the same bit set as in the PMU case, yet neither it nor registers 78h
         // and 7Ch appear in the log, and no route is requested. This variant is finished after
         // registers 44h and 40h.
         Boards(p, {Host(0x10B9, 0x1521), Isa(0x10B9, 0x1523)}, {PciGate("00:07.0", 0x44, 0x40000000, 0x40000000)});
     },
     [](BoardFixture& b) { South(b).Set(0x54, 0x00000010); },
     {"ALi method: reg $44 = 00000000", "ALi method: reg $44 changed to 47000000", "ALi method: reg $40 = 00000000",
      "ALi method: reg $40 changed to 00000000"},
     {"ALi method: restoring reg $44 from 47000000", "ALi method: restoring reg $40 from 00000000"}},
    {"SiS method 1",
     [](Profile& p) {
         // All three gates must agree before a write passes. The two index gates want bit 2 set
         // and bit 5 clear, which the mask 24h with value 04h expresses.
         Boards(p, {Host(0x1039, 0x0406), Isa(0x1039, 0x0008)},
                {PciGate("00:07.0", 0x40, 0x0B, 0x0B), IndexGate(0x22, 0x23, 0x80, 0x24, 0x04),
                 IndexGate(0x22, 0x23, 0x70, 0x24, 0x04)});
     },
     [](BoardFixture& b) {
         // Bit 5 starts set so that the method has something to clear: 20h becomes 04h, and 21h
         // becomes 05h with bit 0 kept.
         b.Devices().Pair(0x22)->SetRegister(0x80, 0x20);
         b.Devices().Pair(0x22)->SetRegister(0x70, 0x21);
     },
     {"SiS method: reg $40 = 00000000", "SiS method: reg $40 changed to 0000000B",
      "SiS method 1: internal reg $80 = 00000020", "SiS method 1: internal reg $80 changed to 00000004",
      "SiS method 1: internal reg $70 = 00000021", "SiS method 1: internal reg $70 changed to 00000005"},
     {"SiS method: restoring reg $40 from 0000000B", "SiS method 1: restoring internal reg $80 from 00000004",
      "SiS method 1: restoring internal reg $70 from 00000005"}},
    {"SiS method 2",
     [](Profile& p) {
         Boards(p, {Host(0x1039, 0x5511), Isa(0x1039, 0x0008)}, {IndexGate(0x22, 0x23, 0x50, 0x24, 0x04)});
     },
     [](BoardFixture& b) {
         b.Devices().Pair(0x22)->SetRegister(0x50, 0x20);
         // Starts with bit 2 set, which the method must clear while setting bits 0, 1 and 3: 04h
         // becomes 0Bh. No gate watches this register here, so the log and the snapshot do the
         // checking.
         South(b).Set(0x40, 0x00000004);
     },
     {"SiS method: reg $40 = 00000004", "SiS method: reg $40 changed to 0000000B",
      "SiS method 2: internal reg $50 = 00000020", "SiS method 2: internal reg $50 changed to 00000004"},
     {"SiS method: restoring reg $40 from 0000000B", "SiS method 2: restoring internal reg $50 from 00000004"}},
    {"SiS method 3, the default of SiS host bridges",
     [](Profile& p) {
         // Needs bit 10 set and bit 13 clear, so 2000h becomes 0400h. The restore line is labelled
         // 3/4 because methods 3 and 4 log the same text there.
         Boards(p, {Host(0x1039, 0x0530), Isa(0x1039, 0x0008)}, {PciGate("00:07.0", 0x44, 0x2400, 0x0400)});
     },
     [](BoardFixture& b) { South(b).Set(0x44, 0x00002000); },
     {"SiS method: reg $40 = 00000000", "SiS method: reg $40 changed to 0000000B", "SiS method 3: reg $44 = 00002000",
      "SiS method 3: reg $44 changed to 00000400"},
     {"SiS method: restoring reg $40 from 0000000B", "SiS method 3/4: restoring reg $44 from 00000400"}},
    {"SiS method 4",
     [](Profile& p) {
         // Same register as method 3 with different bits: bit 14 must be set and bit 15 clear, so
         // 8000h becomes 4000h.
         Boards(p, {Host(0x1039, 0x0540), Isa(0x1039, 0x0008)}, {PciGate("00:07.0", 0x44, 0xC000, 0x4000)});
     },
     [](BoardFixture& b) { South(b).Set(0x44, 0x00008000); },
     {"SiS method: reg $40 = 00000000", "SiS method: reg $40 changed to 0000000B", "SiS method 4: reg $44 = 00008000",
      "SiS method 4: reg $44 changed to 00004000"},
     {"SiS method: restoring reg $40 from 0000000B", "SiS method 3/4: restoring reg $44 from 00004000"}},
    {"SMSC method",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x7190), Isa(0x1055, 0x9460)}, {PciGate("00:07.0", 0x4C, 0x00040000, 0x00040000)});
     },
     [](BoardFixture&) {},
     {"SMSC method: reg $4C = 00000000", "SMSC method: reg $4C changed to 02C40000"},
     {"SMSC method: restoring reg $4C from 02C40000"}},
    {"Winbond method",
     [](Profile& p) {
         // The method does more than open the gate: 12342345h becomes 0000D300h, losing the upper
         // half and the low byte and keeping just the 3 in bits 8 to 11. The restore therefore has
         // to write back a full saved value, as clearing the gate bits would not be enough.
         Boards(p, {Host(0x1234, 0x0001), Isa(0x10AD, 0x0565)}, {PciGate("00:07.0", 0x4C, 0xF000, 0xD000)});
     },
     [](BoardFixture& b) { South(b).Set(0x4C, 0x12342345); },
     {"Winbond method: reg $4C = 12342345", "Winbond method: reg $4C changed to 0000D300"},
     {"Winbond method: restoring reg $4C from 0000D300"}},
    {"ITE method 1",
     [](Profile& p) {
         Boards(p, {Host(0x1234, 0x0001), Isa(0x1283, 0x8872)}, {PciGate("00:07.0", 0x44, 0x8000, 0)});
     },
     [](BoardFixture& b) { South(b).Set(0x44, 0x0000C000); },
     {"ITE method 1: reg $44 = 0000C000", "ITE method 1: reg $44 changed to 00004000"},
     {"ITE method 1: restoring reg $44 from 00004000"}},
    {"ITE method 2",
     [](Profile& p) {
         Boards(p, {Host(0x1234, 0x0001), Isa(0x1283, 0x8888)}, {PciGate("00:07.0", 0x50, 0xE0000000, 0xE0000000)});
     },
     [](BoardFixture&) {},
     {"ITE method 2: reg $50 = 00000000", "ITE method 2: reg $50 changed to E0000000"},
     {"ITE method 2: restoring reg $50 from E0000000"}},
    {"Reliance method",
     [](Profile& p) {
         // Mixes a configuration register with a plain I/O port, and both must be right. Register
         // 70h changes too but has no gate, so its log lines are what pin it down.
         Boards(p, {Host(0x1166, 0x0007), Isa(0x1166, 0x0200)},
                {PciGate("00:07.0", 0x40, 0x200, 0x200), PortGate(0x0C6F, 0x40, 0x40)});
     },
     [](BoardFixture&) {},
     {"Reliance method: reg $40 = 00000000", "Reliance method: reg $40 changed to 00000200",
      "Reliance method: reg $70 = 00000000", "Reliance method: reg $70 changed to 00000080",
      "Reliance method: internal reg $C6F = 00000000", "Reliance method: internal reg $C6F changed to 00000040"},
     {"Reliance method: restoring reg $40 from 00000200", "Reliance method: restoring reg $70 from 00000080",
      "Reliance method: restoring internal reg $C6F from 00000040"}},
    {"PicoPower method",
     [](Profile& p) {
         // The data port is 26h, not the index port plus one as in the other pairs. The snapshot
         // looks this pair up by its index port, 24h.
         Boards(p, {Host(0x1066, 0x0001), Isa(0x1066, 0x0002)}, {IndexGate(0x24, 0x26, 0x03, 0x40, 0x40)});
     },
     [](BoardFixture&) {},
     {"PicoPower method: internal reg $03 = 00000000", "PicoPower method: internal reg $03 changed to 00000040"},
     {"PicoPower method: restoring internal reg $03 from 00000040"}},
    {"Cyrix method",
     [](Profile& p) {
         Boards(p, {Host(0x1078, 0x0001), Isa(0x1078, 0x0100)}, {PciGate("00:07.0", 0x50, 0x00060000, 0x00060000)});
     },
     [](BoardFixture&) {},
     {"Cyrix method: reg $50 = 00000000", "Cyrix method: reg $50 changed to 00060000"},
     {"Cyrix method: restoring reg $50 from 00060000"}},
    {"OPTi method",
     [](Profile& p) {
         // The second gate compares the whole top byte of register 48h with 3Fh. From 12345678h
         // the method must reach 3F345678h, so it replaces that byte and leaves the other three
         // alone.
         Boards(p, {Host(0x1045, 0xC557), Isa(0x1045, 0xC558)},
                {PciGate("00:07.0", 0x44, 0x80000000, 0x80000000), PciGate("00:07.0", 0x48, 0xFF000000, 0x3F000000)});
     },
     [](BoardFixture& b) { South(b).Set(0x48, 0x12345678); },
     {"OPTi method: reg $44 = 00000000", "OPTi method: reg $44 changed to 80000000", "OPTi method: reg $48 = 12345678",
      "OPTi method: reg $48 changed to 3F345678"},
     {"OPTi method: restoring reg $44 from 80000000", "OPTi method: restoring reg $48 from 3F345678"}},
    {"Utron method",
     [](Profile& p) {
         // One bit has to go and another has to come: 1000h becomes 0002h, clearing bit 12 and
         // setting bit 1.
         Boards(p, {Host(0x3388, 0x8011), Isa(0x3388, 0x8012)}, {PciGate("00:07.0", 0x60, 0x1002, 0x0002)});
     },
     [](BoardFixture& b) { South(b).Set(0x60, 0x00001000); },
     {"Utron method: reg $60 = 00001000", "Utron method: reg $60 changed to 00000002"},
     {"Utron method: restoring reg $60 from 00000002"}},
    {"UMC method",
     [](Profile& p) {
         // Opening means clearing bit 30, so 40000001h becomes 00000001h. Switching on logs just
         // the old value, and the new one first appears in the restore line.
         Boards(p, {Host(0x1060, 0x8881), Isa(0x1060, 0x886A)}, {PciGate("00:07.0", 0x44, 0x40000000, 0)});
     },
     [](BoardFixture& b) { South(b).Set(0x44, 0x40000001); },
     {"UMC method: reg $44 = 40000001"},
     {"UMC method: restoring reg $44 from 00000001"}},
    {"Cypress method",
     [](Profile& p) {
         Boards(p, {Host(0x1080, 0xC691), Isa(0x1080, 0xC693)}, {PciGate("00:07.0", 0x44, 0xE0000000, 0xE0000000)});
     },
     [](BoardFixture&) {},
     {"Cypress method: reg $44 = 00000000"},
     {"Cypress method: restoring reg $44 from E0000000"}},
    {"nForce method, variant 1",
     [](Profile& p) {
         // Switching on logs the five old values without any changed lines. The results are
         // visible in the restore lines, where register 70h holds C0h and the three after it hold
         // zero.
         Boards(p, {Host(0x10DE, 0x01A4), Isa(0x10DE, 0x01B2)}, {PciGate("00:07.0", 0x44, 0x100, 0x100)});
     },
     [](BoardFixture& b) {
         // The starting values are nonzero and differ from each other, so a skipped restore or two
         // swapped saved values would be noticed by the snapshot.
         South(b).Set(0x70, 0x001F0000);
         South(b).Set(0x74, 0x11);
         South(b).Set(0x78, 0x22);
         South(b).Set(0x7C, 0x33);
     },
     {"nForce method: reg $44 = 00000000", "nForce method: reg $70 = 001F0000", "nForce method: reg $74 = 00000011",
      "nForce method: reg $78 = 00000022", "nForce method: reg $7C = 00000033"},
     {"nForce method: restoring reg $44 from 00000100", "nForce method: restoring reg $70 from 000000C0",
      "nForce method: restoring reg $74 from 00000000", "nForce method: restoring reg $78 from 00000000",
      "nForce method: restoring reg $7C from 00000000"}},
    {"nForce method, variant 2",
     [](Profile& p) {
         // Needs bit 8 of register 6Ch set and bits 16 to 23 of register 90h clear. The AB in the
         // starting value keeps the second gate closed until the method zeroes it.
         Boards(p, {Host(0x10DE, 0x01E0), Isa(0x10DE, 0x0060)},
                {PciGate("00:07.0", 0x6C, 0x100, 0x100), PciGate("00:07.0", 0x90, 0x00FF0000, 0)});
     },
     [](BoardFixture& b) { South(b).Set(0x90, 0x00AB0000); },
     {"nForce method: reg $6C = 00000000", "nForce method: reg $90 = 00AB0000"},
     {"nForce method: restoring reg $6C from 00000100", "nForce method: restoring reg $90 from 00000000"}},

    // --- LPC methods --------------------------------------------------------------
    {"ITE LPC method after the VT8233 method",
     [](Profile& p) {
         // Two gates in series: the south bridge and the Super I/O chip. The south method runs
         // first both when opening and when restoring, and the log order fixes that.
         Boards(p, {Host(0x1106, 0x3099), Isa(0x1106, 0x3074)},
                {PciGate("00:07.0", 0x40, 0x10, 0x10), SuperIoGate(0x24, 0x7C, 0x7C)});
         p.superio = machine::SuperIoProfile{0x2E, 0x8705};
     },
     [](BoardFixture& b) { b.Devices().SuperIo()->SetGlobalRegister(0x24, 0x01); },
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10",
      "ITE LPC method: reg $24 = 00000001", "ITE LPC method: reg $24 changed to 0000007D"},
     {"VT8233 method: restoring reg $40 from 00007F10", "ITE LPC method: restoring reg $24 from 0000007D"}},
    {"Winbond LPC method at port 4Eh",
     [](Profile& p) {
         // The Super I/O gate wants bits 3 and 5 set and bit 4 clear. C1h OR 28h gives E9h, which
         // meets that and keeps the other bits.
         Boards(p, {Host(0x1106, 0x3099), Isa(0x1106, 0x3227)},
                {PciGate("00:07.0", 0x40, 0x10, 0x10), SuperIoGate(0x24, 0x38, 0x28)});
         p.superio = machine::SuperIoProfile{0x4E, 0x6012};
     },
     [](BoardFixture& b) { b.Devices().SuperIo()->SetGlobalRegister(0x24, 0xC1); },
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10",
      "Winbond LPC method: reg $24 = 000000C1", "Winbond LPC method: reg $24 changed to 000000E9"},
     {"VT8233 method: restoring reg $40 from 00007F10", "Winbond LPC method: restoring reg $24 from 000000E9"}},

    // --- Board steps ----------------------------------------------------------------
    {"PIIX4 GPO board",
     [](Profile& p) {
         // The port gates are two bytes of the 32-bit GPO register at PM base 6100h plus 34h.
         // Going from FFFFFFFFh to FBFFFDFFh clears bit 9, seen as bit 1 at port 6135h, and bit
         // 26, seen as bit 2 at port 6137h. The restore lines do not mention the PM base, but the
         // configuration space of 00:07.3 is part of the snapshot.
         Boards(p, {Host(0x8086, 0x7190), Isa(0x8086, 0x7110), Fn("00:07.3", 0x8086, 0x7113, 0x02, 0x068000)},
                {PciGate("00:07.0", 0x4C, 0x00040000, 0x00040000), PortGate(0x6135, 0x02, 0x00),
                 PortGate(0x6137, 0x04, 0x00)});
         p.bios.award_id = "2A69KA1U";
     },
     [](BoardFixture&) {},
     {"Intel method: reg $4C = 00000000", "Intel method: reg $4C changed to 02C40000",
      "Intel method: PM Base = 00004001", "Intel method: PM Base set to 00006101", "Intel method: GPO status FFFFFFFF",
      "Intel method: GPO changed to FBFFFDFF"},
     {"Intel method: restoring reg $4C from 02C40000", "Intel method: restoring GPO from FBFFFDFF"}},
    {"ICH GPIO board",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x2560), Isa(0x8086, 0x24C0, 0x02, "00:1f.0")},
                {PciGate("00:1f.0", 0x4C, 0x00010000, 0x00010000), PortGate(0x048E, 0x80, 0x80)});
         // The log lines of this step begin with a different ID, 6A69RM4E. The prefix is fixed
         // text of the step and need not match the ID of the board.
         p.bios.award_id = "6A69RM4L";
     },
     [](BoardFixture&) {},
     {"Intel 8xx method: reg $4C = 00000000", "Intel 8xx method: reg $4C changed to 00010000",
      "Intel 8xx method: reg $E0 = 00000000", "Intel 8xx method: reg $E0 changed to FF000000", "6A69RM4E: GPO at 0480",
      "6A69RM4E: GPO = 00", "6A69RM4E: GPO changed to 80"},
     {"Intel 8xx method: restoring reg $4C from 00010000", "Intel 8xx method: restoring reg $E0 from FF000000",
      "6A69RM4E: restoring GPO from 80"}},
    {"VT82C686 GPO board",
     [](Profile& p) {
         // The gate port is the GPO base 6000h plus 4Ch, and bit 4 there must be set. Here too the
         // log prefix differs from the board's own ID.
         Boards(p, {Host(0x1106, 0x0691), Isa(0x1106, 0x0686), Fn("00:07.4", 0x1106, 0x3057, 0x40, 0x068000)},
                {PciGate("00:07.0", 0x40, 1, 1), PortGate(0x604C, 0x10, 0x10)});
         p.bios.award_id = "6A6LMA19";
     },
     [](BoardFixture&) {},
     {"VIA/AMD method: reg $40 = 00000000", "VIA/AMD method: reg $40 changed to E0000001", "6A6S6A1A: GPO at 6000",
      "6A6S6A1A: GPO = 00000000", "6A6S6A1A: GPO changed to 00000010"},
     {"VIA/AMD method: restoring reg $40 from E0000001", "6A6S6A1A: restoring GPO from 00000010"}},
    {"MSI MS-6380 board",
     [](Profile& p) {
         Boards(p, {Host(0x1106, 0x3099), Isa(0x1106, 0x3074)},
                {PciGate("00:07.0", 0x40, 0x10, 0x10), PortGate(0x084D, 0x10, 0x10)});
         // This board is identified by its DMI strings and has no Award ID set. Its step logs
         // nothing, so the gate at port 084Dh is what proves that it ran.
         p.bios.dmi = true;
         p.bios.board_maker = "MSI";
         p.bios.board_product = "MS-6380";
         p.bios.board_version = "2.0";
     },
     [](BoardFixture&) {},
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10"},
     {"VT8233 method: restoring reg $40 from 00007F10"}},
    {"A7V266 board",
     [](Profile& p) {
         // The board gate is bit 1 at port 370h. The Super I/O register in the expected log has no
         // gate, so the log alone checks it.
         Boards(p, {Host(0x1106, 0x3099), Isa(0x1106, 0x3074)},
                {PciGate("00:07.0", 0x40, 0x10, 0x10), PortGate(0x0370, 0x02, 0x02)});
         p.superio = machine::SuperIoProfile{0x2E, 0x6014};
         p.bios.award_id = "A7V266";
     },
     [](BoardFixture&) {},
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10",
      "A7V266: enabling write access", "Winbond LPC method: reg $24 = 00000000",
      "Winbond LPC method: reg $24 changed to 00000028"},
     {"VT8233 method: restoring reg $40 from 00007F10", "A7V266: disabling write access",
      "Winbond LPC method: restoring reg $24 from 00000028"},
     {},
     true},
    {"A7V8X-X board",
     [](Profile& p) {
         Boards(p, {Host(0x1106, 0x3189), Isa(0x1106, 0x3177)},
                {PciGate("00:07.0", 0x40, 0x10, 0x10), PortGate(0x0372, 0x04, 0x04)});
         p.bios.award_id = "A7V8X-X";
     },
     [](BoardFixture&) {},
     {"VT8233 method: reg $40 = 00000000", "VT8233 method: reg $40 changed to 00007F10",
      "A7V8X-X: enabling write access"},
     {"VT8233 method: restoring reg $40 from 00007F10", "A7V8X-X: disabling write access"}},

    // --- BIOS interfaces ---------------------------------------------------------------
    {"Award interface",
     [](Profile& p) {
         // Same chipset as the plain 440BX case, but the Intel method lines are absent from the
         // expected log: with a BIOS interface present, the interface does the opening.
         Boards(p, {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)});
         p.bios.interface = machine::BiosInterface::Award;
     },
     [](BoardFixture&) {},
     {"Award flash interface - flash enable"},
     {"Award flash interface - flash disable"}},
    {"AMI interface",
     [](Profile& p) {
         // Nothing is logged in either direction, so the write checks before, during and after are
         // the evidence that the interface was called.
         Boards(p, {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)});
         p.bios.interface = machine::BiosInterface::Ami;
     },
     [](BoardFixture& b) { b.support->Bios().SetAmiStateBufferSegment(0x2000); },
     {},
     {}},
    {"ASUS interface",
     [](Profile& p) {
         Boards(p, {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)});
         p.bios.interface = machine::BiosInterface::Asus;
     },
     [](BoardFixture&) {},
     {"Asus flash interface - flash enable"},
     {"Asus flash interface - flash disable"}},
};

TEST(FlashWriteAccess, EachMethodOpensTheGateAndRestoresEveryRegister) {
    for (const MethodCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Profile p = BareProfile();
        c.board(p);
        BoardFixture b(p);
        if (!b.Start()) {
            ADD_FAILURE() << "no host bridge found";
            continue;
        }
        c.prepare(b);
        const Registers before = Snapshot(b, p, !c.super_io_keeps_changes);
        EXPECT_FALSE(b.WriteReaches()) << "the gate is open before the method";

        const size_t on_start = b.LogSize();
        b.support->SetFlashWriteAccess(true);
        EXPECT_EQ(b.LogFrom(on_start), c.on);
        EXPECT_TRUE(b.WriteReaches()) << "the method left the gate closed";
        EXPECT_TRUE(b.Info().WriteAccessEnabled);
        EXPECT_EQ(b.routes.calls, c.routes);
        if (c.meanwhile) c.meanwhile(b);

        const size_t off_start = b.LogSize();
        b.support->SetFlashWriteAccess(false);
        EXPECT_EQ(b.LogFrom(off_start), c.off);
        EXPECT_FALSE(b.WriteReaches()) << "the restore left the gate open";
        EXPECT_FALSE(b.Info().WriteAccessEnabled);
        EXPECT_TRUE(Snapshot(b, p, !c.super_io_keeps_changes) == before) << "a register was not restored";
        EXPECT_TRUE(b.board->Firmware().Refusals().empty());
        // Every method or board port was named before its first use.
        EXPECT_TRUE(b.guard->unnamed.empty()) << "first unnamed port " << std::hex << *b.guard->unnamed.begin();
    }
}

Profile Piix4Board() {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x7192), Isa(0x8086, 0x7110)};
    return p;
}

TEST(FlashWriteAccess, IntelMasksFollowTheVariant) {
    struct Case {
        const char* what;
        PciFunctionProfile north, south;
        SouthMethodCode method;
        uint32_t mask;
    };
    using enum SouthMethodCode;
    const Case cases[] = {
        {"PIIX4 with a 440BX", Host(0x8086, 0x7192), Isa(0x8086, 0x7110), IntelPiix4, 0x02C40000},
        {"PIIX4 with a 430TX", Host(0x8086, 0x7100), Isa(0x8086, 0x7110), IntelPiix4With430Tx, 0x02C40000},
        {"82378", Host(0x8086, 0x04A3), Isa(0x8086, 0x0484, 0x87), IntelSio, 0x00C00000},
        {"PIIX", Host(0x8086, 0x122D), Isa(0x8086, 0x122E), IntelPiix, 0x00C40000},
        {"PIIX3", Host(0x8086, 0x1237), Isa(0x8086, 0x7000), IntelPiix, 0x00C40000},
        {"MPIIX", Host(0x8086, 0x1235), Isa(0x8086, 0x1234), Intel, 0x00440000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = IdentifiedBoard({c.north, c.south});
        if (!board) continue;
        BoardFixture& b = *board;
        EXPECT_EQ(b.Info().SouthMethod, c.method);
        b.Function("00:07.0").Set(0x4C, 0x00000201);
        b.support->SetFlashWriteAccess(true);
        EXPECT_EQ(b.Function("00:07.0").Get(0x4C), 0x00000201u | c.mask);
        b.support->SetFlashWriteAccess(false);
        EXPECT_EQ(b.Function("00:07.0").Get(0x4C), 0x00000201u);
    }
}

TEST(FlashWriteAccess, SwitchingTwiceTheSameWayDoesNothing) {
    BoardFixture b(Piix4Board());
    ASSERT_TRUE(b.Start());
    size_t start = b.LogSize();
    // Access is already off and nothing has been saved yet, so a restore here would have no valid
    // values to write.
    b.support->SetFlashWriteAccess(false);
    EXPECT_EQ(b.LogSize(), start);
    EXPECT_EQ(b.Function("00:07.0").Get(0x4C), 0u);

    b.support->SetFlashWriteAccess(true);
    const uint32_t opened = b.Function("00:07.0").Get(0x4C);
    start = b.LogSize();
    // Changes a bit while access is on. A second run of the method would save this open state as
    // the original, and the later restore would then leave the gate open.
    b.Function("00:07.0").Set(0x4C, opened | 0x00000001);
    b.support->SetFlashWriteAccess(true);
    // The log is the stronger check of the two: ORing the same mask in again would leave the
    // register value unchanged.
    EXPECT_EQ(b.LogSize(), start);
    EXPECT_EQ(b.Function("00:07.0").Get(0x4C), opened | 0x00000001);
}

TEST(FlashWriteAccess, EachSwitchOnTakesFreshSavedValues) {
    BoardFixture b(Piix4Board());
    ASSERT_TRUE(b.Start());
    b.support->SetFlashWriteAccess(true);
    b.support->SetFlashWriteAccess(false);
    // The first cycle saved zero. If the second cycle reused that value, the register would end as
    // 0 instead of 70h.
    b.Function("00:07.0").Set(0x4C, 0x00000070);
    b.support->SetFlashWriteAccess(true);
    b.support->SetFlashWriteAccess(false);
    EXPECT_EQ(b.Function("00:07.0").Get(0x4C), 0x00000070u);
}

TEST(FlashWriteAccess, AnInterfaceFlagKeepsTheChipsetRegistersUntouched) {
    Profile p = Piix4Board();
    p.bios.interface = machine::BiosInterface::Award;
    BoardFixture b(p);
    ASSERT_TRUE(b.Start());
    ASSERT_EQ(b.Info().SouthMethod, SouthMethodCode::IntelPiix4);
    std::ostringstream trace;
    b.pc->SetTrace(&trace);
    b.support->SetFlashWriteAccess(true);
    b.pc->SetTrace(nullptr);
    EXPECT_EQ(trace.str().find("0CF8"), std::string::npos) << trace.str();
    EXPECT_TRUE(b.WriteReaches());
}

TEST(FlashWriteAccess, AwardIsPreferredWhenAmiAnswersToo) {
    Profile p = Piix4Board();
    p.bios.interface = machine::BiosInterface::Award;
    BoardFixture b(p);
    int ami_calls = 0;
    // Makes INT 16h answer the AMI query as well, by returning AL = FAh for AX = E000h. It must be
    // installed before the start so that detection sees both interfaces. Other functions return
    // their registers unchanged.
    b.pc->SetInterruptHandler(0x16, [&](CpuRegs r) {
        ++ami_calls;
        if (r.ax() == 0xE000) {
            r.set_ax(0xE0FA);
            r.set_bx(0x0200);
        }
        return r;
    });
    ASSERT_TRUE(b.Start());
    ASSERT_TRUE(b.Info().ami_interface);
    // Detection already used the handler, so the count is compared with this value and not with
    // zero.
    const int at_start = ami_calls;
    const size_t start = b.LogSize();
    b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(ami_calls, at_start);
    EXPECT_EQ(b.LogFrom(start), Lines{"Award flash interface - flash enable"});
}

TEST(FlashWriteAccess, RelianceRestoreClearsBit6OfPortC6fEvenWhenItWasSet) {
    Profile p = BareProfile();
    p.pci = {Host(0x1166, 0x0007), Isa(0x1166, 0x0200)};
    BoardFixture b(p);
    ASSERT_TRUE(b.Start());
    // Starts with bit 6 already set, unlike the table case, which starts from zero and cannot tell
    // a saved value from a cleared bit. Opening leaves 41h as it is, and the restore gives 01h:
    // bit 6 is cleared, bit 0 kept.
    b.Devices().Latch(0x0C6F)->SetValue(0x41);
    b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(b.Devices().Latch(0x0C6F)->Value(), 0x41);
    b.support->SetFlashWriteAccess(false);
    EXPECT_EQ(b.Devices().Latch(0x0C6F)->Value(), 0x01);
}

// The hooks handed to the route bracket a ROM read. Entering clears bits 8 to 15 of register 4Ch,
// from 00331122h to 00330022h, and leaving puts them back while write access stays on.
TEST(FlashWriteAccess, AliM1451HooksOpenTheRomAroundEachRead) {
    Profile p = BareProfile();
    p.pci = {Host(0x10B9, 0x1451), Isa(0x10B9, 0x1449)};
    BoardFixture b(p);
    ASSERT_TRUE(b.Start());
    b.Function("00:00.0").Set(0x4C, 0xC0331122);
    b.support->SetFlashWriteAccess(true);
    // Stops the test here if a hook was not set, since the next lines call both.
    ASSERT_TRUE(b.routes.enter && b.routes.leave);
    b.routes.enter();
    EXPECT_EQ(b.Function("00:00.0").Get(0x4C), 0x00330022u);
    b.routes.leave();
    EXPECT_EQ(b.Function("00:00.0").Get(0x4C), 0x00331122u);
}

// No separate PMU function exists on this board, so the method has to use the south bridge itself
// as the PMU location.
TEST(FlashWriteAccess, AliPmuFallsBackToTheSouthBridge) {
    Profile p = BareProfile();
    p.pci = {Host(0x10B9, 0x1541), Isa(0x10B9, 0x1533)};
    BoardFixture b(p);
    ASSERT_TRUE(b.Start());
    b.Function("00:07.0").Set(0x54, 0x10);
    b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(b.support->WriteAccess().PmuLocation, DevFn::Of(7, 0));
    // 38h is device 7, function 0 in packed form: 7 * 8 + 0. With the separate PMU in the table
    // case the same argument is 88h.
    EXPECT_EQ(b.routes.calls, (std::vector<RouteCall>{{"banked128", 0, 0x38}}));
}

TEST(FlashWriteAccess, Piix4DecodesTheWholeChipOnlyWhileAccessIsOn) {
    BoardFixture b(Piix4Board());
    ASSERT_TRUE(b.Start());
    b.chip.bytes[0] = 0x5A;
    // The chip ends at the 4 GB boundary, so its first byte sits one chip size below it. The
    // subtraction is done in 64 bits because 100000000h does not fit in 32.
    const PhysAddr lowest(uint32_t(0x100000000ull - BoardFixture::kChipSize));
    // FFh is what an undecoded read returns here. The 5Ah stored above differs from it, so the two
    // states can be told apart.
    EXPECT_EQ(b.pc->Read8(lowest), 0xFF);
    b.support->SetFlashWriteAccess(true);
    EXPECT_EQ(b.pc->Read8(lowest), 0x5A);
    EXPECT_TRUE(b.WriteReaches(lowest.value));
    b.support->SetFlashWriteAccess(false);
    EXPECT_EQ(b.pc->Read8(lowest), 0xFF);
}

// What each Intel bridge decodes for its flash once its method has run, from
// the data sheets (PIIX3 XBCS, PIIX4 XBCS, ICH FWH_DEC_EN1); bridges whose
// decoding the program does not know answer 0.
TEST(FlashWriteAccess, TheDecodedFlashRangeFollowsTheSouthMethod) {
    struct Case {
        SouthMethodCode method;
        uint32_t bytes;
    };
    const Case cases[] = {
        {SouthMethodCode::IntelPiix, 512 * 1024},
        {SouthMethodCode::IntelSio, 512 * 1024},
        {SouthMethodCode::IntelPiix4, 1024 * 1024},
        {SouthMethodCode::IntelPiix4With430Tx, 1024 * 1024},
        {SouthMethodCode::Intel8xx, 4096 * 1024},
        {SouthMethodCode::Intel9xx, 4096 * 1024},
        {SouthMethodCode::Intel, 0},
        {SouthMethodCode::ViaAmd, 0},
        {SouthMethodCode::None, 0},
    };
    for (const Case& c : cases) {
        ChipsetInfo info;
        info.SouthMethod = c.method;
        EXPECT_EQ(DecodedFlashBytes(info), c.bytes) << std::hex << uint16_t(c.method);
    }
}

// A bridge whose firmware locks the BIOS write enable (the ICH's BIOS lock
// enable, set before the program starts): the method's bit does not stick,
// the log says so, the flow goes on, and the restore puts back what was.
TEST(FlashWriteAccess, AGateBitThatDoesNotStickIsLogged) {
    struct Case {
        const char* what;
        PciFunctionProfile north, south;
        uint8_t bios_cntl;
        Lines on;
    };
    const Case cases[] = {
        {"ICH5",
         Host(0x8086, 0x2570),
         Isa(0x8086, 0x24D0),
         0x4E,
         {"Intel 8xx method: reg $4C = 00020000",
          "Intel 8xx method: reg $4C did not take the change: wrote 00030000, reads 00020000",
          "Intel 8xx method: reg $4C changed to 00020000", "Intel 8xx method: reg $E0 = 00000000",
          "Intel 8xx method: reg $E0 changed to FF000000"}},
        {"ICH6",
         Host(0x8086, 0x2580),
         Isa(0x8086, 0x2640),
         0xDC,
         {"Intel 9xx method: reg $DC = 00000002",
          "Intel 9xx method: reg $DC did not take the change: wrote 00000003, reads 00000002",
          "Intel 9xx method: reg $DC changed to 00000002", "Intel 9xx method: reg $D8 = 00000000",
          "Intel 9xx method: reg $D8 changed to 0000FF0F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p = BareProfile();
        p.pci = {c.north, c.south};
        p.pci[1].registers = {{c.bios_cntl, 0x02}};
        BoardFixture b(p);
        if (!b.Start()) {
            ADD_FAILURE() << "no host bridge found";
            continue;
        }
        const Registers before = Snapshot(b, p);
        const size_t start = b.LogSize();
        b.support->SetFlashWriteAccess(true);
        EXPECT_EQ(b.LogFrom(start), c.on);
        EXPECT_FALSE(b.WriteReaches()) << "the locked gate opened";
        EXPECT_TRUE(b.Info().WriteAccessEnabled);
        b.support->SetFlashWriteAccess(false);
        EXPECT_TRUE(Snapshot(b, p) == before) << "a register was not restored";
    }
}

// A chipset with no method in any slot changes nothing, but says so each
// time the access is switched on; one method in one slot is enough to
// keep the line away.
TEST(FlashWriteAccess, NoMethodStillFollowsTheSwitchAndSaysSo) {
    struct Case {
        const char* what;
        std::vector<PciFunctionProfile> pci;
        Lines on;
    };
    const Case cases[] = {
        {"nForce south bridge outside the table",
         {Host(0x10DE, 0x01E0), Isa(0x10DE, 0x0264)},
         {"No write-enable method known for this chipset"}},
        {"Micron chipset",
         {Host(0x1344, 0x3320), Isa(0x1344, 0x3470)},
         {"No write-enable method known for this chipset"}},
        {"VIA north method only",
         {Host(0x1106, 0x0505)},
         {"VIA old method: internal reg $11 = 00000000", "VIA old method: internal reg $11 changed to 00000040"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = IdentifiedBoard(c.pci);
        if (!board) continue;
        BoardFixture& b = *board;
        for (int round = 0; round < 2; ++round) {
            const size_t start = b.LogSize();
            b.support->SetFlashWriteAccess(true);
            EXPECT_TRUE(b.Info().WriteAccessEnabled);
            EXPECT_EQ(b.LogFrom(start), c.on) << "round " << round;
            b.support->SetFlashWriteAccess(false);
        }
    }
}

}  // namespace
}  // namespace romsmith::testing
