#include "flash/flash_routes.h"

#include <memory>

#include "flash/banked_routes.h"
#include "flash/hooked_read_route.h"

namespace romsmith {
namespace {
constexpr uint8_t kBankRegister = 0xC0;
}

void FlashRoutes::InstallHookedReadRoute(PhysAddr chip_base, Hook enter, Hook leave) {
    HookedReadRoute::InstallOn(bus_, std::move(enter), std::move(leave));
    bus_.SetChipBase(chip_base);
}

void FlashRoutes::InstallBanked64Route(PhysAddr chip_base) {
    Banked64Route::InstallOn(bus_);
    bus_.SetChipBase(chip_base);
}

void FlashRoutes::InstallBanked128Route(DevFn pmu) {
    Banked128Route::BankRegister bank{[this, pmu] { return pci_.Read(pmu, kBankRegister); },
                                      [this, pmu](uint32_t value) { pci_.Write(pmu, kBankRegister, value); }};
    bus_.Install(std::make_unique<Banked128Route>(bus_, std::move(bank)));
}

}  // namespace romsmith
