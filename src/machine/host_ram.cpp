/*
 * Reserves zero-filled memory with an anonymous mmap and frees it on destruction or before the
 * next Reserve. When large pages are wanted, it maps too much, picks an aligned start inside and
 * unmaps both ends.
 */
#include "machine/host_ram.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace romsmith::machine {

namespace {

constexpr uintptr_t kLargePage = 2 * 1024 * 1024;

}  // namespace

HostRam::~HostRam() {
    if (bytes_) ::munmap(bytes_, size_);
}

Result<void> HostRam::Reserve(const std::string& what, size_t size, const size_t* large_pages_from) {
    // Pointers from an earlier data() end here, even if the new reservation fails.
    if (bytes_) ::munmap(bytes_, size_);
    bytes_ = nullptr;
    size_ = 0;
    if (size == 0) return {};
    // 2 MB more are reserved so that the part kept can start where the
    // offset lands on a 2 MB boundary; the rest is given back at once.
    const size_t reserved = large_pages_from ? size + kLargePage : size;
    // A sum that wrapped around comes out smaller than size.
    if (reserved < size) {
        return Error("cannot reserve " + std::to_string(size / 1024) + " KB of " + what +
                     ": more than the address space");
    }
    void* p = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        return Error("cannot reserve " + std::to_string(size / 1024) + " KB of " + what + ": " + std::strerror(errno));
    }
    auto* const first = static_cast<uint8_t*>(p);
    uint8_t* kept = first;
    if (large_pages_from) {
        // With p = 10010000h and an offset of 100000h, the boundary is 10200000h and kept
        // 10100000h. The shift stays below 2 MB, so size bytes still fit.
        const uintptr_t boundary = (uintptr_t(p) + *large_pages_from + kLargePage - 1) & ~(kLargePage - 1);
        kept = reinterpret_cast<uint8_t*>(boundary - *large_pages_from);
        const auto page = size_t(::sysconf(_SC_PAGESIZE));
        uint8_t* const end = kept + (size + page - 1) / page * page;
        if (kept > first) ::munmap(first, size_t(kept - first));
        if (end < first + reserved) ::munmap(end, size_t(first + reserved - end));
        (void)::madvise(kept, size, MADV_HUGEPAGE);
    }
    bytes_ = kept;
    size_ = size;
    return {};
}

}  // namespace romsmith::machine
