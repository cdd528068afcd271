#pragma once
// Finding the host bridge and the south bridge on bus 0, naming them and
// the chipset, choosing the write-enable methods and asking the BIOS makers'
// flash interfaces whether they are present.
#include "chipset/bios_interfaces.h"
#include "chipset/chipset_info.h"
#include "chipset/chipset_tables.h"
#include "chipset/pci_config.h"
#include "chipset/super_io.h"
#include "platform/log.h"

namespace romsmith {

class ChipsetIdentification {
public:
    static constexpr uint32_t kHostBridge = 0x060000;
    static constexpr uint32_t kIsaBridge = 0x060100;
    static constexpr uint32_t kOtherBridge = 0x068000;
    static constexpr uint32_t kPreClassDevice = 0x000000;

    ChipsetIdentification(ChipsetInfo& chipset, PciConfig& pci, SuperIo& super_io, BiosInterfaces& bios, Log& log)
        : chipset_(chipset), pci_(pci), super_io_(super_io), bios_(bios), log_(log) {}

    void ResetChipsetState();
    // False when no host bridge answers; nothing else is then touched.
    bool IdentifyChipset();

private:
    void ReadBridge(BridgeInfo& bridge, DevFn at);
    // The vendor's choices, then the bridge's own (row may be nullptr).
    void ChooseMethods(BridgeSide side, const BridgeInfo& bridge, const BridgeRow* row);
    void Apply(const MethodChoice& choice);
    void ComposeChipsetName();
    void AskBiosInterfaces();

    ChipsetInfo& chipset_;
    PciConfig& pci_;
    SuperIo& super_io_;
    BiosInterfaces& bios_;
    Log& log_;
};

// The bracketed hex form of a bridge that is not in the tables.
std::string UnknownBridgeText(const BridgeInfo& bridge);

}  // namespace romsmith
