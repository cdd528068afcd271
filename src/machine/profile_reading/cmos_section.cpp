/*
 * Reads the [cmos] table; the size is settled first because it bounds the offsets accepted in
 * read_only.
 */
#include <limits>

#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

constexpr std::array<std::string_view, 3> kCmosKeys = {"size", "contents", "read_only"};

}  // namespace

Result<void> ReadCmos(TomlReader& r, const Scope& s, CmosProfile& cmos) {
    TRY(r.KnownKeys(s, kCmosKeys));
    if (const toml::node* node = s.Find("size")) {
        // The range is all of int64_t, so that a wrong size reaches the test below and gets the
        // message listing the three valid ones.
        Result<int64_t> read = r.CheckInteger(
            s.Name("size"), *node, {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()});
        if (!read.ok()) return read.error();
        const int64_t size = *read;
        if (size != 64 && size != 128 && size != 256) {
            return r.Fail(s.Name("size"), "must be 64, 128 or 256 (got " + IntegerText(*node->as_integer()) + ")");
        }
        cmos.size = uint16_t(size);
    }
    TRY(r.Path(s, "contents", cmos.contents));
    // Without a size key the default of 128 applies, giving offsets 0 to 127.
    return r.IntegerList(s, "read_only", {0, cmos.size - 1, true}, cmos.read_only);
}

}  // namespace romsmith::machine::profile_reading
