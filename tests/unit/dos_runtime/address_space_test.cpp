#include "dos_runtime/address_space.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <vector>

namespace romsmith::machine {
namespace {

// A device that stores what it gets and counts the calls of each form.
class RecordingDevice : public dos_runtime::MemoryDevice {
public:
    explicit RecordingDevice(size_t size, uint8_t fill = 0) : cells(size, fill) {}
    uint8_t Read(uint32_t offset) override {
        ++single_reads;
        return cells.at(offset);
    }
    void Write(uint32_t offset, uint8_t value) override {
        ++single_writes;
        cells.at(offset) = value;
    }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
        blocks.push_back({'R', offset, uint32_t(into.size())});
        for (size_t i = 0; i < into.size(); ++i) into[i] = cells.at(offset + i);
    }
    void WriteBlock(uint32_t offset, std::span<const uint8_t> from) override {
        blocks.push_back({'W', offset, uint32_t(from.size())});
        for (size_t i = 0; i < from.size(); ++i) cells.at(offset + i) = from[i];
    }
    struct Block {
        char kind;
        uint32_t offset, length;
        bool operator==(const Block&) const = default;
    };
    std::vector<uint8_t> cells;
    std::vector<Block> blocks;
    int single_reads = 0, single_writes = 0;
};

class AddressSpaceTest : public ::testing::Test {
protected:
    AddressSpaceTest() : ram(0x20000), rom(0x1000, 0x5A), device(0x1000) {
        std::iota(ram.begin(), ram.end(), uint8_t(0));
        space.MapHost(0x0, 0x10000, ram.data(), dos_runtime::HostAccess::ReadWrite);
        space.MapHost(0x10000, 0x10000, ram.data() + 0x10000, dos_runtime::HostAccess::ReadWrite);
        space.MapHost(0x30000, 0x1000, rom.data(), dos_runtime::HostAccess::ReadOnly);
        space.MapDevice(0x40000, 0x1000, device);
        space.SetTrace(&trace);
        trace.SetOutput(&out);
    }
    std::string Trace() {
        trace.Flush();
        return out.str();
    }

    std::vector<uint8_t> ram, rom;
    RecordingDevice device;
    dos_runtime::AddressSpace space;
    std::ostringstream out;  // outlives the trace, which flushes into it
    dos_runtime::BusTrace trace;
};

TEST_F(AddressSpaceTest, RegionsAnswerAndUnbackedSpaceReadsAllOnes) {
    EXPECT_EQ(space.Read8(0x1234), 0x34);
    EXPECT_EQ(space.Read8(0x30010), 0x5A);
    space.Write8(0x30010, 0x00);
    EXPECT_EQ(space.Read8(0x30010), 0x5A) << "read-only memory keeps its contents";
    space.Write8(0x25000, 0x12);
    EXPECT_EQ(space.Read8(0x25000), 0xFF) << "nothing answers between the regions";
    EXPECT_EQ(space.Read8(0xFFFFFFFF), 0xFF);
    device.cells[7] = 0x77;
    EXPECT_EQ(space.Read8(0x40007), 0x77);
    EXPECT_EQ(Trace(), "MW8 00025000 12\nMR8 00025000 FF\nMR8 FFFFFFFF FF\nMR8 00040007 77\n")
        << "RAM and ROM traffic is not traced";
}

TEST_F(AddressSpaceTest, BlocksSplitAtRegionBoundaries) {
    std::vector<uint8_t> into(0x20);
    space.ReadBlock(0xFFF0, into);  // across two host regions
    for (size_t i = 0; i < into.size(); ++i) EXPECT_EQ(into[i], uint8_t(0xF0 + i));

    std::vector<uint8_t> edge(0x20);
    space.ReadBlock(0x40FF0, edge);  // device, then unbacked space
    EXPECT_EQ(edge[0x0F], 0x00);
    EXPECT_EQ(edge[0x10], 0xFF);
    EXPECT_EQ(device.blocks, (std::vector<RecordingDevice::Block>{{'R', 0xFF0, 0x10}}));
    EXPECT_EQ(device.single_reads, 0) << "a device gets a block as one transfer";
    EXPECT_EQ(Trace(), "MRB 00040FF0 00000010\nMRB 00041000 00000010\n");
}

TEST_F(AddressSpaceTest, CopyBetweenRamAndDeviceUsesBlockTransfers) {
    space.Copy(0x100, 0x40000, 0x200);  // RAM to device
    EXPECT_EQ(device.cells[0x1FF], uint8_t(0xFF));
    EXPECT_EQ(device.cells[0x00], 0x00);
    space.Fill(0x40400, 8, 0xC3);
    space.Copy(0x40400, 0x20, 8);  // device to RAM
    EXPECT_EQ(ram[0x27], 0xC3);
    EXPECT_EQ(ram[0x28], 0x28);
    EXPECT_EQ(device.blocks, (std::vector<RecordingDevice::Block>{
                                 {'W', 0x000, 0x200}, {'W', 0x400, 8}, {'R', 0x400, 8}}));
    EXPECT_TRUE(space.Compare(0x40400, 0x20, 8));
    EXPECT_FALSE(space.Compare(0x40400, 0x20, 9));
}

TEST_F(AddressSpaceTest, OverlappingCopyActsAsAscendingBytes) {
    // Destination one byte above the source spreads the first byte.
    space.Copy(0x1000, 0x1001, 0x10);
    for (size_t i = 0; i <= 0x10; ++i) EXPECT_EQ(ram[0x1000 + i], 0x00) << i;
    // Destination below the source is an ordinary move.
    space.Copy(0x2003, 0x2000, 8);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ram[0x2000 + i], uint8_t(0x03 + i));
}

TEST_F(AddressSpaceTest, CompareCountsMatter) {
    ram[0x5003] = 0xEE;
    EXPECT_TRUE(space.Compare(0x5000, 0x5000 + 0x10000, 0)) << "count 0 is equal";
    // 0x5000.. and 0x15000.. hold the same iota bytes except where changed.
    for (uint32_t count : {1u, 2u, 3u}) EXPECT_TRUE(space.Compare(0x5000, 0x15000, count));
    EXPECT_FALSE(space.Compare(0x5000, 0x15000, 4));
    EXPECT_FALSE(space.Compare(0x40000, 0x25000, 1)) << "device 00 against unbacked FF";
}

// A whole chip compared with its image in RAM: every device byte is read
// once, in ascending order, whatever the outcome, and the trace shows the
// range as one block read.
TEST(AddressSpaceCompare, LargeDeviceRangeAgainstRam) {
    constexpr uint32_t kSize = 0x30000;  // several compare steps
    std::vector<uint8_t> ram(kSize);
    std::iota(ram.begin(), ram.end(), uint8_t(7));
    RecordingDevice chip(kSize);
    chip.cells = ram;
    dos_runtime::AddressSpace space;
    space.MapHost(0, kSize, ram.data(), dos_runtime::HostAccess::ReadWrite);
    space.MapDevice(0x100000, kSize, chip);
    std::ostringstream out;
    dos_runtime::BusTrace trace;
    space.SetTrace(&trace);
    trace.SetOutput(&out);

    const auto read_whole_range_once = [&] {
        uint32_t next = 0;
        for (const RecordingDevice::Block& b : chip.blocks) {
            if (b.kind != 'R' || b.offset != next) return false;
            next += b.length;
        }
        chip.blocks.clear();
        return next == kSize;
    };
    struct Case {
        const char* what;
        int64_t differs_at;  // -1: equal
    };
    for (const Case& c : {Case{"equal", -1}, Case{"first byte differs", 0}, Case{"last byte differs", kSize - 1}}) {
        SCOPED_TRACE(c.what);
        chip.cells = ram;
        if (c.differs_at >= 0) chip.cells[size_t(c.differs_at)] ^= 0x01;
        EXPECT_EQ(space.Compare(0x100000, 0, kSize), c.differs_at < 0);
        EXPECT_TRUE(read_whole_range_once());
        EXPECT_EQ(space.Compare(0, 0x100000, kSize), c.differs_at < 0) << "either side may be the chip";
        EXPECT_TRUE(read_whole_range_once());
        EXPECT_EQ(chip.single_reads, 0);
    }
    trace.Flush();
    const std::string line = "MRB 00100000 00030000\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += line;
    EXPECT_EQ(out.str(), expected);
}

// Single bytes next to every edge of the mappings, whole pages, pages two
// or three mappings share, a mapping inside one page and one over the top
// of the space, read what the topmost mapping there holds (FFh where none
// is) and write only where it is writable RAM.
TEST(AddressSpaceSingleBytes, EveryEdgeOfTheMappingsAnswersAsItsTopMapping) {
    struct Region {
        uint32_t base, size;
        uint8_t fill;
        bool device;
    };
    const Region regions[] = {
        {0x00000000, 0x00020000, 0x11, false},  // whole pages
        {0x00018000, 0x00010000, 0x22, true},   // over a page edge, on top of the first
        {0x00031234, 0x00000100, 0x33, false},  // inside one page
        {0x000312F0, 0x00000020, 0x44, true},   // a third sharer of that page
        {0x00050010, 0x0002FFE0, 0x55, false},  // unaligned at both ends
        {0xFFFF8000, 0x00008000, 0x66, true},   // up to the top of the space
    };
    std::vector<std::vector<uint8_t>> host;
    std::vector<std::unique_ptr<RecordingDevice>> devices;
    dos_runtime::AddressSpace space;
    for (const Region& r : regions) {
        if (r.device) {
            devices.push_back(std::make_unique<RecordingDevice>(r.size, r.fill));
            space.MapDevice(r.base, r.size, *devices.back());
        } else {
            host.emplace_back(r.size, r.fill);
            space.MapHost(r.base, r.size, host.back().data(), dos_runtime::HostAccess::ReadWrite);
        }
    }
    auto expected = [&](uint32_t address) {
        uint8_t value = 0xFF;
        for (const Region& r : regions) {
            if (address - r.base < r.size) value = r.fill;
        }
        return value;
    };
    std::vector<uint32_t> probes;
    for (const Region& r : regions) {
        for (uint64_t edge : {uint64_t(r.base), uint64_t(r.base) + r.size}) {
            for (int64_t d = -2; d <= 1; ++d) probes.push_back(uint32_t(int64_t(edge) + d));
        }
    }
    for (uint32_t address : probes) {
        EXPECT_EQ(space.Read8(address), expected(address)) << std::hex << address;
    }
    // A write lands where it reads back; elsewhere nothing changes.
    for (uint32_t address : probes) {
        const uint8_t before = expected(address);
        space.Write8(address, uint8_t(before ^ 0x0F));
        const uint8_t after = space.Read8(address);
        EXPECT_EQ(after, before == 0xFF ? 0xFF : uint8_t(before ^ 0x0F)) << std::hex << address;
        space.Write8(address, before);
    }
}

TEST_F(AddressSpaceTest, A20OffWrapsBitTwenty) {
    std::vector<uint8_t> high(0x10000, 0xAB);
    space.MapHost(0x100000, 0x10000, high.data(), dos_runtime::HostAccess::ReadWrite);
    EXPECT_EQ(space.Read8(0x100000), 0xAB);
    space.SetA20(false);
    EXPECT_EQ(space.Read8(0x100000), 0x00) << "FFFF:0010 is 0000:0000";
    space.Write8(0x100005, 0x99);
    EXPECT_EQ(ram[5], 0x99);
    std::vector<uint8_t> into(0x20);
    space.ReadBlock(0xFFFF0, into);  // 0FFFF0h.. then wraps to 0
    EXPECT_EQ(into[0x0F], 0xFF) << "below 1 MB nothing is mapped";
    EXPECT_EQ(into[0x15], 0x99);
    space.SetA20(true);
    EXPECT_EQ(space.Read8(0x100005), 0xAB);
}

TEST_F(AddressSpaceTest, DeviceCoversMemoryUntilUnmapped) {
    RecordingDevice window(0x100, 0x11);
    space.MapDevice(0x1080, 0x100, window);
    EXPECT_EQ(space.Read8(0x107F), 0x7F);
    EXPECT_EQ(space.Read8(0x1080), 0x11);
    EXPECT_EQ(space.Read8(0x117F), 0x11);
    EXPECT_EQ(space.Read8(0x1180), 0x80);
    space.Write8(0x1100, 0x22);
    EXPECT_EQ(window.cells[0x80], 0x22) << "offsets count from the mapping's base";
    space.UnmapDevice(window);
    EXPECT_EQ(space.Read8(0x1100), 0x00) << "the RAM below shows again";
}

TEST_F(AddressSpaceTest, BlockOperationsWrapAtFourGigabytes) {
    std::vector<uint8_t> into(4);
    space.ReadBlock(0xFFFFFFFE, into);
    EXPECT_EQ(into, (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x01}));
}

}  // namespace
}  // namespace romsmith::machine
