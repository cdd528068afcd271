#pragma once
// A 4 GB physical address space (the emulated PC's, and the native
// backend's memory map): a set of mapped regions, each backed by host
// memory (RAM, shadow ROM) or by a device.
// A later mapping covers what lies below it; unmapping a device uncovers it
// again. Space where nothing is mapped reads FFh and loses writes, as on a
// bus with no one answering.
//
// Host-backed regions move with memcpy/memcmp; a device sees a block as one
// ReadBlock/WriteBlock call. Everything that is not host memory is traced.
// With the A20 gate off, address bit 20 is forced to 0 (the 1 MB wrap).
//
// While a device offers its bytes as host memory (OfferDirectReads: a chip
// reading its array), untraced single-byte reads of its segment read that
// memory, until the device ends the offer, the mappings change or tracing
// is switched; writes always reach the device. A device that declined is
// asked again after some of its reads, so a status poll pays little for it.
// In the same way a device that only passes cycles on to the one behind it
// (a chipset's decode and gate while they hold) may have them go there
// directly.
#include <cstdint>
#include <span>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "dos_runtime/bus_trace.h"

namespace romsmith::dos_runtime {

enum class HostAccess { ReadWrite, ReadOnly };

class AddressSpace final : private OfferHolder, private TraceSwitchListener {
public:
    // data must stay valid while the mapping exists. Writes to a read-only
    // region are lost.
    void MapHost(uint32_t base, uint32_t size, uint8_t* data, HostAccess access);
    void MapDevice(uint32_t base, uint32_t size, MemoryDevice& device);
    // Removes every mapping of device.
    void UnmapDevice(MemoryDevice& device);

    AddressSpace() { Rebuild(); }
    ~AddressSpace();
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

    void SetA20(bool enabled) { a20_ = enabled; }
    bool A20() const { return a20_; }
    void SetTrace(BusTrace* trace);

    // Single bytes take the short way, decided for each segment when the
    // mappings change: RAM, ROM and a device's offered bytes are a table
    // look-up and a host access, an untraced device a table look-up and its
    // call (the last thing done); the trace and space no one answers take
    // the long way.
    uint8_t Read8(uint32_t address) {
        const uint32_t p = Physical(address);
        if (Segment* s = page_segment_[p >> kPageShift]) {
            if (s->single <= Single::DirectRead) return s->reads[p - s->begin];
            if (s->single == Single::Device) {
                if (--s->reads_until_ask != 0) return s->reader->Read(p + s->device_bias);
                return AskingRead(*s, p);
            }
        }
        return SlowRead8(p);
    }
    void Write8(uint32_t address, uint8_t value) {
        const uint32_t p = Physical(address);
        if (Segment* s = page_segment_[p >> kPageShift]) {
            if (s->single == Single::HostReadWrite) {
                s->host[p - s->begin] = value;
                return;
            }
            if (s->single == Single::Device || s->single == Single::DirectRead) {
                if (--s->writes_until_ask != 0) return s->writer->Write(p + s->device_bias, value);
                return AskingWrite(*s, p, value);
            }
        }
        SlowWrite8(p, value);
    }
    void ReadBlock(uint32_t address, std::span<uint8_t> into);
    void WriteBlock(uint32_t address, std::span<const uint8_t> from);
    // Same result as single bytes moved in ascending order, also when the
    // ranges overlap.
    void Copy(uint32_t source, uint32_t destination, uint32_t count);
    void Fill(uint32_t destination, uint32_t count, uint8_t value);
    bool Compare(uint32_t first, uint32_t second, uint32_t count);

private:
    enum class Backing { None, Host, Device };

    struct Mapping {
        uint64_t begin = 0, end = 0;
        Backing backing = Backing::None;
        uint8_t* data = nullptr;
        bool writable = false;
        MemoryDevice* device = nullptr;
    };
    // How a single byte of a segment is reached. DirectRead: a device whose
    // reads are its offered bytes, its writes a device call; Device: an
    // untraced device; Slow: a traced device, or no one answers.
    enum class Single : uint8_t { HostReadWrite, HostReadOnly, DirectRead, Device, Slow };
    // Device reads (writes) between two offers asked for; a declined offer
    // costs a call into the device chain.
    static constexpr uint32_t kReadsBetweenAsks = 64;
    static constexpr uint32_t kWritesBetweenAsks = 64;
    // A stretch of the space that one backing answers (or no one: None).
    // The segments are sorted and cover the whole 4 GB without a gap.
    struct Segment {
        uint64_t begin = 0, end = 0;
        Backing backing = Backing::None;
        Single single = Single::Slow;
        uint8_t* host = nullptr;         // the host byte of begin
        const uint8_t* reads = nullptr;  // what single reads read: host, or the device's offer
        uint32_t reads_until_ask = 1;    // a device's: the first read asks for an offer
        MemoryDevice* reader = nullptr;  // a device's: what its single reads go to
        MemoryDevice* writer = nullptr;  // and its single writes
        uint32_t writes_until_ask = 1;
        bool writable = false;
        MemoryDevice* device = nullptr;
        uint32_t device_offset = 0;  // the device offset of begin
        uint32_t device_bias = 0;    // device offset minus physical address (mod 2^32)
    };
    // The stretch of the space starting at one address that one backing
    // answers, already cut to what the caller asked for.
    struct Piece {
        Backing backing = Backing::None;
        uint32_t physical = 0;
        uint32_t length = 0;
        uint8_t* host = nullptr;
        bool writable = false;
        MemoryDevice* device = nullptr;
        uint32_t offset = 0;
    };

    // Every 64 KB page that lies within one segment names it in a table, so
    // that finding the segment of a byte takes no search; the few pages
    // that segments share are searched.
    static constexpr unsigned kPageShift = 16;

    void Rebuild();
    // The segment from begin to end of the mapping that answers there.
    static Segment SegmentOf(const Mapping& m, uint64_t begin, uint64_t end);
    void IndexPages();
    void DecideSingles();
    // A device read that asks the device for an offer afterwards.
    [[gnu::noinline]] uint8_t AskingRead(Segment& segment, uint32_t physical);
    [[gnu::noinline]] void AskingWrite(Segment& segment, uint32_t physical, uint8_t value);
    void OffersEnded() override;
    void TracingSwitched() override { DecideSingles(); }
    void TraceDestroyed() override {
        trace_ = nullptr;
        DecideSingles();
    }
    // The long way of single bytes: pages that segments share, read-only
    // memory, the trace, space no one answers.
    uint8_t SlowRead8(uint32_t physical);
    void SlowWrite8(uint32_t physical, uint8_t value);
    const Segment& SegmentAt(uint32_t physical) const {
        const Segment* segment = page_segment_[physical >> kPageShift];
        return segment != nullptr ? *segment : SearchSegment(physical);
    }
    const Segment& SearchSegment(uint32_t physical) const;
    Piece Locate(uint32_t address, uint64_t wanted) const;
    uint32_t Physical(uint32_t address) const { return a20_ ? address : address & ~0x100000u; }
    void ReadPiece(const Piece& piece, uint8_t* into);
    void WritePiece(const Piece& piece, const uint8_t* from);
    // other is a device or unbacked piece, host the RAM it is compared with.
    bool CompareWithHost(const Piece& other, const uint8_t* host);
    bool Tracing() const { return trace_ != nullptr && trace_->Enabled(); }

    std::vector<Mapping> mappings_;  // in mapping order: later ones on top
    std::vector<Segment> segments_;
    std::vector<Segment*> page_segment_;  // into segments_; nullptr: shared page
    bool a20_ = true;
    BusTrace* trace_ = nullptr;
    std::vector<uint8_t> scratch_, scratch2_;
};

}  // namespace romsmith::dos_runtime
