/*
 * Reads one [[gate]] table: a mask and value to compare with a register or port, whose place is
 * given by keys that differ between kinds. ReadGate settles the kind first, since ShapeOf turns it
 * into the allowed keys, the required keys and the widest mask that steer the rest. ReadGatePlace
 * then reads where the bits are, checking PCI and Super I/O gates against what the profile already
 * holds, and ReadGateBits reads the mask and value.
 */
#include <vector>

#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

constexpr std::array<std::string_view, 5> kPciGateKeys = {"kind", "at", "reg", "mask", "value"};
constexpr std::array<std::string_view, 4> kPortGateKeys = {"kind", "port", "mask", "value"};
constexpr std::array<std::string_view, 6> kIndexGateKeys = {"kind", "index_port", "data_port", "reg", "mask", "value"};
constexpr std::array<std::string_view, 4> kSuperIoGateKeys = {"kind", "reg", "mask", "value"};

constexpr std::array<Choice<GateKind>, 4> kGateKinds = {
    {{"pci", GateKind::Pci}, {"port", GateKind::Port}, {"index", GateKind::Index}, {"superio", GateKind::SuperIo}}};

// The keys a gate of a kind has, those it needs besides mask and value (with
// a hint of what each holds), and the widest mask.
struct GateShape {
    Keys keys;
    std::vector<std::pair<std::string_view, std::string_view>> required;
    // One byte unless ShapeOf says otherwise; only PCI gates do, as they compare a whole
    // doubleword.
    uint32_t max_mask = 0xFF;
};

GateShape ShapeOf(GateKind kind) {
    switch (kind) {
        case GateKind::Pci:
            return {kPciGateKeys,
                    {{"at", "the PCI function, like \"00:07.0\""}, {"reg", "a configuration doubleword, like 0x4C"}},
                    0xFFFFFFFF};
        case GateKind::Port: return {kPortGateKeys, {{"port", "the I/O port"}}};
        case GateKind::Index:
            return {kIndexGateKeys,
                    {{"index_port", "the index port"}, {"data_port", "the data port"}, {"reg", "the register index"}}};
        case GateKind::SuperIo: return {kSuperIoGateKeys, {{"reg", "the configuration register"}}};
    }
    // The switch covers every GateKind, so this is reached only by a value outside the enum.
    return {};
}

// Where the gate's bits are: the register or ports of its kind.
Result<void> ReadGatePlace(TomlReader& r, const Scope& s, const Profile& profile, GateProfile& gate) {
    switch (gate.kind) {
        case GateKind::Pci: {
            TRY(r.Formatted(s, "at", kPciAddressForm, ParsePciAddress, gate.at));
            bool present = false;
            // Works only if the profile's PCI functions were read before its gates; ReadProfile
            // keeps that order.
            for (const PciFunctionProfile& f : profile.pci) present = present || f.at == gate.at;
            if (!present) {
                return r.Fail(s.Name("at"), "no [[pci]] table has at = " + Quoted(PciAddressText(gate.at)));
            }
            // Masks cover whole configuration doublewords.
            TRY(r.Integer(s, "reg", {0, 0xFC, true}, gate.reg));
            // 0x4C passes, while 0x4E leaves 2 and is refused. The highest register accepted,
            // 0xFC, covers the last four bytes of the 256-byte configuration space.
            if (gate.reg % 4 != 0) {
                return r.Fail(s.Name("reg"),
                              "must be a doubleword register, a multiple of 4 (got " + Hex(gate.reg) + ")");
            }
            return {};
        }
        case GateKind::Port: return r.Integer(s, "port", {0, 0xFFFF, true}, gate.port);
        case GateKind::Index:
            TRY(r.Integer(s, "index_port", {0, 0xFFFF, true}, gate.index_port));
            TRY(r.Integer(s, "data_port", {0, 0xFFFF, true}, gate.data_port));
            TRY(r.Integer(s, "reg", {0, 0xFF, true}, gate.reg));
            if (gate.index_port == gate.data_port) {
                return r.Fail(s.Name("data_port"), "must differ from index_port (got " + Hex(gate.data_port) + ")");
            }
            return {};
        case GateKind::SuperIo:
            // An empty superio means the profile has no such table, so the gate would have no chip
            // to look at.
            if (!profile.superio) return r.Fail(s.Name("kind"), "a \"superio\" gate needs a [superio] table");
            return r.Integer(s, "reg", {0, 0xFF, true}, gate.reg);
    }
    return r.Fail(s.Name("kind"), "is not a kind of gate");
}

Result<void> ReadGateBits(TomlReader& r, const Scope& s, uint32_t max_mask, GateProfile& gate) {
    TRY(r.Integer(s, "mask", {0, max_mask, true}, gate.mask));
    TRY(r.Integer(s, "value", {0, max_mask, true}, gate.value));
    // Anything masked with 0 is 0, whatever the register holds.
    if (gate.mask == 0) return r.Fail(s.Name("mask"), "must not be 0 (the gate would always hold)");
    // With mask 0x0F, value 0x05 passes, but 0x1F leaves bit 0x10, which masking always clears, so
    // the comparison could never succeed.
    if ((gate.value & ~gate.mask) != 0) {
        return r.Fail(s.Name("value"), "has bits outside the mask (value " + Hex(gate.value) + ", mask " +
                                           Hex(gate.mask) + "), so the gate could never hold");
    }
    return {};
}

}  // namespace

Result<void> ReadGate(TomlReader& r, const Scope& s, const Profile& profile, GateProfile& gate) {
    // Without this an absent kind would quietly stay GateKind::Pci, the default. The Find("kind")
    // below also counts on the key being present and a string.
    TRY(r.Require(s, "kind", "\"pci\", \"port\", \"index\" or \"superio\""));
    TRY(r.Enum(s, "kind", kGateKinds, gate.kind));
    GateShape shape = ShapeOf(gate.kind);
    const std::string kind_text = "unknown key for a gate of kind " +
                                  std::string(Quoted(s.Find("kind")->as_string()->get()));
    TRY(r.KnownKeys(s, shape.keys, kind_text));
    // Every kind needs these two. They go after the kind's own keys, so a missing port or register
    // is reported before a missing mask.
    shape.required.push_back({"mask", "the bits that decide"});
    shape.required.push_back({"value", "what the masked bits must be"});
    // A key left out would otherwise keep the zero that GateProfile starts with and pass for a
    // deliberate setting.
    for (auto [key, hint] : shape.required) TRY(r.Require(s, key, hint));
    TRY(ReadGatePlace(r, s, profile, gate));
    return ReadGateBits(r, s, shape.max_mask, gate);
}

}  // namespace romsmith::machine::profile_reading
