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
        std::string pattern =
            (std::filesystem::temp_directory_path() / "romsmith-flash-XXXXXX").string();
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
        machine::CreateResult created = machine::EmulatedPc::Create(profile);
        EXPECT_TRUE(created.ok()) << created.error;
        pc = std::move(created.machine);
        if (options.map_chip) model = machine::MapFlashChip(*pc);
        if (options.trace) pc->SetTrace(&trace);
        pc->LoadFlatDataSegment(true);
        hardware.emplace(*pc);
        hardware->CalibrateDelay();
        RegisterAllMakers(registry);
        engine.emplace(*hardware, registry, [this](std::string_view text) {
            log.emplace_back(text);
        });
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

    void Put(PhysAddr at, const std::vector<uint8_t>& bytes) {
        pc->WriteBlock(at, bytes);
    }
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

// Writes the whole chip from image as the shell's write loop does: block by
// block by the layout (erase, then its chunks), page by page or sector by
// sector, or blanked to 00h, erased and programmed as one. Returns every call
// that reported a failure.
inline std::vector<CallStatus> WriteWholeChip(FlashEngine& engine, PhysAddr image,
                                              PhysAddr zero_chunk) {
    const FlashChip& chip = engine.Chip;
    const uint32_t size = chip.SizeBytes();
    const uint32_t chunk = chip.ChunkSize;
    std::vector<CallStatus> failures;
    const auto erase = [&](uint32_t offset) {
        RunEraseBlock(engine, ChipOffset(offset));
        if (engine.Status != WriteStatus::NoFailure) failures.push_back({offset, true, engine.Status});
    };
    const auto program = [&](uint32_t offset, PhysAddr source) {
        RunProgramChunk(engine, ChipOffset(offset), source);
        if (engine.Status != WriteStatus::NoFailure) failures.push_back({offset, false, engine.Status});
    };
    const auto program_range = [&](uint32_t start, uint32_t length) {
        for (uint32_t p = 0; p < length; p += chunk) program(start + p, image + (start + p));
    };
    switch (chip.Organisation()) {
        case ChipOrganisation::Sectored: {
            uint32_t start = 0;
            for (const LayoutEntry& group : chip.Layout) {
                if (group.BlockCount == 0) break;
                const uint32_t block = uint32_t(group.BlockUnits) * kLayoutUnitBytes;
                for (uint32_t b = 0; b < group.BlockCount; ++b, start += block) {
                    erase(start);
                    program_range(start, block);
                }
            }
            break;
        }
        case ChipOrganisation::WholeChip:
            if (chip.ZeroBeforeErase()) {
                for (uint32_t p = 0; p < size; p += chunk) program(p, zero_chunk);
            }
            erase(0);
            program_range(0, size);
            break;
        case ChipOrganisation::PageWrite:
        case ChipOrganisation::SectorWrite:
            program_range(0, size);
            break;
    }
    return failures;
}

inline std::ostream& operator<<(std::ostream& out, const CallStatus& call) {
    return out << (call.erase ? "erase " : "program ") << std::hex << call.offset << ": "
               << call.status;
}

// The first offset where two images differ, or none.
inline std::optional<uint32_t> FirstDifference(const std::vector<uint8_t>& a,
                                               const std::vector<uint8_t>& b) {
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
