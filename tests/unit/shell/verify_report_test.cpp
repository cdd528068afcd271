#include "shell/verify_report.h"

#include <gtest/gtest.h>

namespace romsmith::shell {
namespace {

// 64 KB in 4 KB blocks.
const std::vector<uint32_t> kBlocks = [] {
    std::vector<uint32_t> ends;
    // The list starts with 0 and ends with the size, so 16 blocks give 17 entries; block n runs
    // from entry n up to, but not including, entry n + 1.
    for (uint32_t at = 0; at <= 0x10000; at += 0x1000) ends.push_back(at);
    return ends;
}();

struct Fault {
    uint32_t at;
    uint8_t found;
};

struct ReportCase {
    const char* name;
    std::vector<Fault> faults;       // bytes that read back differently
    // Bits are counted over a whole range. In the neighbouring blocks case, 12h read as 00h loses
    // 2 bits and 1Fh read as 00h loses 5, which gives the 7 in its line. Failed blocks that touch
    // share one line, and no faults give no lines.
    std::vector<std::string> lines;  // the report, exactly
};

class Report : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Report, NamesWhereHowManyWhichBlocksAndWhatTheBitsSay) {
    const ReportCase& c = GetParam();
    std::vector<uint8_t> expected(0x10000);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = uint8_t(i * 13 + 0x1F);
    std::vector<uint8_t> found = expected;
    for (const Fault& f : c.faults) found[f.at] = f.found;
    EXPECT_EQ(VerifyReport(expected, found, 0x30000, 0xFFFC0000u,
                           [] {
                               std::vector<uint32_t> ends;
                               for (uint32_t at = 0; at <= 0x40000; at += 0x1000) ends.push_back(at);
                               return ends;
                           }()),
              c.lines);
}

// expected[i] = i * 13 + 1Fh: at 1234h C3h, at 1FFFh 12h, at 2000h and 5000h 1Fh.
INSTANTIATE_TEST_SUITE_P(
    Cases, Report,
    ::testing::Values(
        ReportCase{"equal", {}, {}},
        ReportCase{"never_programmed",
                   {{0x1234, 0xFF}},
                   {"Verify FAILED at 00031234 (FFFF1234): expected C3, found FF; 1 byte differs in blocks "
                    "00031000-00031FFF; 4 bits read 1 where 0 was written, 0 bits read 0 where 1 was wanted: "
                    "programming failed (bits stayed erased)",
                    "Verify: 1 byte differs in 1 range of erase blocks, first at 00031234 (FFFF1234); likely "
                    "cause: programming failed (bits stayed erased)"}},
        ReportCase{"stuck_low_in_two_neighbouring_blocks",
                   {{0x1FFF, 0x00}, {0x2000, 0x00}},
                   {"Verify FAILED at 00031FFF (FFFF1FFF): expected 12, found 00; 2 bytes differ in blocks "
                    "00031000-00032FFF; 0 bits read 1 where 0 was written, 7 bits read 0 where 1 was wanted: "
                    "the erase failed, or the block is locked",
                    "Verify: 2 bytes differ in 1 range of erase blocks, first at 00031FFF (FFFF1FFF); likely "
                    "cause: the erase failed, or the block is locked"}},
        ReportCase{"two_ranges_both_ways",
                   {{0x1234, 0xFF}, {0x5000, 0x00}},
                   {"Verify FAILED at 00031234 (FFFF1234): expected C3, found FF; 1 byte differs in blocks "
                    "00031000-00031FFF; 4 bits read 1 where 0 was written, 0 bits read 0 where 1 was wanted: "
                    "programming failed (bits stayed erased)",
                    "Verify FAILED at 00035000 (FFFF5000): expected 1F, found 00; 1 byte differs in blocks "
                    "00035000-00035FFF; 0 bits read 1 where 0 was written, 5 bits read 0 where 1 was wanted: "
                    "the erase failed, or the block is locked",
                    "Verify: 2 bytes differ in 2 ranges of erase blocks, first at 00031234 (FFFF1234); likely "
                    "cause: the block holds other data (not erased and reprogrammed: locked or "
                    "write-protected)"}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(Report, ManyFailedRangesAreCountedAfterTheFirstOnes) {
    std::vector<uint8_t> expected(0x10000, 0x00), found(0x10000, 0x00);
    // The good block between two faults keeps the ranges from merging, so 8 faulty bytes make 8
    // ranges.
    for (uint32_t at = 0; at < 0x10000; at += 0x2000) found[at] = 0x01;  // every other block
    // Without a second base address the report has no address in brackets. The limit of 3 gives
    // three range lines, one line for the other 8 - 3 = 5 and the summary, so five lines in all.
    std::vector<std::string> lines = VerifyReport(expected, found, 0, std::nullopt, kBlocks, 3);
    // An assertion, because the lines are indexed up to 4 below.
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 matches only at the start, so this compares the beginning of the line
    // and leaves the bit counts after it open.
    EXPECT_EQ(lines[0].rfind("Verify FAILED at 00000000: expected 00, found 01; 1 byte differs in blocks "
                             "00000000-00000FFF;",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[3], "Verify: 5 more ranges of erase blocks failed");
    EXPECT_EQ(lines[4],
              "Verify: 8 bytes differ in 8 ranges of erase blocks, first at 00000000; likely cause: programming "
              "failed (bits stayed erased)");
}

}  // namespace
}  // namespace romsmith::shell
