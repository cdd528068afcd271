#include "chipset/flash_write_access.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "chipset/chipset_registers.h"
#include "platform/conversions.h"

namespace romsmith {

namespace {
using namespace chipset_registers;
constexpr uint16_t kAliVendor = 0x10B9;

constexpr std::string_view kFoundOpen = "write access was already on (left by another program or a run that died)";

// One line per register: its kind, where it is, the value to write back
// and the name the log gives it. Super I/O registers are not kept: they are
// reached only inside the chip's configuration mode.
std::string RecordLine(const JournalEntry& entry) {
    char where[48];
    switch (entry.reg.kind) {
        case RegisterKind::Pci:
            std::snprintf(where, sizeof where, "pci %02X %02X", entry.reg.location.value, entry.reg.reg);
            break;
        case RegisterKind::IndexData:
            std::snprintf(where, sizeof where, "index %04X %04X %02X", entry.reg.port.value, entry.reg.data_port.value,
                          entry.reg.reg);
            break;
        case RegisterKind::IoPort: std::snprintf(where, sizeof where, "port %04X", entry.reg.port.value); break;
        case RegisterKind::SuperIo: return {};
    }
    return std::string(where) + " " + HexLong(entry.closed) + " " + std::string(entry.prefix) +
           std::string(entry.label) + "\n";
}

struct RecordedRegister {
    RegisterRef reg;
    uint32_t value = 0;
    std::string name;
};

std::optional<RecordedRegister> ParseRecordLine(const std::string& line) {
    std::istringstream in(line);
    std::string kind;
    unsigned a = 0, b = 0, c = 0, value = 0;
    RecordedRegister recorded;
    in >> kind >> std::hex;
    if (kind == "pci") {
        if (!(in >> a >> b) || a > 0xFF || b > 0xFF) return std::nullopt;
        recorded.reg.kind = RegisterKind::Pci;
        recorded.reg.location = DevFn(uint8_t(a));
        recorded.reg.reg = uint8_t(b);
    } else if (kind == "index") {
        if (!(in >> a >> b >> c) || a > 0xFFFF || b > 0xFFFF || c > 0xFF) return std::nullopt;
        recorded.reg.kind = RegisterKind::IndexData;
        recorded.reg.port = Port(uint16_t(a));
        recorded.reg.data_port = Port(uint16_t(b));
        recorded.reg.reg = uint8_t(c);
    } else if (kind == "port") {
        if (!(in >> a) || a > 0xFFFF) return std::nullopt;
        recorded.reg.kind = RegisterKind::IoPort;
        recorded.reg.port = Port(uint16_t(a));
    } else {
        return std::nullopt;
    }
    if (!(in >> value)) return std::nullopt;
    recorded.value = value;
    std::getline(in >> std::ws, recorded.name);
    return recorded;
}

}  // namespace

bool FlashWriteAccess::SetFlashWriteAccess(bool on) {
    if (on == chipset_.WriteAccessEnabled) return true;
    bool reached = true;
    if (chipset_.award_interface) {
        on ? bios_.AwardFlashEnable() : bios_.AwardFlashDisable();
    } else if (chipset_.ami_interface) {
        on ? bios_.AmiFlashEnable() : bios_.AmiFlashDisable();
    } else if (chipset_.asus_interface) {
        on ? bios_.AsusFlashEnable() : bios_.AsusFlashDisable();
    } else if (on) {
        if (record_ && !recovered_) RecoverGate();
        const bool north = SwitchOn(chipset_.NorthMethod);
        const bool south = SwitchOn(chipset_.SouthMethod);
        const bool lpc = SwitchOn(chipset_.LpcMethod);
        // Without a method the flash stays as the firmware left it; the log
        // says so, since a write that then fails would otherwise be a riddle.
        if (!north && !south && !lpc) log_.LogLine("No write-enable method known for this chipset");
    } else {
        reached = SwitchOff(MethodSlot::North);
        reached = SwitchOff(MethodSlot::South) && reached;
        reached = SwitchOff(MethodSlot::Lpc) && reached;
        if (record_ && reached) record_->Remove();
    }
    chipset_.WriteAccessEnabled = on;
    return reached;
}

void FlashWriteAccess::RecoverGate() {
    recovered_ = true;
    if (std::optional<std::string> text = record_->Load()) RestoreRecord(*text);
    CloseFoundOpen(chipset_.NorthMethod);
    CloseFoundOpen(chipset_.SouthMethod);
    CloseFoundOpen(chipset_.LpcMethod);
}

void FlashWriteAccess::RestoreRecord(const std::string& text) {
    log_.LogLine("A run that died left flash write access on: restoring what it recorded");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<RecordedRegister> recorded = ParseRecordLine(line);
        // Only a register of the identified methods is written back.
        if (!recorded || !IsMethodRegister(recorded->reg)) {
            log_.LogLine("Record line ignored, not a register of this chipset's methods: " + line);
            continue;
        }
        OpenRegister(recorded->reg);
        const uint32_t found = Read(recorded->reg);
        Write(recorded->reg, recorded->value);
        log_.LogLine(recorded->name + " read " + HexLong(found) + ", restored to " + HexLong(recorded->value) +
                     ", reads " + HexLong(Read(recorded->reg)));
    }
    record_->Remove();
}

void FlashWriteAccess::CloseFoundOpen(MethodCode method) {
    const MethodRow* row = FindMethodRow(method);
    if (!row) return;
    for (const MethodStep& step : row->steps) {
        if (step.kind != StepKind::Change || step.target == StepTarget::SuperIo) continue;
        const RegisterRef ref = Resolve(step);
        OpenRegister(ref);
        const uint32_t found = Read(ref);
        if (!step.FindsOpen(found)) continue;
        const uint32_t closed = step.Closed(found);
        Write(ref, closed);
        const std::string_view prefix = step.prefix.empty() ? row->prefix : step.prefix;
        log_.LogLine(std::string(prefix) + std::string(kFoundOpen) + ": " + std::string(step.label) + " read " +
                     HexLong(found) + ", closed to " + HexLong(closed) + ", reads " + HexLong(Read(ref)));
    }
}

bool FlashWriteAccess::IsMethodRegister(const RegisterRef& reg) const {
    const MethodCode methods[] = {chipset_.NorthMethod, chipset_.SouthMethod, chipset_.LpcMethod};
    for (const MethodCode& method : methods) {
        const MethodRow* row = FindMethodRow(method);
        if (!row) continue;
        for (const MethodStep& step : row->steps) {
            if (step.kind == StepKind::Change && step.target != StepTarget::SuperIo && Resolve(step) == reg)
                return true;
        }
    }
    return false;
}

Result<void> FlashWriteAccess::KeepRecord() {
    if (!record_) return {};
    std::string text;
    for (const RegisterJournal& journal : journals_) {
        for (const JournalEntry& entry : journal.Entries()) {
            if (entry.action == JournalAction::RestoreSaved || entry.action == JournalAction::RestoreClearing)
                text += RecordLine(entry);
        }
    }
    return record_->Store(text);
}

void FlashWriteAccess::AliEnterHook() {
    pci_.Write(chipset_.north.location, ali_old::kM1451RomControl, ali_saved_4c_ & ali_old::kM1451ReadOpen);
}

void FlashWriteAccess::AliLeaveHook() {
    pci_.Write(chipset_.north.location, ali_old::kM1451RomControl, ali_saved_4c_ & ~ali_old::kM1451RomProtect);
}

RegisterRef FlashWriteAccess::Resolve(const MethodStep& step) const {
    RegisterRef ref;
    ref.reg = step.reg;
    switch (step.target) {
        case StepTarget::NorthPci:
            ref.kind = RegisterKind::Pci;
            ref.location = chipset_.north.location;
            break;
        case StepTarget::SouthPci:
            ref.kind = RegisterKind::Pci;
            ref.location = chipset_.south.location;
            break;
        case StepTarget::IndexData:
            ref.kind = RegisterKind::IndexData;
            ref.port = Port(step.port);
            ref.data_port = Port(step.data_port);
            break;
        case StepTarget::IoPort:
            ref.kind = RegisterKind::IoPort;
            ref.port = Port(step.port);
            break;
        case StepTarget::SuperIo: ref.kind = RegisterKind::SuperIo; break;
    }
    return ref;
}

void FlashWriteAccess::OpenRegister(const RegisterRef& reg) {
    switch (reg.kind) {
        case RegisterKind::IndexData:
            hardware_.OpenPorts(reg.port, 1);
            hardware_.OpenPorts(reg.data_port, 1);
            return;
        case RegisterKind::IoPort: hardware_.OpenPorts(reg.port, 1); return;
        case RegisterKind::Pci: hardware_.OpenConfigRegister(0, reg.location, reg.reg); return;
        case RegisterKind::SuperIo: return;
    }
}

uint32_t FlashWriteAccess::Read(const RegisterRef& reg) {
    switch (reg.kind) {
        case RegisterKind::Pci: return pci_.Read(reg.location, reg.reg);
        case RegisterKind::IndexData: hardware_.PortOut8(reg.port, reg.reg); return hardware_.PortIn8(reg.data_port);
        case RegisterKind::IoPort: return hardware_.PortIn8(reg.port);
        case RegisterKind::SuperIo: return super_io_.SioRead(reg.reg);
    }
    return 0;
}

void FlashWriteAccess::Write(const RegisterRef& reg, uint32_t value) {
    switch (reg.kind) {
        case RegisterKind::Pci: pci_.Write(reg.location, reg.reg, value); return;
        case RegisterKind::IndexData:
            hardware_.PortOut8(reg.port, reg.reg);
            hardware_.PortOut8(reg.data_port, uint8_t(value));
            return;
        case RegisterKind::IoPort: hardware_.PortOut8(reg.port, uint8_t(value)); return;
        case RegisterKind::SuperIo: super_io_.SioWrite(reg.reg, uint8_t(value)); return;
    }
}

uint32_t FlashWriteAccess::ReadBack(const RegisterRef& reg, const MethodStep& step, std::string_view prefix,
                                    uint32_t written) {
    const uint32_t now = Read(reg);
    if (((now ^ written) & step.Decided()) != 0) {
        log_.LogLine(std::string(prefix) + std::string(step.label) + " did not take the change: wrote " +
                     HexLong(written) + ", reads " + HexLong(now));
    }
    return now;
}

void FlashWriteAccess::Apply(const MethodRow& row, const MethodStep& step, RegisterJournal& journal) {
    const RegisterRef ref = Resolve(step);
    OpenRegister(ref);
    switch (step.kind) {
        case StepKind::Change: {
            const std::string_view prefix = step.prefix.empty() ? row.prefix : step.prefix;
            const std::string label(step.label);
            const uint32_t old = Read(ref);
            log_.LogLine(std::string(prefix) + label + " = " + HexLong(old));
            JournalEntry entry;
            entry.reg = ref;
            entry.prefix = step.restore_prefix.empty() ? prefix : step.restore_prefix;
            entry.label = step.label;
            entry.saved = old;
            entry.write_bits = step.WriteBits();
            switch (step.restore) {
                case StepRestore::SavedValue:
                    entry.action = JournalAction::RestoreSaved;
                    entry.closed = old;
                    break;
                case StepRestore::ClearSet:
                    entry.action = JournalAction::RestoreClearing;
                    entry.bits = step.set;
                    entry.closed = old & ~step.set;
                    break;
            }
            journal.Record(entry);
            // The closed state is on record before the register opens.
            if (const Result<void> kept = KeepRecord(); !kept.ok()) {
                log_.LogLine(std::string(prefix) + label + " left closed: " + kept.message());
                return;
            }
            const uint32_t written = step.Changed(old);
            Write(ref, written);
            const uint32_t now = ReadBack(ref, step, prefix, written);
            if (row.changed_lines) log_.LogLine(std::string(prefix) + label + " changed to " + HexLong(now));
            return;
        }
        case StepKind::FixedWrite: {
            Write(ref, step.set);
            JournalEntry entry;
            entry.action = JournalAction::FixedWrite;
            entry.reg = ref;
            entry.bits = step.set;
            journal.Record(entry);
            return;
        }
        case StepKind::SioEnter:
            super_io_.SioEnterConfig();
            journal.Record({JournalAction::SioEnter});
            return;
        case StepKind::SioExitIte:
            super_io_.SioExitIte();
            journal.Record({JournalAction::SioExitIte});
            return;
        case StepKind::SioExitWinbond:
            super_io_.SioExitWinbond();
            journal.Record({JournalAction::SioExitWinbond});
            return;
    }
}

void FlashWriteAccess::Board(BoardStep step, RegisterJournal& journal) {
    boards_.SwitchOn(step);
    JournalEntry entry;
    entry.action = JournalAction::Board;
    entry.board = step;
    journal.Record(entry);
}

void FlashWriteAccess::AliA17Step(RegisterJournal& journal) {
    const uint32_t reg54 = pci_.Read(chipset_.south.location, ali::kStraps);
    log_.LogLine("ALi method: reg $54 = " + HexLong(reg54));
    if ((reg54 & ali::kA17FromPmu) == 0) return;

    log_.LogLine("ALi method: using GPO to control A17");
    PmuLocation = pci_.PciFindById(kAliVendor, ali::kPmuDevice);
    if (PmuLocation.IsNone()) PmuLocation = chipset_.south.location;
    RegisterRef pmu;
    pmu.kind = RegisterKind::Pci;
    pmu.location = PmuLocation;
    pmu.reg = ali::kPmuGpo;
    OpenRegister(pmu);
    const uint32_t saved = Read(pmu);
    log_.LogLine("ALi method: PMU reg $C0 = " + HexLong(saved));
    JournalEntry entry;
    entry.reg = pmu;
    entry.prefix = "ALi method: ";
    entry.label = "PMU reg $C0";
    entry.saved = saved;
    journal.Record(entry);
    routes_.InstallBanked128Route(PmuLocation);
}

void FlashWriteAccess::Extra(MethodExtra extra, RegisterJournal& journal) {
    switch (extra) {
        case MethodExtra::None: return;
        case MethodExtra::HookedReadRoute:
            routes_.InstallHookedReadRoute(
                kHookedChipBase, [this] { AliEnterHook(); }, [this] { AliLeaveHook(); });
            return;
        case MethodExtra::Banked64Route: routes_.InstallBanked64Route(kBanked64ChipBase); return;
        case MethodExtra::AliA17: return AliA17Step(journal);
        case MethodExtra::BoardPiixGpo: return Board(BoardStep::PiixGpo, journal);
        case MethodExtra::BoardIchGpio: return Board(BoardStep::IchGpio, journal);
        case MethodExtra::BoardVia686Gpo: return Board(BoardStep::Via686Gpo, journal);
        case MethodExtra::BoardVt8233: return Board(BoardStep::Vt8233Boards, journal);
    }
}

bool FlashWriteAccess::SwitchOn(MethodCode method) {
    RegisterJournal& journal = journals_[method.index()];
    journal.Clear();
    const MethodRow* row = FindMethodRow(method);
    if (!row) return false;
    Extra(row->before, journal);
    for (const MethodStep& step : row->steps) Apply(*row, step, journal);
    if (row->before == MethodExtra::HookedReadRoute && !journal.Empty()) {
        ali_saved_4c_ = journal.Entries().front().saved;
    }
    Extra(row->after, journal);
    return true;
}

bool FlashWriteAccess::SwitchOff(MethodSlot slot) {
    bool closed = true;
    for (const JournalEntry& entry : journals_[size_t(slot)].Entries()) {
        switch (entry.action) {
            case JournalAction::RestoreSaved:
            case JournalAction::RestoreClearing: {
                const uint32_t current = Read(entry.reg);
                log_.LogLine(std::string(entry.prefix) + "restoring " + std::string(entry.label) + " from " +
                             HexLong(current));
                const uint32_t restored = entry.action == JournalAction::RestoreSaved ? entry.saved
                                                                                      : current & ~entry.bits;
                Write(entry.reg, restored);
                // Where the machine keeps a record, the gate counts as closed
                // only once its registers read closed.
                if (record_ && entry.write_bits != 0) {
                    const uint32_t now = Read(entry.reg);
                    if (((now ^ restored) & entry.write_bits) != 0) {
                        log_.LogLine(std::string(entry.prefix) + std::string(entry.label) +
                                     " did not take the restore: wrote " + HexLong(restored) + ", reads " +
                                     HexLong(now));
                        closed = false;
                    }
                }
                break;
            }
            case JournalAction::FixedWrite: Write(entry.reg, entry.bits); break;
            case JournalAction::SioEnter: super_io_.SioEnterConfig(); break;
            case JournalAction::SioExitIte: super_io_.SioExitIte(); break;
            case JournalAction::SioExitWinbond: super_io_.SioExitWinbond(); break;
            case JournalAction::Board: boards_.SwitchOff(entry.board); break;
        }
    }
    return closed;
}

}  // namespace romsmith
