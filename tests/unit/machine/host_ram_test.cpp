#include "machine/host_ram.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace romsmith::machine {
namespace {

constexpr size_t kLargePage = 2 * 1024 * 1024;

// Every byte reads zero before it is written and keeps what is written,
// the first and the last; asked for large pages from an offset, the bytes
// from there start on a 2 MB boundary.
TEST(HostRam, ReadsZeroKeepsWritesAndPlacesTheLargePageOffset) {
    struct Case {
        const char* what;
        size_t size;
        bool large_pages;
        size_t from;
    };
    const Case cases[] = {
        {"conventional memory", 0xA0000, false, 0},
        {"not whole pages", 4097, false, 0},
        {"an XMS pool past the high memory area", 3 * kLargePage + 0x10000, true, 0x10000},
        {"not whole pages, large pages from the start", 5 * kLargePage + 1025, true, 0},
        {"an offset past a large page", 4 * kLargePage, true, kLargePage + 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRam ram;
        const Result<void> reserved = ram.Reserve("test memory", c.size, c.large_pages ? &c.from : nullptr);
        EXPECT_TRUE(reserved.ok()) << reserved.message();
        if (ram.data() == nullptr) {
            ADD_FAILURE() << "nothing reserved";
            continue;
        }
        EXPECT_EQ(ram.size(), c.size);
        if (c.large_pages) {
            EXPECT_EQ((uintptr_t(ram.data()) + c.from) % kLargePage, 0u);
        }
        EXPECT_TRUE(std::all_of(ram.data(), ram.data() + c.size, [](uint8_t b) { return b == 0; }));
        ram[0] = 0x5A;
        ram[c.size - 1] = 0xA5;
        EXPECT_EQ(ram[0], 0x5A);
        EXPECT_EQ(ram[c.size - 1], 0xA5);
    }
}

TEST(HostRam, ReservingAgainStartsFromZeros) {
    HostRam ram;
    ASSERT_TRUE(ram.Reserve("test memory", 8192).ok());
    ram[100] = 1;
    ASSERT_TRUE(ram.Reserve("test memory", 4096).ok());
    EXPECT_EQ(ram.size(), 4096u);
    EXPECT_EQ(ram[100], 0);
    ASSERT_TRUE(ram.Reserve("test memory", 0).ok());
    EXPECT_EQ(ram.data(), nullptr);
}

// Sizes no address space holds, on 64-bit and 32-bit hosts alike; with
// large pages, the 2 MB of room above the size would wrap around.
TEST(HostRam, RefusalNamesTheMemory) {
    const size_t from = 0;
    const struct {
        const char* what;
        size_t size;
        const size_t* large_pages_from;
    } cases[] = {
        {"all but the last page", SIZE_MAX - 4095, nullptr},
        {"with large pages, the room above wraps", SIZE_MAX - 1024 * 1024, &from},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostRam ram;
        const Result<void> reserved = ram.Reserve("extended memory", c.size, c.large_pages_from);
        ASSERT_FALSE(reserved.ok());
        const std::string& error = reserved.message();
        EXPECT_NE(error.find("cannot reserve"), std::string::npos) << error;
        EXPECT_NE(error.find("extended memory"), std::string::npos) << error;
        EXPECT_EQ(ram.data(), nullptr);
    }
}

}  // namespace
}  // namespace romsmith::machine
