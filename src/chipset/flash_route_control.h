#pragma once
// The flash bus routes that some write-enable methods install in place of
// the flat route. The flash engine provides them; a method only says which
// route, where the chip starts and what the route needs.
#include <functional>

#include "platform/addresses.h"

namespace romsmith {

class FlashRouteControl {
public:
    using Hook = std::function<void()>;

    virtual ~FlashRouteControl() = default;

    // Reads are bracketed by enter and leave with interrupts off; writes go
    // straight to chip_base + offset.
    virtual void InstallHookedReadRoute(PhysAddr chip_base, Hook enter, Hook leave) = 0;
    // A 64 KB window switched by bit 5 of internal register 2Bh at ports
    // 22h/23h; writes go through segment F000h.
    virtual void InstallBanked64Route(PhysAddr chip_base) = 0;
    // Chip address line A17 driven by bit 19 of the doubleword at C0h of the
    // power-management function pmu; the chip base stays as it is.
    virtual void InstallBanked128Route(DevFn pmu) = 0;
};

}  // namespace romsmith
