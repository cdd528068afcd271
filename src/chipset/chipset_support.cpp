/*
 * Wires the chipset and board parts together over shared identity and chipset records, and passes
 * the DMI board text on to the board steps.
 */
#include "chipset/chipset_support.h"

namespace romsmith {

ChipsetSupport::ChipsetSupport(HardwareAccess& hardware, Log& log, Console& console, FlashRouteControl& routes)
    : pci_(hardware),
      super_io_(hardware, log),
      bios_(hardware, log),
      dmi_(hardware, log, console),
      award_id_(hardware, log, console, identity_),
      boards_(pci_, hardware, log, super_io_, identity_, info_),
      identification_(info_, pci_, super_io_, bios_, log),
      write_access_(info_, pci_, hardware, log, super_io_, bios_, boards_, routes) {}

bool ChipsetSupport::FindDmiBoardInfo() {
    const bool found = dmi_.FindDmiBoardInfo();
    // Copied whether or not the search succeeded, so the board steps see the text of the latest
    // search.
    identity_.DmiBoardText = dmi_.DmiBoardText();
    return found;
}

}  // namespace romsmith
