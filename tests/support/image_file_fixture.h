#pragma once
// The test board with an SST 39SF020 that holds an old BIOS, and a new image
// for it in the working folder: the start of the tests of the files the
// program reads, writes and logs to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace romsmith::e2e {

class ImageFileFixture : public ::testing::Test {
protected:
    struct Options {
        unsigned seed;          // the old BIOS from it, the new image from the next
        int time_limit_ms = 0;  // a run still going after it is killed; 0: no limit
    };
    explicit ImageFileFixture(Options options)
        : options_(options),
          old_(RandomImage(kChipSize, options.seed)),
          image_(RandomImage(kChipSize, options.seed + 1)) {}

    void SetUp() override {
        profile_ = MachineWithChip(box_, kChipId);
        WriteFile(FlashFileOf(profile_, kChipId), old_);
        WriteFile(box_.Work() / "new.bin", image_);
    }
    std::string Chip() const { return ReadFile(FlashFileOf(profile_, kChipId)); }
    // A run on the board, its screen dumped to Dump().
    Result Run(std::vector<std::string> words) {
        words.push_back("--screen-dump=" + Dump().string());
        if (options_.time_limit_ms > 0) return box_.RunWithin(On(profile_, words), options_.time_limit_ms);
        return box_.Run(On(profile_, words));
    }
    fs::path Dump() const { return box_.Root() / "dump.txt"; }

    static constexpr const char* kChipId = "BFB6";
    static constexpr size_t kChipSize = 256 * 1024;

    const Options options_;
    Sandbox box_;
    fs::path profile_;
    const std::string old_;
    const std::string image_;
};

}  // namespace romsmith::e2e
