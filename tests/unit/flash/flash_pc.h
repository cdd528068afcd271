#pragma once
// An emulated PC carrying one flash chip model from the machine's
// catalogue, with the flash engine on top of it: the program's routines
// work the chip only through the bus, and the model judges them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flash/chip_routines.h"
#include "flash/detection.h"
#include "flash/flash_engine.h"
#include "flash/makers/makers.h"
#include "flash/write_range.h"
#include "machine/emulated_pc.h"
#include "machine/flash_mapping.h"
#include "machine/profile.h"
#include "platform/hardware_access.h"

namespace romsmith::testing_support {

// Conventional and extended memory the tests use for images.
inline constexpr PhysAddr kImage{0x00400000};
inline constexpr PhysAddr kScratch{0x00010000};

// Reproducible bytes from a seed (splitmix64, eight bytes a step).
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint64_t state = seed;
    for (size_t i = 0; i < size; i += 8) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (size_t j = 0; j < 8 && i + j < size; ++j) bytes[i + j] = uint8_t(z >> (8 * j));
    }
    return bytes;
}

// A temporary folder for the flash file a profile names.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "romsmith-flash-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct FlashPcOptions {
    uint16_t id = 0xBFB6;
    machine::FlashFaults faults;
    std::vector<uint8_t> contents;  // empty: erased
    bool map_chip = true;           // false: the plain ROM stays (no chip answers)
    bool trace = false;
};

class FlashPc {
public:
    explicit FlashPc(const FlashPcOptions& options) {
        machine::Profile profile;
        profile.name = "flash test";
        profile.dos.a20 = dos_runtime::A20State::On;
        profile.flash.id = options.id;
        profile.flash.faults = options.faults;
        if (!options.contents.empty()) {
            folder_.emplace();
            profile.flash.contents = folder_->path() / "flash.bin";
            std::ofstream(profile.flash.contents, std::ios::binary)
                .write(reinterpret_cast<const char*>(options.contents.data()),
                       std::streamsize(options.contents.size()));
        }
        auto created = machine::EmulatedPc::Create(profile);
        EXPECT_TRUE(created.ok()) << created.message();
        pc = std::move(created).value();
        if (options.map_chip) model = machine::MapFlashChip(*pc);
        if (options.trace) pc->SetTrace(&trace);
        pc->LoadFlatDataSegment(true);
        hardware.emplace(*pc);
        hardware->CalibrateDelay();
        RegisterAllMakers(registry);
        engine.emplace(*hardware, registry, [this](std::string_view text) { log.emplace_back(text); });
    }

    FlashEngine& Engine() { return *engine; }
    FlashBus& Bus() { return engine->Bus; }
    std::vector<std::string> TraceLines() {
        std::vector<std::string> lines;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Drops what the trace holds so far (its buffer included) and goes on.
    void ClearTrace() {
        pc->SetTrace(nullptr);
        trace.str("");
        trace.clear();
        pc->SetTrace(&trace);
    }

    void Put(PhysAddr at, const std::vector<uint8_t>& bytes) { pc->WriteBlock(at, bytes); }
    std::vector<uint8_t> ChipContents() const {
        auto cells = model->Contents();
        return {cells.begin(), cells.end()};
    }

    // Places the chip as detection leaves it, for tests that start at a
    // known chip: the registry's record of the model's id, at the top of 4 GB.
    const FlashChip& Force() {
        const uint16_t id = model->JedecId();
        const FlashChip* chip = ForceChip(*engine, uint8_t(id >> 8), uint8_t(id));
        EXPECT_NE(chip, nullptr);
        return engine->Chip;
    }

    std::unique_ptr<machine::EmulatedPc> pc;
    machine::FlashModel* model = nullptr;
    std::optional<HardwareAccess> hardware;
    MakerRegistry registry;
    std::optional<FlashEngine> engine;
    std::vector<std::string> log;
    std::ostringstream trace;

private:
    std::optional<TempFolder> folder_;
};

// What one erase or program call reported.
struct CallStatus {
    uint32_t offset;
    bool erase;
    WriteStatus status;
};

// Keeps every erase or program call that reported a failure, and the order
// of the phases and calls for tests of the write's steps.
class WriteRecord final : public WriteObserver {
public:
    void PhaseStarted(WritePhase phase, uint32_t steps) override { phases.push_back({phase, steps}); }
    void Erased(ChipOffset unit_start, WriteStatus status) override { Call(unit_start, true, status); }
    void Programmed(ChipOffset chunk_start, WriteStatus status) override { Call(chunk_start, false, status); }
    void PartVerified(PartCheck check) override { parts.push_back(check); }
    void Skipped(ChipOffset unit_start, uint32_t program_calls) override {
        skipped.push_back(unit_start.value);
        skipped_calls += program_calls;
    }

    struct Phase {
        WritePhase phase;
        uint32_t steps;
        bool operator==(const Phase&) const = default;
    };
    std::vector<Phase> phases;
    std::vector<CallStatus> calls;
    std::vector<CallStatus> failures;
    std::vector<PartCheck> parts;
    std::vector<uint32_t> skipped;  // the unchanged units' offsets
    uint32_t skipped_calls = 0;

private:
    void Call(ChipOffset at, bool erase, WriteStatus status) {
        calls.push_back({at.value, erase, status});
        if (status != WriteStatus::NoFailure) failures.push_back(calls.back());
    }
};

// Writes the whole chip from image through the program's write, blanking
// from scratch where the chip needs it (a whole-chip range merges nothing).
// Returns every call that reported a failure.
inline std::vector<CallStatus> WriteWholeChip(FlashEngine& engine, PhysAddr image, PhysAddr scratch) {
    const uint32_t size = engine.Chip.SizeBytes();
    WriteRecord record;
    WriteRange(engine, PlanWrite(engine.Chip, size, 0, size), image, {scratch, scratch}, record);
    return record.failures;
}

inline std::ostream& operator<<(std::ostream& out, const CallStatus& call) {
    return out << (call.erase ? "erase " : "program ") << std::hex << call.offset << ": " << call.status;
}

// The first offset where two images differ, or none.
inline std::optional<uint32_t> FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) return uint32_t(i);
    }
    if (a.size() != b.size()) return uint32_t(std::min(a.size(), b.size()));
    return std::nullopt;
}

}  // namespace romsmith::testing_support

namespace romsmith::testing_support {

// How many trace lines are exactly this line ("MW8 FFFC5555 AA").
inline size_t CountLines(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

inline std::string TraceLine(const char* kind, uint32_t address, uint8_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %08X %02X", kind, address, unsigned(value));
    return text;
}

}  // namespace romsmith::testing_support
