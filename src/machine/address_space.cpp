/*
 * Resolves 32-bit addresses to host memory, devices or nothing, and carries out reads, writes,
 * fills, copies and compares on them. Changes to mappings_ are followed by Rebuild, which flattens
 * the list into sorted segments_ that do not overlap. Accesses ask Locate for a piece, a run of
 * addresses with one backing, and the block operations loop over pieces until the count is done.
 * Unmapped space reads as FFh and ignores writes. The trace gets device and unmapped accesses, not
 * those to host memory.
 */
#include "machine/address_space.h"

#include <algorithm>
#include <cstring>

namespace romsmith::machine {

namespace {
constexpr uint64_t kSpaceEnd = uint64_t(1) << 32;
constexpr uint64_t kMegabyte = uint64_t(1) << 20;
}  // namespace

// The buffer is used in place, not copied, so it must hold the mapped bytes and outlive the
// mapping. A later mapping hides earlier ones where they overlap.
void AddressSpace::MapHost(uint32_t base, uint32_t size, uint8_t* data, HostAccess access) {
    if (size == 0) return;
    Mapping m;
    m.begin = base;
    // Added in 64 bits so that a range past the top is cut, not wrapped: base FFFF0000h with size
    // 20000h ends at 100000000h.
    m.end = std::min<uint64_t>(uint64_t(base) + size, kSpaceEnd);
    m.backing = Backing::Host;
    m.data = data;
    m.writable = access == HostAccess::ReadWrite;
    mappings_.push_back(m);
    Rebuild();
}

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

// Removes every range the device was mapped at, and whatever those ranges hid shows again. Rebuild
// must follow, because segments hold indexes into mappings_ that the erase shifts.
void AddressSpace::UnmapDevice(MemoryDevice& device) {
    std::erase_if(mappings_, [&](const Mapping& m) { return m.device == &device; });
    Rebuild();
}

// Cuts the space at each mapping's begin and end, so a mapping covers an interval wholly or not at
// all. Memory at 0-FFFFFh with a device mapped later at A0000h-AFFFFh gives three segments:
// memory, device, memory.
void AddressSpace::Rebuild() {
    std::vector<uint64_t> bounds;
    for (const Mapping& m : mappings_) {
        bounds.push_back(m.begin);
        bounds.push_back(m.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    segments_.clear();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const uint64_t begin = bounds[i], end = bounds[i + 1];
        // Searched from the newest mapping back, so the latest one wins. An interval that none
        // covers gets no segment and stays a gap.
        for (size_t k = mappings_.size(); k-- > 0;) {
            const Mapping& m = mappings_[k];
            if (m.begin <= begin && end <= m.end) {
                // Bounds of a hidden mapping can split the one on top of it; joining the parts
                // again keeps pieces as long as possible.
                if (!segments_.empty() && segments_.back().mapping == k &&
                    segments_.back().end == begin) {
                    segments_.back().end = end;
                } else {
                    segments_.push_back({begin, end, k});
                }
                break;
            }
        }
    }
    // Only a hint: Locate checks the segment's range before using it.
    last_segment_ = 0;
}

AddressSpace::Piece AddressSpace::Locate(uint32_t address, uint64_t wanted) {
    // A piece ends where the address space wraps, and with A20 off at each
    // megabyte, where the forced bit 20 changes the physical continuation.
    uint64_t limit = std::min(wanted, kSpaceEnd - address);
    // With A20 off, 20h bytes wanted at FFFF0h are limited to 100000h - FFFF0h = 10h, and the
    // caller locates the rest anew.
    if (!a20_) limit = std::min(limit, kMegabyte - (address & (kMegabyte - 1)));

    Piece piece;
    piece.physical = Physical(address);
    const uint64_t p = piece.physical;

    const Segment* found = nullptr;
    if (last_segment_ < segments_.size() && segments_[last_segment_].begin <= p &&
        p < segments_[last_segment_].end) {
        found = &segments_[last_segment_];
    } else {
        // Finds the first segment that begins after p; the one before it is the only one that can
        // contain p.
        auto it = std::upper_bound(segments_.begin(), segments_.end(), p,
                                   [](uint64_t v, const Segment& s) { return v < s.begin; });
        if (it != segments_.begin() && p < std::prev(it)->end) {
            found = &*std::prev(it);
            last_segment_ = size_t(found - segments_.data());
        } else {
            // In a gap the piece runs to the next segment or the end of the space, and keeps its
            // default backing, which callers treat as unmapped.
            const uint64_t next = it == segments_.end() ? kSpaceEnd : it->begin;
            piece.length = uint32_t(std::min(limit, next - p));
            return piece;
        }
    }
    const Mapping& m = mappings_[found->mapping];
    piece.length = uint32_t(std::min(limit, found->end - p));
    piece.backing = m.backing;
    switch (m.backing) {
        case Backing::Host:
            piece.host = m.data + (p - m.begin);
            piece.writable = m.writable;
            break;
        case Backing::Device:
            piece.device = m.device;
            piece.offset = uint32_t(p - m.begin);
            break;
        case Backing::None:
            break;
    }
    return piece;
}

uint8_t AddressSpace::Read8(uint32_t address) {
    const Piece piece = Locate(address, 1);
    uint8_t value = 0xFF;
    switch (piece.backing) {
        case Backing::Host:
            return *piece.host;
        case Backing::Device:
            value = piece.device->Read(piece.offset);
            break;
        case Backing::None:
            break;
    }
    if (trace_) trace_->Memory(MemoryAccess::Read, piece.physical, value);
    return value;
}

void AddressSpace::Write8(uint32_t address, uint8_t value) {
    const Piece piece = Locate(address, 1);
    switch (piece.backing) {
        case Backing::Host:
            // Writes to read-only host memory are dropped without a report or a trace entry.
            if (piece.writable) *piece.host = value;
            return;
        case Backing::Device:
            piece.device->Write(piece.offset, value);
            break;
        case Backing::None:
            break;
    }
    if (trace_) trace_->Memory(MemoryAccess::Write, piece.physical, value);
}

void AddressSpace::ReadPiece(const Piece& piece, uint8_t* into) {
    switch (piece.backing) {
        case Backing::Host:
            std::memcpy(into, piece.host, piece.length);
            return;
        case Backing::Device:
            piece.device->ReadBlock(piece.offset, {into, piece.length});
            break;
        case Backing::None:
            std::memset(into, 0xFF, piece.length);
            break;
    }
    if (trace_) trace_->Block(MemoryAccess::Read, piece.physical, piece.length);
}

void AddressSpace::WritePiece(const Piece& piece, const uint8_t* from) {
    switch (piece.backing) {
        case Backing::Host:
            // memmove lets the caller's data lie in the very memory being written. ReadPiece uses
            // memcpy, so its target must not overlap the source.
            if (piece.writable) std::memmove(piece.host, from, piece.length);
            return;
        case Backing::Device:
            piece.device->WriteBlock(piece.offset, {from, piece.length});
            break;
        case Backing::None:
            break;
    }
    if (trace_) trace_->Block(MemoryAccess::Write, piece.physical, piece.length);
}

void AddressSpace::ReadBlock(uint32_t address, std::span<uint8_t> into) {
    uint64_t done = 0;
    while (done < into.size()) {
        // The cast wraps the address at 4 GB: 20h bytes from FFFFFFF0h are read as 10h there and
        // 10h from address 0.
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

void AddressSpace::Fill(uint32_t destination, uint32_t count, uint8_t value) {
    uint64_t done = 0;
    while (done < count) {
        const Piece piece = Locate(uint32_t(destination + done), count - done);
        if (piece.backing == Backing::Host) {
            if (piece.writable) std::memset(piece.host, value, piece.length);
        } else {
            // Devices take a block from a buffer, so one filled with the value is built; host
            // memory is set directly.
            scratch_.assign(piece.length, value);
            WritePiece(piece, scratch_.data());
        }
        done += piece.length;
    }
}

void AddressSpace::Copy(uint32_t source, uint32_t destination, uint32_t count) {
    uint64_t done = 0;
    while (done < count) {
        const uint32_t from = uint32_t(source + done), to = uint32_t(destination + done);
        Piece src = Locate(from, count - done);
        // Asking for no more than the source piece makes dst.length the shorter of the two, a
        // length over which both sides keep one backing.
        Piece dst = Locate(to, src.length);
        const uint32_t n = dst.length;
        src.length = n;

        if (src.backing == Backing::Host && dst.backing == Backing::Host) {
            if (dst.writable) {
                // Ascending byte order: a destination that starts inside the
                // source repeats the bytes between the two starts.
                if (dst.host > src.host && dst.host < src.host + n) {
                    // Copying at most step bytes at a time keeps each memcpy free of overlap while
                    // later rounds read what earlier ones wrote. With the destination 2 bytes on
                    // and n = 5, source bytes A B give A B A B A.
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
            // The source is read even if the destination turns out to be read-only, so a device
            // still sees the read.
            scratch_.resize(n);
            ReadPiece(src, scratch_.data());
            WritePiece(dst, scratch_.data());
        } else {
            // Device to device: each byte read and written in turn, since a
            // write may change what the next read returns.
            for (uint32_t i = 0; i < n; ++i) Write8(to + i, Read8(from + i));
        }
        done += n;
    }
}

// Stops at the first piece that differs, leaving later device pieces unread; within a piece,
// devices are read in full before comparing. A count of 0 compares equal.
bool AddressSpace::Compare(uint32_t first, uint32_t second, uint32_t count) {
    uint64_t done = 0;
    while (done < count) {
        Piece a = Locate(uint32_t(first + done), count - done);
        Piece b = Locate(uint32_t(second + done), a.length);
        a.length = b.length;
        const uint8_t* pa = a.host;
        const uint8_t* pb = b.host;
        if (a.backing != Backing::Host) {
            scratch_.resize(a.length);
            ReadPiece(a, scratch_.data());
            pa = scratch_.data();
        }
        if (b.backing != Backing::Host) {
            // A second buffer, since both sides may need one at once and pa may already point into
            // scratch_.
            scratch2_.resize(b.length);
            ReadPiece(b, scratch2_.data());
            pb = scratch2_.data();
        }
        if (std::memcmp(pa, pb, b.length) != 0) return false;
        done += b.length;
    }
    return true;
}

}  // namespace romsmith::machine
