#pragma once
// The emulated PC's RAM, taken from the kernel page by page as it is first
// touched: it reads as zeros until written, and what the program never
// uses costs no memory. (A std::vector clears all of it on creation, and
// so holds every page of 640 KB of conventional memory from the start.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace romsmith::machine {

class HostRam {
public:
    HostRam() = default;
    HostRam(const HostRam&) = delete;
    HostRam& operator=(const HostRam&) = delete;
    ~HostRam();

    // Reserves size bytes; on failure the error names what was asked for.
    // With large_pages_from, the bytes from that offset on start on a 2 MB
    // boundary and may come in large pages, a few faults per 16 MB instead
    // of thousands (only a hint: without them the memory works the same).
    Result<void> Reserve(const std::string& what, size_t size, const size_t* large_pages_from = nullptr);

    uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t offset) { return bytes_[offset]; }

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace romsmith::machine
