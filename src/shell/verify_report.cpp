/*
 * Compares two byte buffers and turns their differences into text lines. One pass in ascending
 * order gathers the differing bytes into ranges of touching erase blocks and counts the wrong bits
 * by direction. A second pass words the ranges up to the limit and adds up the bit counts for the
 * summary, where their direction decides the cause that is named.
 */
#include "shell/verify_report.h"

#include <algorithm>
#include <bit>

#include "platform/conversions.h"

namespace romsmith::shell {
namespace {

// One run of neighbouring erase blocks with differing bytes.
struct FailedRange {
    uint32_t block_start = 0, block_end = 0;  // chip offsets, end exclusive
    uint32_t first = 0;                       // chip offset of the first differing byte
    uint8_t expected = 0, found = 0;
    uint32_t bytes = 0;
    uint32_t stuck_high = 0;  // bits that read 1 where 0 was written
    uint32_t stuck_low = 0;   // bits that read 0 where 1 was wanted
};

// Programming flash only turns 1 into 0 and an erase brings back 1, so the direction of the wrong
// bits tells which step failed. The counts come from at least one differing byte, so they are not
// both zero.
std::string Cause(uint32_t stuck_high, uint32_t stuck_low) {
    if (stuck_low == 0) return "programming failed (bits stayed erased)";
    if (stuck_high == 0) return "the erase failed, or the block is locked";
    return "the block holds other data (not erased and reprogrammed: locked or write-protected)";
}

std::string Where(uint32_t chip_offset, std::optional<uint32_t> chip_base) {
    std::string text = HexLong(chip_offset);
    if (chip_base) text += " (" + HexLong(*chip_base + chip_offset) + ")";
    return text;
}

std::string Count(uint32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> VerifyReport(std::span<const uint8_t> expected, std::span<const uint8_t> found,
                                      uint32_t offset, std::optional<uint32_t> chip_base,
                                      const std::vector<uint32_t>& block_ends, size_t max_ranges) {
    std::vector<FailedRange> ranges;
    uint32_t total = 0;
    size_t block = 0;
    const size_t length = std::min(expected.size(), found.size());
    for (size_t i = 0; i < length; ++i) {
        if (expected[i] == found[i]) continue;
        const uint32_t at = offset + uint32_t(i);
        while (block + 2 < block_ends.size() && block_ends[block + 1] <= at) ++block;
        // block_ends is a list of boundaries that includes the first block's start, so it needs
        // two entries once a byte differs. With 0, 4000h and 6000h, offset 5000h moves block to 1
        // and gives 4000h to 6000h.
        const uint32_t start = block_ends[block], end = block_ends[block + 1];
        // A block that starts where the last range ends joins it: 0-4000h and 4000h-8000h become
        // one range, but a matching block between two failing ones splits them.
        if (ranges.empty() || start > ranges.back().block_end) {
            ranges.push_back(FailedRange{start, end, at, expected[i], found[i]});
        } else {
            ranges.back().block_end = std::max(ranges.back().block_end, end);
        }
        FailedRange& range = ranges.back();
        ++range.bytes;
        ++total;
        // Expected 0Fh and found 1Fh adds one bit here; expected 0Fh and found 07h adds one to
        // stuck_low.
        range.stuck_high += uint32_t(std::popcount(uint8_t(found[i] & ~expected[i])));
        range.stuck_low += uint32_t(std::popcount(uint8_t(expected[i] & ~found[i])));
    }
    std::vector<std::string> lines;
    if (ranges.empty()) return lines;
    uint32_t high = 0, low = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
        const FailedRange& range = ranges[r];
        high += range.stuck_high;
        low += range.stuck_low;
        // Ranges past the limit get no line, but their bits still count towards the summary's
        // cause, so the loop goes on.
        if (r >= max_ranges) continue;
        lines.push_back("Verify FAILED at " + Where(range.first, chip_base) + ": expected " + HexByte(range.expected) +
                        ", found " + HexByte(range.found) + "; " + Count(range.bytes, "byte differs", "bytes differ") +
                        " in blocks " + HexLong(range.block_start) + "-" + HexLong(range.block_end - 1) + "; " +
                        Count(range.stuck_high, "bit reads", "bits read") + " 1 where 0 was written, " +
                        Count(range.stuck_low, "bit reads", "bits read") +
                        " 0 where 1 was wanted: " + Cause(range.stuck_high, range.stuck_low));
    }
    if (ranges.size() > max_ranges)
        lines.push_back("Verify: " + Count(uint32_t(ranges.size() - max_ranges), "more range", "more ranges") +
                        " of erase blocks failed");
    lines.push_back("Verify: " + Count(total, "byte differs", "bytes differ") + " in " +
                    Count(uint32_t(ranges.size()), "range", "ranges") + " of erase blocks, first at " +
                    Where(ranges.front().first, chip_base) + "; likely cause: " + Cause(high, low));
    return lines;
}

}  // namespace romsmith::shell
