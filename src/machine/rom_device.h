#pragma once
// A plain read-only memory: reads return its contents, writes are ignored.
// Stands at the top of 4 GB for the flash chip until a chip model with
// command cycles takes its place, and serves as a simple expansion ROM.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "dos_runtime/whole_file.h"
#include "machine/persistent_device.h"

namespace romsmith::machine {

class RomDevice final : public dos_runtime::MemoryDevice {
public:
    explicit RomDevice(std::vector<uint8_t> contents) : contents_(std::move(contents)) {}

    uint8_t Read(uint32_t offset) override { return offset < contents_.size() ? contents_[offset] : 0xFF; }
    void Write(uint32_t, uint8_t) override {}
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) override {
        for (size_t i = 0; i < into.size();) {
            const size_t at = size_t(offset) + i;
            if (at >= contents_.size()) {
                std::memset(into.data() + i, 0xFF, into.size() - i);
                return;
            }
            const size_t n = std::min(into.size() - i, contents_.size() - at);
            std::memcpy(into.data() + i, contents_.data() + at, n);
            i += n;
        }
    }
    void WriteBlock(uint32_t, std::span<const uint8_t>) override {}
    bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) override {
        const size_t held = offset < contents_.size() ? std::min(with.size(), contents_.size() - offset) : 0;
        return (held == 0 || std::memcmp(contents_.data() + offset, with.data(), held) == 0) &&
               std::all_of(with.begin() + std::ptrdiff_t(held), with.end(), [](uint8_t b) { return b == 0xFF; });
    }

    const std::vector<uint8_t>& Contents() const { return contents_; }
    // Hands the contents over (to the chip model that takes the ROM's
    // place, so a large chip is not held twice); the ROM is left empty.
    std::vector<uint8_t> TakeContents() { return std::move(contents_); }

private:
    std::vector<uint8_t> contents_;
};

// The state file of a plain ROM, which never changes: a missing one is made
// with the ROM's bytes by the machine's first save, as a chip model's file
// is, and an existing one is left alone.
class RomFile final : public PersistentDevice {
public:
    RomFile(std::filesystem::path path, const RomDevice& rom) : path_(std::move(path)), rom_(rom) {}

    void AddChanges(StateChanges& changes) override {
        if (made_ || dos_runtime::StampOf(path_)) return;
        changes.writes.push_back({{path_, rom_.Contents()}, [this] { made_ = true; }});
    }

private:
    std::filesystem::path path_;
    const RomDevice& rom_;
    bool made_ = false;
};

}  // namespace romsmith::machine
