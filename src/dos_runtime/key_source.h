#pragma once
// Where the software keyboard controller gets its keys: a key script, standard input or
// the terminal. Keys arrive as the scan codes (set 1) a PC keyboard sends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romsmith::dos_runtime {

struct KeyStroke {
    std::vector<uint8_t> press;    // e.g. {2Ah, 1Eh} for Shift+A, {E0h, 48h} for Up
    std::vector<uint8_t> release;  // e.g. {9Eh, AAh}
};

class KeySource {
public:
    virtual ~KeySource() = default;
    // Called when the program waits for a key; blocks until one is there.
    // nullopt: no more keys (end of script or input), which the machine
    // treats as Ctrl-Break. A Ctrl-Break key is reported the same way.
    virtual std::optional<KeyStroke> NextKey() = 0;
    // Why the last NextKey gave no key ("input ended", "the key script
    // ended", "Ctrl-Break (Ctrl-C)"), for the transcript; empty when it gave one.
    virtual std::string WhyNoKey() const { return {}; }
};

}  // namespace romsmith::dos_runtime
