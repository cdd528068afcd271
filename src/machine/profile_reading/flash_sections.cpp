/*
 * Reads the two tables that describe flash chips, one for the main chip with its faults and one
 * for a card's chip, into their profile structs. Both readers refuse unknown keys first, then read
 * one value after another in a chain that stops at the first failure, and lastly make the checks
 * that need values already read. The reason for a refusal is held by the shared TomlReader; the
 * functions here return only true or false. ChipId also serves the expansion ROM chip of a PCI
 * function.
 */
#include "machine/flash/chip_catalogue.h"
#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

// A key must stand here as well as in the reader's chain, because KnownKeys refuses the table
// before the values are read.
constexpr std::array<std::string_view, 11> kFlashKeys = {
    "id", "contents", "initial", "program_fails_at", "erase_fails_at", "stuck_zero_bits",
    "write_protect", "id_erased", "boot_block_locked", "lock_down", "power_fail_after_writes"};
constexpr std::array<std::string_view, 4> kCtFlashKeys = {"port", "window", "id", "contents"};

constexpr std::array<Choice<FlashStart>, 2> kFlashStarts = {
    {{"erased", FlashStart::Erased}, {"bios", FlashStart::BiosImage}}};

// Cells whose bits read 0 whatever is written, as [offset, mask] pairs.
bool StuckBitsList(TomlReader& r, const Scope& s, std::string_view key, std::vector<StuckBits>& out) {
    std::vector<std::pair<int64_t, int64_t>> pairs;
    // The mask starts at 0x01 because a mask of 0 would hold no bit at 0. Both ranges also make
    // the narrowing casts below lossless.
    if (!r.IntegerPairs(s, key, "[offset, mask]", {0, 0xFFFFFFFF, true}, {0x01, 0xFF, true}, pairs)) {
        return false;
    }
    out.clear();
    for (const auto& [offset, mask] : pairs) out.push_back({uint32_t(offset), uint8_t(mask)});
    return true;
}

// A fault is placed on a cell of the chip; an offset beyond the chip's
// last cell would never be met and is refused as a mistake.
bool FaultsWithinChip(TomlReader& r, const Scope& s, const FlashProfile& flash) {
    const CatalogueRow* chip = FindCatalogueRow(flash.id);
    // An ID that is not in the catalogue gives no size to check against, so its faults pass
    // unchecked.
    if (chip == nullptr) return true;
    const uint32_t size = uint32_t(chip->size_kb) * 1024;
    auto within = [&](std::string_view key, size_t index, uint32_t offset) {
        // With a 128 KB chip, size is 0x20000: offset 0x1FFFF passes and 0x20000 is refused.
        if (offset < size) return true;
        return r.Fail(TomlReader::IndexName(s.Name(key), index),
                      "must be below " + Hex(size, 2) + ", the size of chip " + Hex(flash.id, 4).substr(2) +
                          " (got " + Hex(offset, 2) + ")");
    };
    const FlashFaults& f = flash.faults;
    for (size_t i = 0; i < f.program_fails_at.size(); ++i) {
        if (!within("program_fails_at", i, f.program_fails_at[i])) return false;
    }
    for (size_t i = 0; i < f.erase_fails_at.size(); ++i) {
        if (!within("erase_fails_at", i, f.erase_fails_at[i])) return false;
    }
    for (size_t i = 0; i < f.stuck_zero_bits.size(); ++i) {
        if (!within("stuck_zero_bits", i, f.stuck_zero_bits[i].offset)) return false;
    }
    return true;
}

}  // namespace

// Four hex digits reach at most 0xFFFF, so the cast keeps the whole value: "BFB6" becomes 0xBFB6.
// An absent key succeeds and leaves out alone.
bool ChipId(TomlReader& r, const Scope& s, std::string_view key, uint16_t& out) {
    return r.Formatted(s, key, "4 hex digits, maker and device code, like \"BFB6\"",
                       [](std::string_view text) -> std::optional<uint16_t> {
                           auto v = ParseHexDigits(text, 4);
                           if (!v) return std::nullopt;
                           return uint16_t(*v);
                       },
                       out);
}

bool ReadFlash(TomlReader& r, const Scope& s, FlashProfile& flash) {
    FlashFaults& f = flash.faults;
    const Range offsets{0, 0xFFFFFFFF, true};
    // FaultsWithinChip must come last, since it needs the ID and all three fault lists.
    return r.KnownKeys(s, kFlashKeys) && ChipId(r, s, "id", flash.id) &&
           r.Path(s, "contents", flash.contents) && r.Enum(s, "initial", kFlashStarts, flash.initial) &&
           r.IntegerList(s, "program_fails_at", offsets, f.program_fails_at) &&
           r.IntegerList(s, "erase_fails_at", offsets, f.erase_fails_at) &&
           StuckBitsList(r, s, "stuck_zero_bits", f.stuck_zero_bits) &&
           r.Bool(s, "write_protect", f.write_protect) && r.Bool(s, "id_erased", f.id_erased) &&
           r.Bool(s, "boot_block_locked", f.boot_block_locked) && r.Bool(s, "lock_down", f.lock_down) &&
           r.Integer(s, "power_fail_after_writes", {0, 0xFFFFFFFF}, f.power_fail_after_writes) &&
           FaultsWithinChip(r, s, flash);
}

bool ReadCtFlash(TomlReader& r, const Scope& s, CtFlashProfile& ct) {
    if (!(r.KnownKeys(s, kCtFlashKeys) && r.Integer(s, "port", {0x001, 0x3FF, true}, ct.port) &&
          r.Integer(s, "window", {0, 0xFFFFFFFF, true}, ct.window) && ChipId(r, s, "id", ct.id) &&
          r.Path(s, "contents", ct.contents))) {
        return false;
    }
    // The card's jumpers place its window at one of eight 16 KB steps.
    if (ct.window < 0xC0000 || ct.window > 0xDC000 || ct.window % 0x4000 != 0) {
        return r.Fail(s.Name("window"),
                      "must be 0xC0000 plus a multiple of 0x4000, up to 0xDC000 (got " + Hex(ct.window) + ")");
    }
    return true;
}

}  // namespace romsmith::machine::profile_reading
