#include "dos_runtime/address_space.h"

#include <algorithm>
#include <cstring>

namespace romsmith::dos_runtime {

namespace {
// One past the last address; it does not fit in 32 bits, so ends and lengths are computed in 64.
constexpr uint64_t kSpaceEnd = uint64_t(1) << 32;
constexpr uint64_t kMegabyte = uint64_t(1) << 20;
}  // namespace

AddressSpace::~AddressSpace() {
    // The trace would otherwise keep a reference to a destroyed listener.
    if (trace_ != nullptr) trace_->RemoveSwitchListener(*this);
}

// Leaves the old trace before joining the new one, so the space listens to one at most.
// DecideSingles must follow because Tracing() may now answer differently. Since the old trace is
// called here and in the destructor, it must be detached before it is destroyed.
void AddressSpace::SetTrace(BusTrace* trace) {
    if (trace_ != nullptr) trace_->RemoveSwitchListener(*this);
    trace_ = trace;
    if (trace_ != nullptr) trace_->AddSwitchListener(*this);
    DecideSingles();
}

// Later mappings lie on top of earlier ones. Only the pointer is stored, so data must outlive the
// mapping. The end is cut at 4 GiB: base FFFF0000h with size 20000h ends at 100000000h instead of
// wrapping to 10000h.
void AddressSpace::MapHost(uint32_t base, uint32_t size, uint8_t* data, HostAccess access) {
    if (size == 0) return;
    Mapping m;
    m.begin = base;
    m.end = std::min<uint64_t>(uint64_t(base) + size, kSpaceEnd);
    m.backing = Backing::Host;
    m.data = data;
    m.writable = access == HostAccess::ReadWrite;
    mappings_.push_back(m);
    Rebuild();
}

// Stacks like MapHost. The device is held by address, so it must be unmapped before it is
// destroyed.
void AddressSpace::MapDevice(uint32_t base, uint32_t size, MemoryDevice& device) {
    if (size == 0) return;
    Mapping m;
    m.begin = base;
    m.end = std::min<uint64_t>(uint64_t(base) + size, kSpaceEnd);
    m.backing = Backing::Device;
    m.device = &device;
    mappings_.push_back(m);
    Rebuild();
}

// Removes every mapping of the device, and whatever lay beneath them shows through again.
void AddressSpace::UnmapDevice(MemoryDevice& device) {
    std::erase_if(mappings_, [&](const Mapping& m) { return m.device == &device; });
    Rebuild();
}

void AddressSpace::Rebuild() {
    std::vector<uint64_t> bounds{0, kSpaceEnd};
    for (const Mapping& m : mappings_) {
        bounds.push_back(m.begin);
        bounds.push_back(m.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    constexpr size_t kNoMapping = SIZE_MAX;
    std::vector<size_t> owner;  // the mapping of each segment
    segments_.clear();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const uint64_t begin = bounds[i], end = bounds[i + 1];
        size_t top = kNoMapping;
        for (size_t k = mappings_.size(); k-- > 0;) {
            if (mappings_[k].begin <= begin && end <= mappings_[k].end) {
                top = k;
                break;
            }
        }
        if (!owner.empty() && owner.back() == top) {
            segments_.back().end = end;
            continue;
        }
        segments_.push_back(top == kNoMapping ? Segment{.begin = begin, .end = end}
                                              : SegmentOf(mappings_[top], begin, end));
        owner.push_back(top);
    }

    DecideSingles();
    IndexPages();
}

AddressSpace::Segment AddressSpace::SegmentOf(const Mapping& m, uint64_t begin, uint64_t end) {
    Segment segment;
    segment.begin = begin;
    segment.end = end;
    segment.backing = m.backing;
    switch (m.backing) {
        case Backing::Host:
            segment.host = m.data + (begin - m.begin);
            segment.writable = m.writable;
            break;
        case Backing::Device:
            segment.device = m.device;
            segment.device_offset = uint32_t(begin - m.begin);
            segment.device_bias = segment.device_offset - uint32_t(begin);
            break;
        case Backing::None: break;
    }
    return segment;
}

void AddressSpace::IndexPages() {
    // The segments cover the space without a gap, so each segment writes the
    // pages that lie wholly inside it, and the page it starts inside of, if
    // any, is shared: every entry is written once, segment by segment.
    constexpr uint64_t kPage = uint64_t(1) << kPageShift;
    page_segment_.resize(size_t(kSpaceEnd >> kPageShift));
    for (Segment& segment : segments_) {
        const uint64_t first = (segment.begin + kPage - 1) >> kPageShift, last = segment.end >> kPageShift;
        if (first < last) {
            std::fill(page_segment_.begin() + std::ptrdiff_t(first), page_segment_.begin() + std::ptrdiff_t(last),
                      &segment);
        }
        if (segment.begin % kPage != 0) page_segment_[size_t(segment.begin >> kPageShift)] = nullptr;
    }
}

// Resets the single-byte route of each segment to its starting state, dropping direct reads and
// targets taken from devices. It changes segments in place, so the page table stays valid.
void AddressSpace::DecideSingles() {
    for (Segment& segment : segments_) {
        switch (segment.backing) {
            case Backing::Host:
                segment.single = segment.writable ? Single::HostReadWrite : Single::HostReadOnly;
                segment.reads = segment.host;
                break;
            case Backing::Device:
                // Traced reads and writes go the long way, which traces them;
                // a switch of the trace ends every offer.
                segment.single = Tracing() ? Single::Slow : Single::Device;
                segment.reads = nullptr;
                segment.reader = segment.writer = segment.device;
                break;
            case Backing::None: segment.single = Single::Slow; break;
        }
    }
}

// Performs the read first, through the reader in force, and only then asks, so an offer affects
// later reads alone. Direct memory is preferred; a target device is asked for only when none is
// offered. Either way the countdown to the next question restarts.
uint8_t AddressSpace::AskingRead(Segment& segment, uint32_t physical) {
    const uint8_t value = segment.reader->Read(physical + segment.device_bias);
    segment.reads_until_ask = kReadsBetweenAsks;
    const uint32_t length = uint32_t(segment.end - segment.begin);
    const uint8_t* offered = segment.device->OfferDirectReads(segment.device_offset, length, *this);
    if (offered != nullptr) {
        segment.reads = offered;
        segment.single = Single::DirectRead;
        return value;
    }
    // A target, once taken, is held until the offers end.
    if (segment.reader != segment.device) return value;
    MemoryDevice* target = segment.device->OfferTarget(CycleKind::Read, segment.device_offset, length, *this);
    if (target != nullptr) segment.reader = target;
    return value;
}

// Writes first, then asks who should take the following writes. Without a target the writer falls
// back to the mapped device and the question returns after kWritesBetweenAsks.
void AddressSpace::AskingWrite(Segment& segment, uint32_t physical, uint8_t value) {
    segment.writer->Write(physical + segment.device_bias, value);
    segment.writes_until_ask = kWritesBetweenAsks;
    MemoryDevice* target = segment.device->OfferTarget(CycleKind::Write, segment.device_offset,
                                                       uint32_t(segment.end - segment.begin), *this);
    segment.writer = target != nullptr ? target : segment.device;
    if (target != nullptr) segment.writes_until_ask = UINT32_MAX;  // held until told otherwise
}

// Sends reads and writes back to the mapped devices and lets the asking start over. Host segments
// hold no offers and are skipped.
void AddressSpace::OffersEnded() {
    for (Segment& segment : segments_) {
        if (segment.backing != Backing::Device) continue;
        segment.reader = segment.writer = segment.device;
        segment.writes_until_ask = kWritesBetweenAsks;
        if (segment.single != Single::DirectRead) continue;
        segment.single = Single::Device;
        segment.reads = nullptr;
        segment.reads_until_ask = kReadsBetweenAsks;
    }
}

// Takes a physical address, with A20 already applied. It calls the mapped device itself, not a
// target taken from an offer, and unmapped addresses read FFh.
uint8_t AddressSpace::SlowRead8(uint32_t physical) {
    const Segment& s = SegmentAt(physical);
    if (s.backing == Backing::Host) return s.host[physical - s.begin];
    const uint8_t value = s.backing == Backing::Device ? s.device->Read(physical + s.device_bias) : uint8_t(0xFF);
    if (Tracing()) trace_->Memory(MemoryAccess::Read, physical, value);
    return value;
}

void AddressSpace::SlowWrite8(uint32_t physical, uint8_t value) {
    const Segment& s = SegmentAt(physical);
    if (s.backing == Backing::Host) {
        // A write to read-only host memory is dropped without a trace entry.
        if (s.writable) s.host[physical - s.begin] = value;
        return;
    }
    if (s.backing == Backing::Device) s.device->Write(physical + s.device_bias, value);
    if (Tracing()) trace_->Memory(MemoryAccess::Write, physical, value);
}

const AddressSpace::Segment& AddressSpace::SearchSegment(uint32_t physical) const {
    // Finds the first segment starting beyond the address; the one before it holds the address.
    // There is always one before, because the first segment starts at 0.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), uint64_t(physical),
                               [](uint64_t v, const Segment& s) { return v < s.begin; });
    return *std::prev(it);
}

AddressSpace::Piece AddressSpace::Locate(uint32_t address, uint64_t wanted) const {
    // A piece ends where the address space wraps, and with A20 off at each
    // megabyte, where the forced bit 20 changes the physical continuation.
    uint64_t limit = std::min(wanted, kSpaceEnd - address);
    if (!a20_) limit = std::min(limit, kMegabyte - (address & (kMegabyte - 1)));

    Piece piece;
    piece.physical = Physical(address);
    const uint64_t p = piece.physical;
    const Segment& s = SegmentAt(piece.physical);
    piece.length = uint32_t(std::min(limit, s.end - p));
    piece.backing = s.backing;
    switch (s.backing) {
        case Backing::Host:
            piece.host = s.host + (p - s.begin);
            piece.writable = s.writable;
            break;
        case Backing::Device:
            piece.device = s.device;
            piece.offset = s.device_offset + uint32_t(p - s.begin);
            break;
        case Backing::None: break;
    }
    return piece;
}

void AddressSpace::ReadPiece(const Piece& piece, uint8_t* into) {
    switch (piece.backing) {
        case Backing::Host: std::memcpy(into, piece.host, piece.length); return;
        case Backing::Device: piece.device->ReadBlock(piece.offset, {into, piece.length}); break;
        case Backing::None: std::memset(into, 0xFF, piece.length); break;
    }
    if (Tracing()) trace_->Block(MemoryAccess::Read, piece.physical, piece.length);
}

void AddressSpace::WritePiece(const Piece& piece, const uint8_t* from) {
    switch (piece.backing) {
        case Backing::Host:
            if (piece.writable) std::memmove(piece.host, from, piece.length);
            return;
        case Backing::Device: piece.device->WriteBlock(piece.offset, {from, piece.length}); break;
        case Backing::None: break;
    }
    if (Tracing()) trace_->Block(MemoryAccess::Write, piece.physical, piece.length);
}

void AddressSpace::ReadBlock(uint32_t address, std::span<uint8_t> into) {
    uint64_t done = 0;
    while (done < into.size()) {
        const Piece piece = Locate(uint32_t(address + done), into.size() - done);
        ReadPiece(piece, into.data() + done);
        done += piece.length;
    }
}

void AddressSpace::WriteBlock(uint32_t address, std::span<const uint8_t> from) {
    uint64_t done = 0;
    while (done < from.size()) {
        const Piece piece = Locate(uint32_t(address + done), from.size() - done);
        WritePiece(piece, from.data() + done);
        done += piece.length;
    }
}

// Read-only host pieces are skipped but still counted, so the fill carries on behind them.
// Unmapped pieces pass through WritePiece so that the trace sees them.
void AddressSpace::Fill(uint32_t destination, uint32_t count, uint8_t value) {
    uint64_t done = 0;
    while (done < count) {
        const Piece piece = Locate(uint32_t(destination + done), count - done);
        if (piece.backing == Backing::Host) {
            if (piece.writable) std::memset(piece.host, value, piece.length);
        } else {
            scratch_.assign(piece.length, value);
            WritePiece(piece, scratch_.data());
        }
        done += piece.length;
    }
}

// Copies as if byte by byte in ascending order, whatever backs the two sides. Each round takes the
// largest run that is one piece at both ends.
void AddressSpace::Copy(uint32_t source, uint32_t destination, uint32_t count) {
    uint64_t done = 0;
    while (done < count) {
        const uint32_t from = uint32_t(source + done), to = uint32_t(destination + done);
        Piece src = Locate(from, count - done);
        Piece dst = Locate(to, src.length);
        const uint32_t n = dst.length;
        // The destination may end sooner, so the source is shortened to match before anything is
        // read.
        src.length = n;

        if (src.backing == Backing::Host && dst.backing == Backing::Host) {
            if (dst.writable) {
                // Ascending byte order: a destination that starts inside the
                // source repeats the bytes between the two starts.
                if (dst.host > src.host && dst.host < src.host + n) {
                    // Each chunk is no longer than the distance, so memcpy never overlaps. With a
                    // distance of 1 the first byte spreads over the whole destination; with 2 the
                    // first two bytes repeat.
                    const size_t step = size_t(dst.host - src.host);
                    for (size_t i = 0; i < n; i += step)
                        std::memcpy(dst.host + i, src.host + i, std::min<size_t>(step, n - i));
                } else {
                    std::memmove(dst.host, src.host, n);
                }
            }
        } else if (src.backing == Backing::Host) {
            WritePiece(dst, src.host);
        } else if (dst.backing == Backing::Host) {
            if (dst.writable) {
                // The device fills the RAM itself: no copy in between.
                ReadPiece(src, dst.host);
            } else {
                // The result is discarded, but the device is still read, so its side effects and
                // the trace entry happen.
                scratch_.resize(n);
                ReadPiece(src, scratch_.data());
            }
        } else {
            // Device to device: each byte read and written in turn, since a
            // write may change what the next read returns.
            for (uint32_t i = 0; i < n; ++i) Write8(to + i, Read8(from + i));
        }
        done += n;
    }
}

// Stops at the first piece that differs, so devices behind it are not read. A count of zero
// compares equal.
bool AddressSpace::Compare(uint32_t first, uint32_t second, uint32_t count) {
    uint64_t done = 0;
    while (done < count) {
        Piece a = Locate(uint32_t(first + done), count - done);
        Piece b = Locate(uint32_t(second + done), a.length);
        a.length = b.length;
        bool equal = true;
        if (a.backing == Backing::Host && b.backing == Backing::Host) {
            equal = std::memcmp(a.host, b.host, b.length) == 0;
        } else if (a.backing == Backing::Host || b.backing == Backing::Host) {
            // Hands over the side that is not host memory as the piece and the other as plain
            // bytes; both lengths were made equal above.
            equal = CompareWithHost(a.backing == Backing::Host ? b : a, a.backing == Backing::Host ? a.host : b.host);
        } else {
            scratch_.resize(a.length);
            ReadPiece(a, scratch_.data());
            // Needs a second buffer because both sides must be held at once.
            scratch2_.resize(b.length);
            ReadPiece(b, scratch2_.data());
            equal = std::memcmp(scratch_.data(), scratch2_.data(), b.length) == 0;
        }
        if (!equal) return false;
        done += b.length;
    }
    return true;
}

bool AddressSpace::CompareWithHost(const Piece& other, const uint8_t* host) {
    // The device compares its range as one block read; unmapped memory
    // reads FFh.
    const bool equal = other.backing == Backing::Device
                           ? other.device->CompareBlock(other.offset, {host, other.length})
                           : std::all_of(host, host + other.length, [](uint8_t b) { return b == 0xFF; });
    // Reported as a read of the whole piece, even when the bytes differ.
    if (Tracing()) trace_->Block(MemoryAccess::Read, other.physical, other.length);
    return equal;
}

}  // namespace romsmith::dos_runtime
