/*
 * Finds the north and south bridges by PCI class, names them from tables and derives the
 * write-enable methods and the displayed chipset name. IdentifyChipset drives the sequence and all
 * results go into the shared ChipsetInfo. North comes before south because south rows may depend
 * on the north bridge's name and add to a method already chosen. The BIOS interfaces are asked
 * last, as their tags are appended to the finished name.
 */
#include "chipset/chipset_identification.h"

#include "chipset/chipset_tables.h"
#include "platform/conversions.h"

namespace romsmith {

namespace {
void Cut(std::string& text) {
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
}
}  // namespace

std::string UnknownBridgeText(const BridgeInfo& bridge) {
    return "(" + HexWord(bridge.vendor) + "," + HexWord(bridge.device) + "," + HexByte(bridge.revision) + ")";
}

// IdentifyChipset only ever sets the interface flags, so without this reset a flag from an earlier
// run would stay true.
void ChipsetIdentification::ResetChipsetState() {
    chipset_.award_interface = false;
    chipset_.ami_interface = false;
    chipset_.asus_interface = false;
    chipset_.WriteAccessEnabled = false;
}

void ChipsetIdentification::ReadBridge(BridgeInfo& bridge, DevFn at) {
    bridge.location = at;
    const uint32_t id = pci_.Read(at, 0x00);
    // One dword holds both IDs, vendor in the low half: 71908086h gives vendor 8086h and device
    // 7190h.
    bridge.vendor = uint16_t(id);
    bridge.device = uint16_t(id >> 16);
    bridge.revision = uint8_t(pci_.Read(at, 0x08));
}

void ChipsetIdentification::ApplyMethodChoices(BridgeSide side, const BridgeInfo& bridge) {
    for (const MethodChoiceRow& row : MethodChoiceTable()) {
        if (row.side != side || row.vendor != bridge.vendor) continue;
        // A row without devices applies to every device of its vendor on that side.
        if (!row.devices.empty()) {
            bool listed = false;
            for (const DeviceIds& ids : row.devices) listed = listed || ids.Contains(bridge.device);
            if (!listed) continue;
        }
        // The loop does not stop at a match: rows apply in table order, and a later one overrides
        // an earlier method.
        if (row.north_method) chipset_.NorthMethod = WriteEnableMethod(*row.north_method);
        if (row.south_method) chipset_.SouthMethod = WriteEnableMethod(*row.south_method);
        // Adds to the code chosen so far, so it must follow the row that sets the base method:
        // 0301h with an increment of 1 becomes 0302h. An empty when_north_name sets no condition.
        if (row.south_increment != 0 && (row.when_north_name.empty() || row.when_north_name == chipset_.north.name)) {
            chipset_.SouthMethod = WriteEnableMethod(uint16_t(chipset_.SouthMethod.code + row.south_increment));
        }
        if (row.detect_super_io) {
            chipset_.LpcMethod = WriteEnableMethod(super_io_.DetectSuperIo());
            chipset_.super_io_name = super_io_.Name();
        }
    }
}

void ChipsetIdentification::ComposeChipsetName() {
    std::string& name = chipset_.ChipsetName;
    // A name set by a rule is kept; otherwise it is built as "north + south", with bracketed IDs
    // for a bridge that has no name.
    if (name.empty()) {
        name = chipset_.north.name.empty() ? UnknownBridgeText(chipset_.north) + " + " : chipset_.north.name + " + ";
        name += chipset_.south.name.empty() ? UnknownBridgeText(chipset_.south) : chipset_.south.name;
    }
    if (!chipset_.super_io_name.empty()) name += " + " + chipset_.super_io_name;
    Cut(name);
}

void ChipsetIdentification::AskBiosInterfaces() {
    if (bios_.AwardInterfacePresent()) {
        chipset_.award_interface = true;
        chipset_.ChipsetName += " [AWARD BIOS]";
        log_.LogLine("AWARD flash interface enabled");
    }
    if (bios_.AmiInterfacePresent()) {
        chipset_.ami_interface = true;
        chipset_.ChipsetName += " [AMI BIOS]";
        log_.LogLine("AMI flash interface enabled");
    }
    if (bios_.AsusInterfacePresent()) {
        chipset_.asus_interface = true;
        chipset_.ChipsetName += " [ASUS FLASH]";
        log_.LogLine("Asus flash interface enabled");
    }
    // The tags are added after the earlier cut, so the length is limited again.
    Cut(chipset_.ChipsetName);
}

bool ChipsetIdentification::IdentifyChipset() {
    pci_.PciSelectMechanism1();
    const DevFn north = pci_.PciFindByClass(kHostBridge);
    if (north.IsNone()) return false;
    ReadBridge(chipset_.north, north);

    DevFn south = pci_.PciFindByClass(kIsaBridge);
    // The wider bridge class and then class 000000h are tried only when no ISA bridge answers.
    if (south.IsNone()) south = pci_.PciFindByClass(kOtherBridge);
    if (south.IsNone()) south = pci_.PciFindByClass(kPreClassDevice);
    ReadBridge(chipset_.south, south);

    chipset_.ChipsetName.clear();
    chipset_.NorthMethod = {};
    chipset_.SouthMethod = {};
    chipset_.LpcMethod = {};
    chipset_.north.name.clear();
    chipset_.south.name.clear();
    chipset_.super_io_name.clear();

    chipset_.north.name =
        LookUpBridgeName(NorthBridgeTable(), chipset_.north.vendor, chipset_.north.device, chipset_.north.revision);
    ApplyMethodChoices(BridgeSide::North, chipset_.north);
    chipset_.south.name =
        LookUpBridgeName(SouthBridgeTable(), chipset_.south.vendor, chipset_.south.device, chipset_.south.revision);
    ApplyMethodChoices(BridgeSide::South, chipset_.south);

    chipset_.ChipsetName.clear();
    // There is no break, so when several rules match, the last one gives the name.
    for (const ChipsetNameRule& rule : ChipsetNameRules()) {
        if (rule.Matches(chipset_.north.name, chipset_.south.name)) chipset_.ChipsetName = rule.name;
    }
    ComposeChipsetName();
    AskBiosInterfaces();
    return true;
}

}  // namespace romsmith
