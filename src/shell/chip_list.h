#pragma once
#include "flash/maker_registry.h"
#include "shell/shell_output.h"

namespace romsmith::shell {

// Writes every accepted (maker, device) pair in registry order with its
// chip number, the number -FORCE takes. False when the user stopped it.
bool ListChips(ShellOutput& output, const MakerRegistry& registry);

}  // namespace romsmith::shell
