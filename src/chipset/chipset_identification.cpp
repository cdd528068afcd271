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

void ChipsetIdentification::Apply(const MethodChoice& choice) {
    if (choice.north) chipset_.NorthMethod = *choice.north;
    if (choice.south) chipset_.SouthMethod = *choice.south;
    if (!choice.with_north_name.empty() && choice.with_north_name == chipset_.north.name) {
        chipset_.SouthMethod = choice.south_with_north;
    }
    if (choice.detect_super_io) {
        chipset_.LpcMethod = super_io_.DetectSuperIo();
        chipset_.super_io_name = super_io_.Name();
    }
}

void ChipsetIdentification::ChooseMethods(BridgeSide side, const BridgeInfo& bridge, const BridgeRow* row) {
    for (const VendorMethodRow& vendor : VendorMethodTable()) {
        if (vendor.side == side && vendor.vendor == bridge.vendor && vendor.devices.Contains(bridge.device)) {
            Apply(vendor.choice);
        }
    }
    if (row) Apply(row->choice);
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
    if (south.IsNone()) south = pci_.PciFindByClass(kOtherBridge);
    if (south.IsNone()) south = pci_.PciFindByClass(kPreClassDevice);
    ReadBridge(chipset_.south, south);

    chipset_.ChipsetName.clear();
    chipset_.NorthMethod = NorthMethodCode::None;
    chipset_.SouthMethod = SouthMethodCode::None;
    chipset_.LpcMethod = LpcMethodCode::None;
    chipset_.north.name.clear();
    chipset_.south.name.clear();
    chipset_.super_io_name.clear();

    const BridgeRow* north_row = LookUpBridge(NorthBridgeTable(), chipset_.north.vendor, chipset_.north.device);
    if (north_row) chipset_.north.name = north_row->NameAt(chipset_.north.revision);
    ChooseMethods(BridgeSide::North, chipset_.north, north_row);
    const BridgeRow* south_row = LookUpBridge(SouthBridgeTable(), chipset_.south.vendor, chipset_.south.device);
    if (south_row) chipset_.south.name = south_row->NameAt(chipset_.south.revision);
    ChooseMethods(BridgeSide::South, chipset_.south, south_row);

    chipset_.ChipsetName.clear();
    for (const ChipsetNameRule& rule : ChipsetNameRules()) {
        if (rule.Matches(chipset_.north.name, chipset_.south.name)) chipset_.ChipsetName = rule.name;
    }
    ComposeChipsetName();
    AskBiosInterfaces();
    return true;
}

}  // namespace romsmith
