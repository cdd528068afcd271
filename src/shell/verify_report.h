#pragma once
// What a failed verification found, in words: where the chip first differs
// from what was written, by how many bytes, in which erase blocks, and what
// the wrong bits say about the cause.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romsmith::shell {

// The log lines for a verification of the range at chip offset offset:
// expected is what was written, found what the chip reads back (of equal
// length). One line per run of neighbouring erase blocks that hold a
// differing byte, at most max_ranges of them, then a summary line. chip_base:
// the physical address of chip offset 0, where the chip has one. Empty when
// the two are equal.
std::vector<std::string> VerifyReport(std::span<const uint8_t> expected, std::span<const uint8_t> found,
                                      uint32_t offset, std::optional<uint32_t> chip_base,
                                      const std::vector<uint32_t>& block_ends, size_t max_ranges = 16);

}  // namespace romsmith::shell
