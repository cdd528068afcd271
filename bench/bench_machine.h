#pragma once
// An emulated PC put together as the program's host does it (the chip model
// of the profile in its socket, behind the board's bridges), with the flash
// engine on top: the benchmarks measure the paths a real run takes, the
// chipset decode and write gates included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flash/detection.h"
#include "flash/flash_engine.h"
#include "flash/makers/makers.h"
#include "flash/write_range.h"
#include "machine/default_machine.h"
#include "machine/emulated_board.h"
#include "machine/emulated_pc.h"
#include "machine/flash_mapping.h"
#include "machine/profile_loader.h"
#include "platform/hardware_access.h"

namespace romsmith::bench {

// Extended memory where the benchmarks keep images: room for two 16 MB
// images above the XMS pool's start.
inline constexpr PhysAddr kFirstImage{0x01000000};
inline constexpr PhysAddr kSecondImage{0x02000000};
inline constexpr PhysAddr kZeroChunk{0x00010000};

// A machine that cannot be set up leaves nothing to measure.
[[noreturn]] inline void SetUpFailed(const std::string& what) {
    std::fprintf(stderr, "romsmith_bench: %s\n", what.c_str());
    std::abort();
}

// A folder that lives as long as the benchmark that made it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "romsmith-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) SetUpFailed("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Bytes without FFh, so that every byte of a chip has to be programmed
// (xorshift32, as reproducible as it is cheap).
inline std::vector<uint8_t> ImageWithoutErasedBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> image(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x % 255);
    }
    return image;
}

// An image the program takes as a system BIOS: ImageWithoutErasedBytes with
// the far jump to F000:E05B where the processor starts, 16 bytes below the
// top (no byte of it is FFh either).
inline std::vector<uint8_t> BiosImageWithoutErasedBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> image = ImageWithoutErasedBytes(size, seed);
    constexpr uint8_t kResetJump[] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
    if (size >= 16) std::copy(std::begin(kResetJump), std::end(kResetJump), image.end() - 16);
    return image;
}

enum class Board {
    // The default machine's 440BX + PIIX4E, which decodes at most the top
    // 1 MB below 4 GB.
    DefaultMachine,
    // A board without PCI, for chips larger than the 440BX decodes.
    WithoutPci,
};

class BenchMachine {
public:
    // The default machine comes from its own profile text, with the given
    // chip in place of its SST 39SF020A. The chip holds contents (empty: its
    // erased state, or the default machine's generated BIOS); the state is
    // never saved.
    BenchMachine(Board board, uint16_t chip_id, const std::vector<uint8_t>& contents = {}) {
        machine::Profile profile;
        if (board == Board::DefaultMachine) {
            auto made = machine::EnsureDefaultMachineIn(folder_.path());
            if (!made.ok()) SetUpFailed(made.message());
            auto loaded = machine::LoadProfile(*made);
            if (!loaded.ok()) SetUpFailed(loaded.message());
            profile = std::move(loaded).value();
            if (chip_id != machine::kDefaultFlashId) profile.flash.contents.clear();
        }
        profile.flash.id = chip_id;
        profile.cmos.contents.clear();
        if (!contents.empty()) {
            profile.flash.contents = folder_.path() / "chip.bin";
            std::ofstream(profile.flash.contents, std::ios::binary)
                .write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
        }
        auto created = machine::EmulatedPc::Create(profile);
        if (!created.ok()) SetUpFailed(created.message());
        pc = std::move(created).value();
        model = machine::MapFlashChip(*pc);
        if (model == nullptr) SetUpFailed("no chip model for the profile's chip");
        board_ = std::make_unique<machine::EmulatedBoard>(*pc, *model, model->DecodeSpan());

        // What the program's start-up and write-enable method leave behind:
        // A20 on, the flat data segment loaded, the BIOS decode widened to
        // the top 1 MB and every write gate open.
        pc->Out8(Port(0x92), 0x02);
        pc->LoadFlatDataSegment(true);
        if (board == Board::DefaultMachine) {
            constexpr uint32_t kPiix4XbcsAddress = 0x80000000u | (0x07u << 11) | 0x4C;
            pc->Out32(Port(0xCF8), kPiix4XbcsAddress);
            const uint32_t xbcs = pc->In32(Port(0xCFC));
            pc->Out32(Port(0xCF8), kPiix4XbcsAddress);
            pc->Out32(Port(0xCFC), xbcs | 0x00C00000u);
        }
        board_->Chipset().FirmwareOpenGates();

        hardware.emplace(*pc);
        hardware->CalibrateDelay();
        RegisterAllMakers(registry);
        engine.emplace(*hardware, registry);
    }
    BenchMachine(const BenchMachine&) = delete;
    BenchMachine& operator=(const BenchMachine&) = delete;

    // Placed at the top of 4 GB and identified from the table, as -BASE
    // and detection leave it.
    bool Place() {
        const uint32_t size = model->Size();
        engine->Bus.SetChipBase(PhysAddr(uint32_t(0x100000000ull - size)));
        return DetectChip(*engine) != nullptr && engine->Chip.SizeBytes() == size;
    }

    void Put(PhysAddr at, const std::vector<uint8_t>& bytes) { pc->WriteBlock(at, bytes); }

    FlashEngine& Engine() { return *engine; }
    FlashBus& Bus() { return engine->Bus; }

    std::unique_ptr<machine::EmulatedPc> pc;
    machine::FlashModel* model = nullptr;
    std::optional<HardwareAccess> hardware;
    MakerRegistry registry;
    std::optional<FlashEngine> engine;

private:
    TempFolder folder_;
    std::unique_ptr<machine::EmulatedBoard> board_;
};

// Counts the calls of a write that reported a failure.
class FailedCalls final : public WriteObserver {
public:
    void PhaseStarted(WritePhase, uint32_t) override {}
    void Erased(ChipOffset, WriteStatus status) override { Count(status); }
    void Programmed(ChipOffset, WriteStatus status) override { Count(status); }
    void PartVerified(PartCheck) override {}
    void Skipped(ChipOffset, uint32_t) override {}
    uint32_t count = 0;

private:
    void Count(WriteStatus status) { count += status != WriteStatus::NoFailure ? 1 : 0; }
};

// The whole chip written from image through the program's write, blanked
// from zero_chunk where the chip needs it. False when a call reported a
// failure.
inline bool WriteWholeChip(FlashEngine& engine, PhysAddr image, PhysAddr zero_chunk) {
    const uint32_t size = engine.Chip.SizeBytes();
    FailedCalls failed;
    WriteRange(engine, PlanWrite(engine.Chip, size, 0, size), image, {zero_chunk, zero_chunk}, failed);
    return failed.count == 0;
}

}  // namespace romsmith::bench

namespace romsmith::bench {

// Chips of one command family at each size the scaling table shows.
struct SizedChip {
    uint32_t size_kb;
    uint16_t id;
};

// Intel status-register parts: Catalyst's boot-block chips, the 28F004/008
// boot-block parts, the 28F016 FlashFile and the StrataFlash J parts.
inline constexpr SizedChip kIntelFamily[] = {
    {128, 0x3194},  {256, 0x317C},  {512, 0x8978},  {1024, 0x8998},
    {2048, 0x89A0}, {4096, 0x8914}, {8192, 0x8915}, {16384, 0x8918},
};
// JEDEC sector-erase parts: EON EN29F512 and AMD's 29F/29LV line.
inline constexpr SizedChip kJedecFamily[] = {
    {64, 0x1C21},   {128, 0x0120},  {256, 0x0134},  {512, 0x0123},
    {1024, 0x0137}, {2048, 0x01AD}, {4096, 0x0141}, {8192, 0x0193},
};
// JEDEC page-write parts: SST 29x512, 28EE010, 29EE020, Winbond W29C040.
inline constexpr SizedChip kPageWriteFamily[] = {
    {64, 0xBF3D},
    {128, 0xBF01},
    {256, 0xBF10},
    {512, 0xDA46},
};

// The chip of that size in the family, or 0.
template <size_t N>
constexpr uint16_t ChipOfSize(const SizedChip (&family)[N], int64_t size_kb) {
    for (const SizedChip& c : family)
        if (c.size_kb == size_kb) return c.id;
    return 0;
}

template <size_t N>
void SizesOf(benchmark::internal::Benchmark* b, const SizedChip (&family)[N]) {
    for (const SizedChip& c : family) b->Arg(c.size_kb);
}

// Beside the median, the least of the repetitions: the work of a run is
// fixed, so the fastest run is the one least disturbed by whatever else the
// machine does, and the scaling table compares sizes by it.
inline void WithLeastOfRepetitions(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace romsmith::bench
