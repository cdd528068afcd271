#pragma once
// The page latch of a page-programming chip: the bytes loaded for one page
// and when the last of them arrived. Fixed storage, so loading costs no
// allocation.
#include <array>
#include <bitset>
#include <cstdint>

#include "dos_runtime/virtual_clock.h"

namespace romsmith::machine {

class PageBuffer {
public:
    static constexpr uint32_t kMaxPage = 256;

    explicit PageBuffer(uint32_t page_size) : page_size_(page_size) {}

    uint32_t PageSize() const { return page_size_; }
    bool Empty() const { return count_ == 0; }
    uint32_t PageStart() const { return page_start_; }
    uint8_t LastByte() const { return last_; }
    dos_runtime::VirtualClock::Picoseconds LastLoad() const { return last_load_; }
    bool Loaded(uint32_t i) const { return loaded_[i]; }
    uint8_t Byte(uint32_t i) const { return bytes_[i]; }
    uint32_t Count() const { return count_; }

    void Clear() {
        loaded_.reset();
        count_ = 0;
    }
    // Latches a byte; the first one fixes the page. False for a byte of another page.
    bool Load(uint32_t offset, uint8_t value, dos_runtime::VirtualClock::Picoseconds now) {
        const uint32_t start = offset / page_size_ * page_size_;
        if (count_ == 0) {
            page_start_ = start;
        } else if (start != page_start_) {
            return false;
        }
        const uint32_t i = offset - start;
        if (!loaded_[i]) ++count_;
        loaded_[i] = true;
        bytes_[i] = value;
        last_ = value;
        last_load_ = now;
        return true;
    }

private:
    uint32_t page_size_;
    uint32_t page_start_ = 0;
    uint32_t count_ = 0;
    uint8_t last_ = 0xFF;
    dos_runtime::VirtualClock::Picoseconds last_load_ = 0;
    std::bitset<kMaxPage> loaded_;
    std::array<uint8_t, kMaxPage> bytes_{};
};

}  // namespace romsmith::machine
