#pragma once
// The outcome of a host step that can fail for reasons the user can mend
// (a file that cannot be written, a terminal that is too small): empty when
// it worked, otherwise one line saying what went wrong.
#include <string>
#include <utility>

namespace romsmith::host {

struct [[nodiscard]] HostStatus {
    std::string error;

    bool ok() const { return error.empty(); }
    static HostStatus Ok() { return {}; }
    static HostStatus Failure(std::string message) { return HostStatus{std::move(message)}; }
};

}  // namespace romsmith::host
