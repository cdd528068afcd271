#include "dos_runtime/address_space.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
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
    EXPECT_EQ(device.blocks,
              (std::vector<RecordingDevice::Block>{{'W', 0x000, 0x200}, {'W', 0x400, 8}, {'R', 0x400, 8}}));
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

// A device that reads its cells while in its array state and offers them as
// host memory then; a write of kLeave puts it in a status state (reads
// kStatus), ending its offers, as a chip's command would.
class OfferingDevice final : public dos_runtime::MemoryDevice {
public:
    static constexpr uint8_t kLeave = 0x70, kStatus = 0x80;
    explicit OfferingDevice(size_t size) : cells(size) { std::iota(cells.begin(), cells.end(), uint8_t(1)); }
    uint8_t Read(uint32_t offset) override {
        ++reads;
        return array ? cells.at(offset) : kStatus;
    }
    void Write(uint32_t offset, uint8_t value) override {
        writes.push_back({offset, value});
        if (value == kLeave) Leave();
    }
    const uint8_t* OfferDirectReads(uint32_t offset, uint32_t length, dos_runtime::OfferHolder& holder) override {
        if (!array || uint64_t(offset) + length > cells.size()) return nullptr;
        holders.Add(holder);
        return cells.data() + offset;
    }
    void Leave() {
        array = false;
        holders.EndAll();
    }
    std::vector<uint8_t> cells;
    std::vector<std::pair<uint32_t, uint8_t>> writes;
    bool array = true;
    int reads = 0;
    dos_runtime::OfferHolders holders;
};

// Once a device offers its bytes, reads take them without a device call,
// and every change that makes the offer untrue shows in the very next read.
// (The mappings fill whole 64 KB pages: a page two segments share is always
// read the long way.)
TEST(AddressSpaceDirectReads, AChangeBetweenTwoReadsShowsInTheSecond) {
    constexpr uint32_t kBase = 0x50000, kAt = kBase + 0x10;
    enum class Change { DeviceLeavesItsArray, WriteCommand, TracingOn, RamMappedOver, DeviceUnmapped };
    struct Case {
        const char* what;
        Change change;
        uint8_t second;     // what the second read returns
        bool device_reads;  // whether the device is asked for it
    };
    const Case cases[] = {
        {"the device ends its offer by itself", Change::DeviceLeavesItsArray, OfferingDevice::kStatus, true},
        {"a write cycle changes the device's state", Change::WriteCommand, OfferingDevice::kStatus, true},
        {"tracing switched on", Change::TracingOn, 0x11, true},
        {"RAM mapped over the device", Change::RamMappedOver, 0xA5, false},
        {"the device unmapped", Change::DeviceUnmapped, 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        dos_runtime::BusTrace trace;
        OfferingDevice device(0x10000);
        std::vector<uint8_t> ram(0x10000, 0xA5);
        dos_runtime::AddressSpace space;
        space.SetTrace(&trace);
        space.MapDevice(kBase, 0x10000, device);
        EXPECT_EQ(space.Read8(kAt), 0x11);
        const int asked = device.reads;
        EXPECT_EQ(space.Read8(kAt), 0x11);
        EXPECT_EQ(device.reads, asked) << "the offered bytes are read without the device";
        switch (c.change) {
            case Change::DeviceLeavesItsArray: device.Leave(); break;
            case Change::WriteCommand: space.Write8(kAt, OfferingDevice::kLeave); break;
            case Change::TracingOn: trace.SetOutput(&out); break;
            case Change::RamMappedOver:
                space.MapHost(kBase, 0x10000, ram.data(), dos_runtime::HostAccess::ReadWrite);
                break;
            case Change::DeviceUnmapped: space.UnmapDevice(device); break;
        }
        EXPECT_EQ(space.Read8(kAt), c.second);
        EXPECT_EQ(device.reads > asked, c.device_reads);
        trace.Flush();
        if (c.change == Change::TracingOn) {
            EXPECT_EQ(out.str(), "MR8 00050010 11\n");
        }
        trace.SetOutput(nullptr);
    }
}

// Writes reach the device while its reads are direct.
TEST(AddressSpaceDirectReads, WritesAlwaysReachTheDevice) {
    OfferingDevice device(0x10000);
    dos_runtime::AddressSpace space;
    space.MapDevice(0x50000, 0x10000, device);
    EXPECT_EQ(space.Read8(0x50001), 0x02);
    space.Write8(0x50002, 0x33);
    EXPECT_EQ(device.writes, (std::vector<std::pair<uint32_t, uint8_t>>{{2, 0x33}}));
}

// A device that declined is asked again after some reads: once it reads its
// array, its bytes come without device calls.
TEST(AddressSpaceDirectReads, ADeviceThatDeclinedIsAskedAgain) {
    OfferingDevice device(0x10000);
    device.array = false;
    dos_runtime::AddressSpace space;
    space.MapDevice(0x50000, 0x10000, device);
    EXPECT_EQ(space.Read8(0x50005), OfferingDevice::kStatus);
    device.array = true;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(space.Read8(0x50005), 0x06);
    const int reads = device.reads;
    EXPECT_EQ(space.Read8(0x50006), 0x07);
    EXPECT_EQ(device.reads, reads);
}

// A device in front of another that passes cycles on (writes only while it
// is open), and offers the one behind as their target while open; closing
// ends the offers.
class PassingDevice final : public dos_runtime::MemoryDevice {
public:
    explicit PassingDevice(dos_runtime::MemoryDevice& behind) : behind_(behind) {}
    uint8_t Read(uint32_t offset) override {
        ++reads;
        return behind_.Read(offset);
    }
    void Write(uint32_t offset, uint8_t value) override {
        ++writes;
        if (open) behind_.Write(offset, value);
    }
    dos_runtime::MemoryDevice* OfferTarget(dos_runtime::CycleKind kind, uint32_t, uint32_t,
                                           dos_runtime::OfferHolder& holder) override {
        (void)kind;
        if (!open) return nullptr;
        holders.Add(holder);
        return &behind_;
    }
    void Close() {
        open = false;
        holders.EndAll();
    }
    bool open = true;
    int reads = 0, writes = 0;
    dos_runtime::OfferHolders holders;

private:
    dos_runtime::MemoryDevice& behind_;
};

// Cycles skip a device that only passes them on, until it says otherwise or
// tracing is switched on.
TEST(AddressSpaceTargets, AChangeBetweenTwoCyclesShowsInTheSecond) {
    constexpr uint32_t kBase = 0x50000;
    enum class Change { DeviceCloses, TracingOn };
    struct Case {
        const char* what;
        Change change;
        size_t behind_writes;  // what the device behind has after the third write
        std::string traced;
    };
    const Case cases[] = {
        {"the device in front closes", Change::DeviceCloses, 2, ""},
        {"tracing switched on", Change::TracingOn, 3, "MW8 00050003 33\nMR8 00050005 06\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        dos_runtime::BusTrace trace;
        dos_runtime::AddressSpace space;
        OfferingDevice behind(0x10000);
        PassingDevice front(behind);
        space.SetTrace(&trace);
        space.MapDevice(kBase, 0x10000, front);
        space.Write8(kBase + 1, 0x11);
        space.Write8(kBase + 2, 0x22);
        EXPECT_EQ(front.writes, 1) << "the second write goes to the device behind directly";
        EXPECT_EQ(behind.writes.size(), 2u);
        EXPECT_EQ(space.Read8(kBase + 4), 0x05);
        EXPECT_EQ(space.Read8(kBase + 4), 0x05);
        EXPECT_EQ(front.reads, 1) << "so does the second read";
        if (c.change == Change::DeviceCloses) front.Close();
        if (c.change == Change::TracingOn) trace.SetOutput(&out);
        space.Write8(kBase + 3, 0x33);
        EXPECT_EQ(front.writes, 2);
        EXPECT_EQ(behind.writes.size(), c.behind_writes);
        EXPECT_EQ(space.Read8(kBase + 5), 0x06);
        EXPECT_EQ(front.reads, 2);
        trace.Flush();
        EXPECT_EQ(out.str(), c.traced);
        trace.SetOutput(nullptr);
    }
}

}  // namespace
}  // namespace romsmith::machine
