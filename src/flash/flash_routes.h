#pragma once
// The flash bus routes the chipset methods ask for, installed on the flash
// engine's bus.
#include "chipset/flash_route_control.h"
#include "chipset/pci_config.h"
#include "flash/flash_bus.h"

namespace romsmith {

class FlashRoutes final : public FlashRouteControl {
public:
    FlashRoutes(FlashBus& bus, PciConfig& pci) : bus_(bus), pci_(pci) {}

    void InstallHookedReadRoute(PhysAddr chip_base, Hook enter, Hook leave) override;
    void InstallBanked64Route(PhysAddr chip_base) override;
    void InstallBanked128Route(DevFn pmu) override;

private:
    FlashBus& bus_;
    PciConfig& pci_;
};

}  // namespace romsmith
