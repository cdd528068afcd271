#include "shell/image_identity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <string_view>

#include "chipset/board_methods.h"

namespace romsmith::shell {
namespace {

using namespace std::string_view_literals;

// The Award BIOS ID lies 18h below the ROM's end, just under the reset
// vector at FFFFFFF0h.
constexpr size_t kAwardIdFromEnd = 0x18;
// Segment F000h is the image's top 64 KB; the BIOS ID text lies in it at
// offset EC71h.
constexpr size_t kSegmentSize = 0x10000;
constexpr size_t kIdTextOffset = 0xEC71;
constexpr size_t kIdTextLength = AwardBiosId::kTextLength;
constexpr size_t kShortestId = 4;

struct MakerSignature {
    std::string_view text;
    std::string_view maker;
};

// Award first: its BIOSes of 1998 on also name Phoenix Technologies, which
// bought Award, beside "Phoenix - AwardBIOS".
constexpr std::array kMakerSignatures{
    MakerSignature{"Award Software"sv, "Award"sv},
    MakerSignature{"AwardBIOS"sv, "Award"sv},
    MakerSignature{"Award Modular BIOS"sv, "Award"sv},
    MakerSignature{"American Megatrends"sv, "AMI"sv},
    MakerSignature{"AMIBIOS"sv, "AMI"sv},
    MakerSignature{"Phoenix Technologies"sv, "Phoenix"sv},
    MakerSignature{"PhoenixBIOS"sv, "Phoenix"sv},
    MakerSignature{"Insyde"sv, "Insyde"sv},
    MakerSignature{"SystemSoft"sv, "SystemSoft"sv},
    MakerSignature{"MR BIOS"sv, "MR BIOS"sv},
    MakerSignature{"Quadtel"sv, "Quadtel"sv},
    MakerSignature{"General Software"sv, "General Software"sv},
    MakerSignature{"coreboot"sv, "coreboot"sv},
    MakerSignature{"SeaBIOS"sv, "SeaBIOS"sv},
};

// Texts boards carry in their DMI strings when the maker filled in nothing.
constexpr std::array kPlaceholders{"to be filled by o.e.m."sv, "default string"sv, "not applicable"sv, "none"sv,
                                   "n/a"sv};

bool Printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }

std::string Folded(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::string folded(text);
    for (char& c : folded) c = char(std::tolower(uint8_t(c)));
    return folded;
}

bool Same(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

bool IsPlaceholder(std::string_view text) {
    const std::string folded = Folded(text);
    return folded.empty() ||
           std::find(kPlaceholders.begin(), kPlaceholders.end(), std::string_view(folded)) != kPlaceholders.end();
}

std::string BoardText(const DmiInfo& dmi) {
    if (IsPlaceholder(dmi.DmiBoardProduct)) return {};
    if (IsPlaceholder(dmi.DmiBoardMaker)) return dmi.DmiBoardProduct;
    return dmi.DmiBoardMaker + " " + dmi.DmiBoardProduct;
}

// The text begins with its date ("MM/DD/YY" or "MM/DD/YYYY") and a dash
// follows: what an Award BIOS ID text looks like, and code bytes do not.
bool IsIdText(std::span<const uint8_t> text) {
    auto digit = [&](size_t i) { return std::isdigit(text[i]) != 0; };
    if (!(digit(0) && digit(1) && text[2] == '/' && digit(3) && digit(4) && text[5] == '/' && digit(6) && digit(7)))
        return false;
    size_t end = 0;
    while (end < text.size() && text[end] != 0) {
        if (!Printable(text[end])) return false;
        ++end;
    }
    return std::find(text.begin() + 8, text.begin() + std::ptrdiff_t(end), uint8_t('-')) !=
           text.begin() + std::ptrdiff_t(end);
}

std::string IdTextId(std::span<const uint8_t> image) {
    if (image.size() < kSegmentSize - kIdTextOffset) return {};
    const std::span<const uint8_t> text = image.subspan(image.size() - kSegmentSize + kIdTextOffset, kIdTextLength);
    if (!IsIdText(text)) return {};
    const BiosIdBytes id = AwardIdFromText(text);
    return AwardIdOf(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(id.data()), id.size()));
}

std::string DmiBoardOf(std::span<const uint8_t> image) {
    // An image smaller than the segment fills its top; below it lies nothing.
    std::vector<uint8_t> segment(kSegmentSize, 0xFF);
    const size_t taken = std::min(image.size(), kSegmentSize);
    std::copy(image.end() - std::ptrdiff_t(taken), image.end(), segment.end() - std::ptrdiff_t(taken));
    // A table elsewhere (built in memory at start) is not in the image: its
    // strings stay empty.
    const DmiParse parse = ParseDmi(segment);
    if (!parse.found) return {};
    return BoardText(parse.info);
}

// The first source of a board item that holds a value.
struct Source {
    std::string value;
    std::string_view says;  // "this board runs"
};

}  // namespace

std::string AwardIdOf(std::span<const uint8_t> bytes) {
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) {
        if (!Printable(bytes[length])) return {};
        ++length;
    }
    if (!std::all_of(bytes.begin() + std::ptrdiff_t(length), bytes.end(), [](uint8_t b) { return b == 0; })) return {};
    std::string id(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
    id.erase(id.find_last_not_of(' ') + 1);
    if (id.size() < kShortestId || id.front() == ' ') return {};
    return id;
}

std::string BiosMakerOf(std::span<const uint8_t> bytes) {
    for (const MakerSignature& signature : kMakerSignatures) {
        const std::boyer_moore_horspool_searcher searcher(signature.text.begin(), signature.text.end());
        if (std::search(bytes.begin(), bytes.end(), searcher) != bytes.end()) return std::string(signature.maker);
    }
    return {};
}

BiosIdentity ReadBiosIdentity(std::span<const uint8_t> image) {
    BiosIdentity identity;
    if (image.size() >= kAwardIdFromEnd)
        identity.award_id = AwardIdOf(image.subspan(image.size() - kAwardIdFromEnd, kBiosIdLength));
    identity.id_text_id = IdTextId(image);
    identity.dmi_board = DmiBoardOf(image);
    identity.maker = BiosMakerOf(image);
    return identity;
}

std::string IdentityVerdict::Line() const {
    switch (kind) {
        case Kind::Matches: return "Image identity matches this board: " + compared;
        case Kind::Differs: return "Image for another board: " + Mismatches();
        case Kind::ImageHasNone:
            return "The image holds no readable identity (Award BIOS ID, BIOS ID text, DMI board, maker's "
                   "signature): it is not compared with this board";
        case Kind::BoardHasNone:
            return "This board shows no readable identity (its chip, BIOS ID, DMI): the image is not compared";
        case Kind::NothingShared: return "The image and this board hold no identity in common: not compared";
    }
    return {};
}

std::string IdentityVerdict::Mismatches() const {
    std::string joined;
    for (const IdentityMismatch& mismatch : mismatches) joined += (joined.empty() ? "" : "; ") + mismatch.sentence;
    return joined;
}

IdentityVerdict CompareIdentity(const BiosIdentity& image, const BiosIdentity& chip, const RunningBoard& board) {
    IdentityVerdict verdict;
    const std::string read_id = AwardIdOf(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(board.bios_id.data()), board.bios_id.size()));
    const std::string running_maker = BiosMakerOf(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(board.dmi.DmiBiosVendor.data()), board.dmi.DmiBiosVendor.size()));
    const std::string running_board = BoardText(board.dmi);

    struct Item {
        std::string_view name;  // "Award BIOS ID"
        std::string image_value;
        std::string_view image_is;  // "the image is for"
        std::vector<Source> board_sources;
    };
    const std::array items{
        Item{"Award BIOS ID",
             image.BiosId(),
             "the image is for",
             {{read_id, "this board runs"}, {chip.BiosId(), "its chip holds"}}},
        Item{"DMI board",
             image.dmi_board,
             "the image is for the board",
             {{running_board, "this board is"}, {chip.dmi_board, "its chip holds a BIOS for"}}},
        Item{"BIOS maker",
             image.maker,
             "the image is a BIOS by",
             {{chip.maker, "this board runs one by"}, {running_maker, "this board runs one by"}}},
    };

    bool board_has_any = false, shared = false;
    for (const Item& item : items) {
        bool item_matched = false;
        std::vector<std::string> told;  // a board value said once, by its first source
        for (const Source& source : item.board_sources) {
            if (source.value.empty()) continue;
            board_has_any = true;
            if (item.image_value.empty()) continue;
            shared = true;
            if (Same(item.image_value, source.value)) {
                item_matched = true;
                continue;
            }
            if (std::any_of(told.begin(), told.end(), [&](const std::string& t) { return Same(t, source.value); }))
                continue;
            told.push_back(source.value);
            verdict.mismatches.push_back({item.image_value, source.value,
                                          std::string(item.image_is) + " " + item.image_value + ", " +
                                              std::string(source.says) + " " + source.value});
        }
        if (item_matched && told.empty()) {
            if (!verdict.compared.empty()) verdict.compared += ", ";
            verdict.compared += std::string(item.name) + " " + item.image_value;
        }
    }
    using Kind = IdentityVerdict::Kind;
    if (image.Empty())
        verdict.kind = Kind::ImageHasNone;
    else if (!board_has_any)
        verdict.kind = Kind::BoardHasNone;
    else if (!verdict.mismatches.empty())
        verdict.kind = Kind::Differs;
    else
        verdict.kind = shared ? Kind::Matches : Kind::NothingShared;
    return verdict;
}

}  // namespace romsmith::shell
