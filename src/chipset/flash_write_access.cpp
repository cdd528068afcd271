#include "chipset/flash_write_access.h"

#include <string>

#include "chipset/chipset_registers.h"
#include "platform/conversions.h"

namespace romsmith {

namespace {
using namespace chipset_registers;
constexpr uint16_t kAliVendor = 0x10B9;
}  // namespace

void FlashWriteAccess::SetFlashWriteAccess(bool on) {
    if (on == chipset_.WriteAccessEnabled) return;
    if (chipset_.award_interface) {
        on ? bios_.AwardFlashEnable() : bios_.AwardFlashDisable();
    } else if (chipset_.ami_interface) {
        on ? bios_.AmiFlashEnable() : bios_.AmiFlashDisable();
    } else if (chipset_.asus_interface) {
        on ? bios_.AsusFlashEnable() : bios_.AsusFlashDisable();
    } else if (on) {
        const bool north = SwitchOn(chipset_.NorthMethod);
        const bool south = SwitchOn(chipset_.SouthMethod);
        const bool lpc = SwitchOn(chipset_.LpcMethod);
        // Without a method the flash stays as the firmware left it; the log
        // says so, since a write that then fails would otherwise be a riddle.
        if (!north && !south && !lpc) log_.LogLine("No write-enable method known for this chipset");
    } else {
        SwitchOff(MethodSlot::North);
        SwitchOff(MethodSlot::South);
        SwitchOff(MethodSlot::Lpc);
    }
    chipset_.WriteAccessEnabled = on;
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
        case StepTarget::SuperIo:
            ref.kind = RegisterKind::SuperIo;
            break;
    }
    return ref;
}

void FlashWriteAccess::OpenRegister(const RegisterRef& reg) {
    switch (reg.kind) {
        case RegisterKind::IndexData:
            hardware_.OpenPorts(reg.port, 1);
            hardware_.OpenPorts(reg.data_port, 1);
            return;
        case RegisterKind::IoPort:
            hardware_.OpenPorts(reg.port, 1);
            return;
        case RegisterKind::Pci:
            hardware_.OpenConfigRegister(0, reg.location, reg.reg);
            return;
        case RegisterKind::SuperIo:
            return;
    }
}

uint32_t FlashWriteAccess::Read(const RegisterRef& reg) {
    switch (reg.kind) {
        case RegisterKind::Pci:
            return pci_.Read(reg.location, reg.reg);
        case RegisterKind::IndexData:
            hardware_.PortOut8(reg.port, reg.reg);
            return hardware_.PortIn8(reg.data_port);
        case RegisterKind::IoPort:
            return hardware_.PortIn8(reg.port);
        case RegisterKind::SuperIo:
            return super_io_.SioRead(reg.reg);
    }
    return 0;
}

void FlashWriteAccess::Write(const RegisterRef& reg, uint32_t value) {
    switch (reg.kind) {
        case RegisterKind::Pci:
            pci_.Write(reg.location, reg.reg, value);
            return;
        case RegisterKind::IndexData:
            hardware_.PortOut8(reg.port, reg.reg);
            hardware_.PortOut8(reg.data_port, uint8_t(value));
            return;
        case RegisterKind::IoPort:
            hardware_.PortOut8(reg.port, uint8_t(value));
            return;
        case RegisterKind::SuperIo:
            super_io_.SioWrite(reg.reg, uint8_t(value));
            return;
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
            const uint32_t written = step.Changed(old);
            Write(ref, written);
            const uint32_t now = ReadBack(ref, step, prefix, written);
            if (row.changed_lines) log_.LogLine(std::string(prefix) + label + " changed to " + HexLong(now));
            JournalEntry entry;
            entry.reg = ref;
            entry.prefix = step.restore_prefix.empty() ? prefix : step.restore_prefix;
            entry.label = step.label;
            entry.saved = old;
            switch (step.restore) {
                case StepRestore::SavedValue:
                    entry.action = JournalAction::RestoreSaved;
                    break;
                case StepRestore::ClearSet:
                    entry.action = JournalAction::RestoreClearing;
                    entry.bits = step.set;
                    break;
            }
            journal.Record(entry);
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
        case MethodExtra::None:
            return;
        case MethodExtra::HookedReadRoute:
            routes_.InstallHookedReadRoute(
                kHookedChipBase, [this] { AliEnterHook(); }, [this] { AliLeaveHook(); });
            return;
        case MethodExtra::Banked64Route:
            routes_.InstallBanked64Route(kBanked64ChipBase);
            return;
        case MethodExtra::AliA17:
            return AliA17Step(journal);
        case MethodExtra::BoardPiixGpo:
            return Board(BoardStep::PiixGpo, journal);
        case MethodExtra::BoardIchGpio:
            return Board(BoardStep::IchGpio, journal);
        case MethodExtra::BoardVia686Gpo:
            return Board(BoardStep::Via686Gpo, journal);
        case MethodExtra::BoardVt8233:
            return Board(BoardStep::Vt8233Boards, journal);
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

void FlashWriteAccess::SwitchOff(MethodSlot slot) {
    for (const JournalEntry& entry : journals_[size_t(slot)].Entries()) {
        switch (entry.action) {
            case JournalAction::RestoreSaved:
            case JournalAction::RestoreClearing: {
                const uint32_t current = Read(entry.reg);
                log_.LogLine(std::string(entry.prefix) + "restoring " + std::string(entry.label) + " from " +
                             HexLong(current));
                Write(entry.reg, entry.action == JournalAction::RestoreSaved ? entry.saved : current & ~entry.bits);
                break;
            }
            case JournalAction::FixedWrite:
                Write(entry.reg, entry.bits);
                break;
            case JournalAction::SioEnter:
                super_io_.SioEnterConfig();
                break;
            case JournalAction::SioExitIte:
                super_io_.SioExitIte();
                break;
            case JournalAction::SioExitWinbond:
                super_io_.SioExitWinbond();
                break;
            case JournalAction::Board:
                boards_.SwitchOff(entry.board);
                break;
        }
    }
}

}  // namespace romsmith
