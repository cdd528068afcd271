#pragma once
// A partition of a chip into consecutive units (erase blocks, lock units),
// from offset 0 upwards, built from groups of count x size.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace romsmith::machine {

struct BlockGroup {
    uint32_t count = 0;
    uint32_t size = 0;
};

struct Unit {
    uint32_t start = 0;
    uint32_t size = 0;
    uint32_t End() const { return start + size; }
};

class UnitMap {
public:
    UnitMap() = default;
    explicit UnitMap(std::span<const BlockGroup> groups) {
        uint32_t at = 0;
        for (const BlockGroup& g : groups) {
            for (uint32_t i = 0; i < g.count; ++i) {
                starts_.push_back(at);
                at += g.size;
            }
        }
        end_ = at;
    }
    static UnitMap Uniform(uint32_t total, uint32_t unit) {
        const BlockGroup g{(total + unit - 1) / unit, unit};
        UnitMap map(std::span<const BlockGroup>(&g, 1));
        map.end_ = total;
        return map;
    }

    size_t Count() const { return starts_.size(); }
    uint32_t End() const { return end_; }
    Unit At(size_t i) const {
        const uint32_t end = i + 1 < starts_.size() ? starts_[i + 1] : end_;
        return Unit{starts_[i], end - starts_[i]};
    }
    // Index of the unit holding offset; offsets past the end map to the last.
    size_t IndexOf(uint32_t offset) const {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
        return it == starts_.begin() ? 0 : size_t(it - starts_.begin()) - 1;
    }
    Unit Containing(uint32_t offset) const { return At(IndexOf(offset)); }
    // Index of the unit that starts exactly at offset, or Count() when none does.
    size_t IndexStartingAt(uint32_t offset) const {
        auto it = std::lower_bound(starts_.begin(), starts_.end(), offset);
        return it != starts_.end() && *it == offset ? size_t(it - starts_.begin()) : Count();
    }

private:
    std::vector<uint32_t> starts_;
    uint32_t end_ = 0;
};

}  // namespace romsmith::machine
