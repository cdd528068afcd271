#pragma once
// The one line editor every file name is typed with. It edits at the cursor
// in the current colours; Enter on an empty line without a default opens the
// file selector, whose choice comes back into the line to be confirmed.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/console_kit.h"

namespace romsmith {

// The entered text, or the empty text when Escape is pressed. The default is
// shown and kept until a key edits it; typing a character replaces it. Typing
// stops at max_length characters (a name taken from the file selector is
// kept whole even when it is longer, as a cut name would be another file's).
std::string LineInput(ConsoleKit& kit, std::string_view default_text, uint8_t max_length);

}  // namespace romsmith
