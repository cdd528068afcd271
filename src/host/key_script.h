#pragma once
// Key scripts (--keys): white-space separated tokens, each a key name (ESC
// ENTER TAB BKSP UP DOWN LEFT RIGHT HOME END PGUP PGDN DEL F1..F10, any
// letter case), a single printable character, or a double-quoted string whose
// characters are typed one by one. Inside a string \" is a quote and \\ a
// backslash; a string ends on the same line it starts. To type a blank, quote
// it: " ".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/key.h"
#include "platform/result.h"

namespace romsmith::host {

// The keys, or where the script is wrong: "line L, column C: what is wrong".
Result<std::vector<Key>> ParseKeyScript(std::string_view text);

// The --keys argument: "@" followed by the script text, or the name of a
// regular file of at most kLargestKeyScript bytes holding it. Errors name
// where the script came from.
inline constexpr size_t kLargestKeyScript = 1024 * 1024;
Result<std::vector<Key>> LoadKeyScript(std::string_view argument);

}  // namespace romsmith::host
