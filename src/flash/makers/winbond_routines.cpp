// Winbond W39 parts erase their blocks with the JEDEC sector-erase sequence
// ending in 50h (block erase) rather than 30h.
#include "flash/algorithms/shared_algorithms.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {

void WinbondBlockErase(ChipContext& chip, ChipOffset offset) { JedecSectorEraseWith(chip, offset, 0x50); }

}  // namespace romsmith
