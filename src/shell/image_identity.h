#pragma once
// Which board a system BIOS image is for, as far as its uncompressed parts
// tell, and the comparison of an image with the board it is about to be
// written on. Flashing another board's BIOS is the commonest way to leave a
// board that no longer starts: an image whose identity differs from the
// board's is refused before anything is written.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chipset/board_identity.h"
#include "chipset/dmi.h"

namespace romsmith::shell {

// What identifies one BIOS image. An empty field: the image does not hold it
// readably (compressed, erased, or not that maker's format).
struct BiosIdentity {
    // The Award BIOS ID: the 8 bytes 18h below the image's end (FFFFFFE8h
    // when it fills the top of the address space), trailing 00h left out.
    std::string award_id;
    // The ID part of the BIOS ID text ("01/01/2001-i440BX-W977EF-2A69KG0JC-00"
    // gives 2A69KG0J), the 80 bytes at F000:EC71 of the image's top 64 KB.
    std::string id_text_id;
    // The DMI base board's maker and product, when the image's top 64 KB
    // holds a DMI entry point whose table lies in segment F000h.
    std::string dmi_board;
    // The BIOS maker whose signature the image carries: "Award", "AMI", ...
    std::string maker;

    // The ID the board's BIOS shows: the 8 bytes, else the one of the text.
    const std::string& BiosId() const { return award_id.empty() ? id_text_id : award_id; }
    bool Empty() const { return BiosId().empty() && dmi_board.empty() && maker.empty(); }
};

[[nodiscard]] BiosIdentity ReadBiosIdentity(std::span<const uint8_t> image);

// The maker whose signature (a copyright or product text) the bytes hold,
// the makers looked for in a fixed order; empty when none.
[[nodiscard]] std::string BiosMakerOf(std::span<const uint8_t> bytes);

// The 8 ID bytes as an ID: printable text of at least 4 characters padded
// with 00h; empty for anything else (erased, zeroed, code bytes).
[[nodiscard]] std::string AwardIdOf(std::span<const uint8_t> bytes);

// What the running board says of itself beside its chip's contents.
struct RunningBoard {
    BiosIdBytes bios_id{};  // as the program read it; all 00h: not read
    DmiInfo dmi;            // the DMI of segment F000h; empty strings: none
};

// One item both sides hold and that differs.
struct IdentityMismatch {
    std::string image_value;  // "2A69KA1B"
    std::string board_value;  // "2A69KG0J"
    std::string sentence;     // "the image is for 2A69KA1B, this board runs 2A69KG0J"
};

struct IdentityVerdict {
    enum class Kind { Matches, Differs, ImageHasNone, BoardHasNone, NothingShared };
    Kind kind = Kind::NothingShared;
    std::vector<IdentityMismatch> mismatches;  // Differs: the first names the BIOS IDs where both have one
    std::string compared;                      // Matches: what agreed, "Award BIOS ID 2A69KG0J, ..."
    // The line for the log and the transcript.
    std::string Line() const;
    // Every mismatch's sentence, joined by "; ".
    std::string Mismatches() const;
};

// The image against the chip's present contents and the running board: each
// item (BIOS ID, DMI board, maker) is compared where the image and a board
// source both hold it, case and outer blanks aside.
[[nodiscard]] IdentityVerdict CompareIdentity(const BiosIdentity& image, const BiosIdentity& chip,
                                              const RunningBoard& board);

}  // namespace romsmith::shell
