#include "machine/bios_image.h"
#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

constexpr std::array<std::string_view, 2> kSuperIoKeys = {"port", "id"};
constexpr std::array<std::string_view, 15> kBiosKeys = {
    "interface",      "award_id",      "id_text",     "dmi",           "dmi_revision",
    "bios_vendor",    "bios_version",  "bios_date",   "system_maker",  "system_product",
    "system_version", "system_serial", "board_maker", "board_product", "board_version"};

// Tied to the shared DMI limit, so that the profile and the BIOS image keep the same maximum
// length.
constexpr size_t kMaxDmiString = kMaxDmiStringLength;

constexpr std::array<Choice<BiosInterface>, 4> kBiosInterfaces = {{{"award", BiosInterface::Award},
                                                                   {"ami", BiosInterface::Ami},
                                                                   {"asus", BiosInterface::Asus},
                                                                   {"none", BiosInterface::None}}};

}  // namespace

Result<void> ReadSuperIo(TomlReader& r, const Scope& s, SuperIoProfile& superio) {
    TRY(r.KnownKeys(s, kSuperIoKeys));
    TRY(r.Require(s, "id", "the chip's ID, like 0x8712"));
    TRY(r.Integer(s, "port", {0, 0xFFFF, true}, superio.port));
    TRY(r.Integer(s, "id", {0, 0xFFFF, true}, superio.id));
    if (superio.port != 0x2E && superio.port != 0x4E) {
        return r.Fail(s.Name("port"), "must be 0x2E or 0x4E (got " + Hex(superio.port) + ")");
    }
    return {};
}

Result<void> ReadBios(TomlReader& r, const Scope& s, BiosProfile& bios) {
    TRY(r.KnownKeys(s, kBiosKeys));
    TRY(r.Enum(s, "interface", kBiosInterfaces, bios.interface));
    TRY(r.String(s, "award_id", 8, bios.award_id));
    TRY(r.String(s, "id_text", 80, bios.id_text));
    TRY(r.Bool(s, "dmi", bios.dmi));
    TRY(r.Integer(s, "dmi_revision", {0, 0xFF, true}, bios.dmi_revision));
    const std::array<std::pair<std::string_view, std::string*>, 10> strings = {{
        {"bios_vendor", &bios.bios_vendor},
        {"bios_version", &bios.bios_version},
        {"bios_date", &bios.bios_date},
        {"system_maker", &bios.system_maker},
        {"system_product", &bios.system_product},
        {"system_version", &bios.system_version},
        {"system_serial", &bios.system_serial},
        {"board_maker", &bios.board_maker},
        {"board_product", &bios.board_product},
        {"board_version", &bios.board_version},
    }};
    for (auto [key, field] : strings) TRY(r.String(s, key, kMaxDmiString, *field));
    return {};
}

}  // namespace romsmith::machine::profile_reading
