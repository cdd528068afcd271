/*
 * Checks that IoErrorReport puts the code into "Error #n:" before its text, that different codes
 * such as 2 and 18 can share a text, and that 7 falls back to "Unknown Error."
 */
#include "shell/io_error_text.h"

#include <gtest/gtest.h>

namespace romsmith::shell {
namespace {

TEST(IoErrorReport, CodesShareTextsAndUnknownCodesSaySo) {
    EXPECT_EQ(IoErrorReport(2), "Error #2: File not found.");
    EXPECT_EQ(IoErrorReport(18), "Error #18: File not found.");
    EXPECT_EQ(IoErrorReport(100), "Error #100: Disk read error.");
    EXPECT_EQ(IoErrorReport(101), "Error #101: Disk full.");
    EXPECT_EQ(IoErrorReport(150), "Error #150: Disk is write protected.");
    EXPECT_EQ(IoErrorReport(183), "Error #183: File is open in read-only mode.");
    EXPECT_EQ(IoErrorReport(7), "Error #7: Unknown Error.");
}

}  // namespace
}  // namespace romsmith::shell
