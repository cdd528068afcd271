#pragma once
// What identifies the mainboard to the board-specific steps: the Award BIOS
// ID and the DMI board text.
#include <array>
#include <string>
#include <string_view>

namespace romsmith {

inline constexpr size_t kBiosIdLength = 8;
using BiosIdBytes = std::array<char, kBiosIdLength>;

struct BoardIdentity {
    BiosIdBytes BiosId{};  // shorter IDs are padded with 00h bytes
    std::string DmiBoardText;

    // All eight bytes against an eight-character key, so "A7V266" matches
    // only when two 00h bytes follow it.
    bool BiosIdIs(std::string_view key) const {
        return key.size() == kBiosIdLength && std::string_view(BiosId.data(), kBiosIdLength) == key;
    }
};

}  // namespace romsmith
