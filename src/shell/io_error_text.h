#pragma once
#include <string>

namespace romsmith::shell {

// "Error #" + code + ": " + the text of a DOS or run-time file error code.
std::string IoErrorReport(int code);

}  // namespace romsmith::shell
