#pragma once
// Another board's BIOS for the default machine (the ABIT BH6, Award BIOS ID
// 2A69KG0J): the same chipset and chip on an ASUS P2B, whose BIOS carries
// 2A69KA1B in its ID bytes and ID text and its own DMI board, read from that
// board's chip as its owner would save it.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace romsmith::e2e {

inline constexpr const char* kThisBoardId = "2A69KG0J";
inline constexpr const char* kOtherBoardId = "2A69KA1B";

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Writes the P2B's BIOS to box.Work() / name. The default machine is made
// on the way if it was not there.
inline void WriteOtherBoardImage(const Sandbox& box, const std::string& name) {
    if (!fs::exists(box.DefaultMachine() / "profile.toml")) {
        ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    }
    std::string profile = ReadFile(box.DefaultMachine() / "profile.toml");
    ReplaceOnce(profile, "award_id = \"\"", "award_id = \"2A69KA1B\"");
    ReplaceOnce(profile, "-2A69KG0JC-00", "-2A69KA1BC-00");
    ReplaceOnce(profile, "board_maker = \"ABIT\"", "board_maker = \"ASUSTeK Computer INC.\"");
    ReplaceOnce(profile, "board_product = \"BH6\"", "board_product = \"P2B\"");
    const fs::path other = box.Root() / "p2b" / "profile.toml";
    fs::create_directories(other.parent_path());
    WriteFile(other, profile);
    const Result saved = box.Run(On(other, {"--read=" + name}));
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
}

}  // namespace romsmith::e2e
