/*
 * Reads the [flash] and [ctflash] tables, with ChipId as the chip-code reader they share.
 * ReadFlash takes its keys one by one and only then holds the fault offsets against the size of
 * the chip, so the id has to be stored by that time. ReadCtFlash works the same way: plain ranges
 * first, then the rule on where the window may lie.
 */
#include "machine/flash/chip_catalogue.h"
#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

constexpr std::array<std::string_view, 11> kFlashKeys = {"id",
                                                         "contents",
                                                         "initial",
                                                         "program_fails_at",
                                                         "erase_fails_at",
                                                         "stuck_zero_bits",
                                                         "write_protect",
                                                         "id_erased",
                                                         "boot_block_locked",
                                                         "lock_down",
                                                         "power_fail_after_writes"};
constexpr std::array<std::string_view, 4> kCtFlashKeys = {"port", "window", "id", "contents"};

constexpr std::array<Choice<FlashStart>, 2> kFlashStarts = {
    {{"erased", FlashStart::Erased}, {"bios", FlashStart::BiosImage}}};

// Cells whose bits read 0 whatever is written, as [offset, mask] pairs.
Result<void> StuckBitsList(TomlReader& r, const Scope& s, std::string_view key, std::vector<StuckBits>& out) {
    std::vector<std::pair<int64_t, int64_t>> pairs;
    // The mask range starts at 1, since a mask of 0 would hold no bit down. The two ranges also
    // make the narrowing casts below lossless.
    TRY(r.IntegerPairs(s, key, "[offset, mask]", {0, 0xFFFFFFFF, true}, {0x01, 0xFF, true}, pairs));
    // The list read replaces what out held; it is not added to it.
    out.clear();
    for (const auto& [offset, mask] : pairs) out.push_back({uint32_t(offset), uint8_t(mask)});
    return {};
}

// A fault is placed on a cell of the chip; an offset beyond the chip's
// last cell would never be met and is refused as a mistake.
Result<void> FaultsWithinChip(TomlReader& r, const Scope& s, const FlashProfile& flash) {
    const CatalogueRow* chip = FindCatalogueRow(flash.id);
    // An id the catalogue does not list has no known size, so its offsets are held only to the
    // 32-bit range.
    if (chip == nullptr) return {};
    // A chip of 256 KB gives 0x40000, so 0x3FFFF is the last offset accepted and 0x40000 itself is
    // refused.
    const uint32_t size = uint32_t(chip->size_kb) * 1024;
    auto within = [&](std::string_view key, size_t index, uint32_t offset) -> Result<void> {
        if (offset < size) return {};
        // The message names the exact list element. substr(2) drops the "0x" so that the chip is
        // written as in the profile, BFB6 and not 0xBFB6.
        return r.Fail(TomlReader::IndexName(s.Name(key), index),
                      "must be below " + Hex(size, 2) + ", the size of chip " + Hex(flash.id, 4).substr(2) + " (got " +
                          Hex(offset, 2) + ")");
    };
    const FlashFaults& f = flash.faults;
    for (size_t i = 0; i < f.program_fails_at.size(); ++i) TRY(within("program_fails_at", i, f.program_fails_at[i]));
    for (size_t i = 0; i < f.erase_fails_at.size(); ++i) TRY(within("erase_fails_at", i, f.erase_fails_at[i]));
    for (size_t i = 0; i < f.stuck_zero_bits.size(); ++i) {
        TRY(within("stuck_zero_bits", i, f.stuck_zero_bits[i].offset));
    }
    return {};
}

}  // namespace

Result<void> ChipId(TomlReader& r, const Scope& s, std::string_view key, uint16_t& out) {
    return r.Formatted(
        s, key, "4 hex digits, maker and device code, like \"BFB6\"",
        [](std::string_view text) -> std::optional<uint16_t> {
            // "BFB6" becomes 0xBFB6, with the maker code BF in the high byte and the device code
            // B6 in the low one. An empty optional makes Formatted refuse the text.
            auto v = ParseHexDigits(text, 4);
            if (!v) return std::nullopt;
            return uint16_t(*v);
        },
        out);
}

Result<void> ReadFlash(TomlReader& r, const Scope& s, FlashProfile& flash) {
    FlashFaults& f = flash.faults;
    // This only keeps offsets within uint32_t; the limit set by the chip comes from
    // FaultsWithinChip.
    const Range offsets{0, 0xFFFFFFFF, true};
    TRY(r.KnownKeys(s, kFlashKeys));
    TRY(ChipId(r, s, "id", flash.id));
    TRY(r.Path(s, "contents", flash.contents));
    TRY(r.Enum(s, "initial", kFlashStarts, flash.initial));
    TRY(r.IntegerList(s, "program_fails_at", offsets, f.program_fails_at));
    TRY(r.IntegerList(s, "erase_fails_at", offsets, f.erase_fails_at));
    TRY(StuckBitsList(r, s, "stuck_zero_bits", f.stuck_zero_bits));
    TRY(r.Bool(s, "write_protect", f.write_protect));
    TRY(r.Bool(s, "id_erased", f.id_erased));
    TRY(r.Bool(s, "boot_block_locked", f.boot_block_locked));
    TRY(r.Bool(s, "lock_down", f.lock_down));
    TRY(r.Integer(s, "power_fail_after_writes", {0, 0xFFFFFFFF}, f.power_fail_after_writes));
    // Comes last because it needs the final id, which is the default 0xBFB6 when the profile gives
    // none, and all three lists.
    return FaultsWithinChip(r, s, flash);
}

Result<void> ReadCtFlash(TomlReader& r, const Scope& s, CtFlashProfile& ct) {
    TRY(r.KnownKeys(s, kCtFlashKeys));
    TRY(r.Integer(s, "port", {0x001, 0x3FF, true}, ct.port));
    TRY(r.Integer(s, "window", {0, 0xFFFFFFFF, true}, ct.window));
    TRY(ChipId(r, s, "id", ct.id));
    TRY(r.Path(s, "contents", ct.contents));
    // The card's jumpers place its window at one of eight 16 KB steps.
    if (ct.window < 0xC0000 || ct.window > 0xDC000 || ct.window % 0x4000 != 0) {
        // 0xC0000 is itself a multiple of 0x4000, so the remainder of the whole address is enough.
        // 0xCC000 passes, while 0xCE000 leaves 0x2000 and is refused.
        return r.Fail(s.Name("window"),
                      "must be 0xC0000 plus a multiple of 0x4000, up to 0xDC000 (got " + Hex(ct.window) + ")");
    }
    return {};
}

}  // namespace romsmith::machine::profile_reading
