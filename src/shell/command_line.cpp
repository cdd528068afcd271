#include "shell/command_line.h"

#include <filesystem>
#include <system_error>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {

constexpr size_t kMaxOptionLength = 127;

bool StartsWithSwitch(std::string_view word) { return !word.empty() && (word[0] == '-' || word[0] == '/'); }

// An empty word passes, so callers check the length as well.
bool AllHexDigits(std::string_view word) {
    for (char c : word)
        if (!IsHexDigit(c)) return false;
    return true;
}

// Decimal parameter of -PCIROM, kept in 8 bits. Reading stops at the first
// character that is not a digit, so a word that is no number gives 0.
uint8_t DecimalByte(std::string_view word) {
    uint32_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') break;
        // The mask keeps the running value in 16 bits, and the return keeps its low byte: "300"
        // gives 44, "12x" gives 12.
        value = (value * 10 + uint32_t(c - '0')) & 0xFFFF;
    }
    return uint8_t(value);
}

// Only these makers' parts take the ID repair sequence.
bool Repairable(uint16_t chip_id) {
    const uint8_t maker = uint8_t(chip_id >> 8);
    return maker == 0xBF || maker == 0xDA;
}

// How many words after words[at] form its option's parameter; none when the
// words that follow do not fit it.
std::optional<size_t> ParameterWords(CommandLine::Parameter parameter, const std::vector<std::string>& words,
                                     size_t at) {
    const auto word_after = [&](size_t k) -> const std::string* {
        return at + k < words.size() ? &words[at + k] : nullptr;
    };
    const auto parameter_at = [&](size_t k) { return word_after(k) && !StartsWithSwitch(*word_after(k)); };
    switch (parameter) {
        case CommandLine::Parameter::None: return 0;
        // A forgotten name is no reason to take the next option for it
        // (-SAVE -QUIT would write a file named -QUIT).
        case CommandLine::Parameter::FileName:
            if (!word_after(1) || CommandLine::FindOption(*word_after(1))) return std::nullopt;
            return 1;
        case CommandLine::Parameter::PciLocation:
            if (!parameter_at(1)) return 0;
            return parameter_at(2) && parameter_at(3) ? std::optional<size_t>(3) : std::nullopt;
        case CommandLine::Parameter::OptionalPort: return parameter_at(1) ? 1 : 0;
        case CommandLine::Parameter::FourHexDigits:
            if (!word_after(1) || word_after(1)->size() != 4 || !AllHexDigits(*word_after(1))) return std::nullopt;
            return 1;
        case CommandLine::Parameter::FiveHexDigits:
            if (!word_after(1) || word_after(1)->size() < 5 || !AllHexDigits(*word_after(1))) return std::nullopt;
            return 1;
    }
    return std::nullopt;
}

}  // namespace

std::string NormalizeOption(std::string_view word) {
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return {};
    return UpperCase(word.substr(1));
}

uint16_t CtFlashPort(const std::string* next_word) {
    uint32_t port = next_word && !StartsWithSwitch(*next_word) ? ParseHex(*next_word) : 0;
    port &= 0xFFFC;
    if (port < 0x200 || port > 0x3FC) port = 0;
    return uint16_t(port);
}

std::vector<std::string> IgnoredWords(const std::vector<std::string>& words, int language_count) {
    std::vector<std::string> ignored;
    size_t i = 0;
    if (!words.empty()) {
        const std::string first = NormalizeOption(words[0]);
        if (!first.empty() && first[0] == '0') return ignored;
        if (!first.empty() && first[0] >= '1' && first[0] - '0' <= language_count) i = 1;
    }
    std::optional<uint16_t> forced;  // the -FORCE number, none yet
    for (; i < words.size(); ++i) {
        const CommandLine::Option* option = CommandLine::FindOption(words[i]);
        if (!option) {
            ignored.push_back(words[i]);
            continue;
        }
        if (option->ends == CommandLine::Ends::Run) return ignored;
        const std::optional<size_t> taken = ParameterWords(option->parameter, words, i);
        if (!taken) return ignored;
        if (option->word == "FORCE") forced = uint16_t(ParseHex(words[i + 1]));
        if (option->word == "REPAIR" && !(forced && Repairable(*forced))) return ignored;
        i += *taken;
    }
    return ignored;
}

void CommandLine::Fatal(MessageId message, std::string_view suffix) {
    output_.ShowFatal(catalogue_.GetMessage(message) + std::string(suffix));
}

void CommandLine::ShowBanner() {
    Console& console = output_.Screen();
    console.MoveTo(layout::kTitle);
    console.SetTextColor(colour::kYellow);
    console.Write("RomSmith ");
    console.SetTextColor(colour::kLightGreen);
    console.Write(version_);
    console.SetTextColor(colour::kLightGrey);
    console.Transcribe().Line("RomSmith " + version_);
    if (!machine_line_.empty()) console.Transcribe().Utf8Line(machine_line_);
}

void CommandLine::Read(const std::vector<std::string>& words) {
    // Paging only makes sense when standard output is the screen. The test
    // asks the binding instead of writing a probe blank, which would land in
    // a redirected listing.
    Console& console = output_.Screen();
    output_.SetPagingDisabled(!output_.Out().IsScreen());
    // What the command line shows waits for its end: a chip list on standard
    // output is then the list alone.
    console.Transcribe().Hold();

    console.ClearScreen();
    ShowBanner();

    // Language 1 is the default when the first word selects none. The order below matters: the
    // catalogue must be switched before the yes and no keys are taken from it, and the PCI address
    // is zeroed before the options because -PCIROM without numbers leaves it alone.
    settings_.CurrentLanguage = 1;
    size_t first = SelectLanguage(words);
    catalogue_.SelectLanguage(settings_.CurrentLanguage);
    settings_.YesKey = catalogue_.YesKey();
    settings_.NoKey = catalogue_.NoKey();
    settings_.PciBus = settings_.PciDevice = settings_.PciFunction = 0;
    ReadOptions(words, first);
    console.Transcribe().Release();
    // Checked after the whole loop because -E and -SAVE may come in either order.
    RefuseBackupOverImage();
}

// A backup saved over the image about to be flashed would replace the new
// image with the old BIOS, which would then be flashed back.
void CommandLine::RefuseBackupOverImage() {
    if (!settings_.SaveFileName || !settings_.EmergencyFile) return;
    const std::string& backup = *settings_.SaveFileName;
    std::error_code error;
    const bool same = backup == *settings_.EmergencyFile ||
                      std::filesystem::equivalent(backup, *settings_.EmergencyFile, error);
    if (same) output_.ShowFatal("-SAVE " + backup + " names the image that -E flashes: nothing done");
}

// Returns the index of the first word for the option loop: 1 when the language switch used up a
// word, otherwise 0, so that the word is still read as an option.
size_t CommandLine::SelectLanguage(const std::vector<std::string>& words) {
    if (words.empty()) return 0;
    std::string n = NormalizeOption(words[0]);
    if (n.empty()) return 0;
    // Does not return, so 0 never reaches the range test below. Only the first character counts:
    // /2 and /2X both choose language 2.
    if (n[0] == '0') ListLanguages();
    int number = n[0] - '0';
    if (number >= 1 && number <= catalogue_.LanguageCount()) {
        settings_.CurrentLanguage = uint8_t(number);
        return 1;
    }
    return 0;
}

void CommandLine::ListLanguages() {
    Console& console = output_.Screen();
    console.WriteLine();
    console.WriteLine();
    output_.PrintIndented("Languages supported in this version:");
    output_.PrintIndented("");
    for (uint8_t n = 1; n <= catalogue_.LanguageCount(); ++n)
        output_.PrintIndented(std::string(1, char('0' + n)) + ". " + catalogue_.LanguageName(n));
    output_.PrintIndented("");
    output_.PrintIndented("Use ROMSMITH /x [other options] where x is the language number.");
    console.WriteLine();
    output_.Exits().End(exit_code::kSuccess);
}

void CommandLine::ShowHelp() {
    Console& console = output_.Screen();
    console.WriteLine();
    console.WriteLine();
    output_.PrintIndented("ROMSMITH [-H|-?|[-PCIROM [B D F]|-AMI|-ASUS|-BASE xxxxx|CTFLASH [xxx]]");
    output_.PrintIndented(" [-E fname][-SAVE fname|-CHIPLIST|-FORCE xxxx][-REPAIR][-LOG][-MONO]");
    output_.PrintIndented(" [-CMOSS fname][-CMOSR fname][-CMOSC]][-UNLOCK][-QUIT][-REBOOT]");
    output_.PrintIndented("");
    for (MessageId message : {MessageId::HelpHelp, MessageId::HelpFlashFile, MessageId::HelpLog, MessageId::HelpCtFlash,
                              MessageId::HelpPciRom, MessageId::HelpPciRomDevice, MessageId::HelpAmiAsus,
                              MessageId::HelpChipList, MessageId::HelpForce, MessageId::HelpBase, MessageId::HelpRepair,
                              MessageId::HelpSave, MessageId::HelpCmosSaveRestore, MessageId::HelpCmosClear,
                              MessageId::HelpUnlock, MessageId::HelpQuit, MessageId::HelpReboot})
        output_.PrintIndented(catalogue_.GetMessage(message));
    output_.Exits().End(exit_code::kSuccess);
}

void CommandLine::ShowChipList() {
    // The held banner lines are discarded before the list is written; Read would release them only
    // after the option loop, which this path never gets back to.
    output_.Screen().Transcribe().DropHeld();
    // A missing list action counts as completed. A list that was stopped has the keyboard flushed
    // before the program ends.
    bool completed = actions_.list_chips ? actions_.list_chips() : true;
    if (!completed && actions_.flush_keyboard) actions_.flush_keyboard();
    output_.Exits().End(exit_code::kSuccess);
}

const CommandLine::Option* CommandLine::FindOption(const std::string& word) {
    const std::string name = NormalizeOption(word).substr(0, kMaxOptionLength);
    if (name.empty()) return nullptr;
    for (const Option& option : Options())
        if (option.word == name) return &option;
    return nullptr;
}

namespace {

// Letters to change, add or drop to turn one word into the other.
size_t EditDistance(std::string_view from, std::string_view to) {
    std::vector<size_t> row(to.size() + 1);
    for (size_t j = 0; j <= to.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= from.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= to.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

}  // namespace

std::string CommandLine::NearestOption(const std::string& word) {
    const std::string name = NormalizeOption(word).substr(0, kMaxOptionLength);
    if (name.empty()) return {};
    // A flashrom user's letters (in either case, as the program's options
    // are read): read, write, verify and the chip list.
    static constexpr std::pair<std::string_view, std::string_view> kFlashromWords[] = {
        {"R", "--read=FILE"}, {"W", "--write=FILE"}, {"V", "--verify=FILE"}, {"L", "--chips"}};
    for (const auto& [letter, meant] : kFlashromWords) {
        if (name == letter) return std::string(meant);
    }
    std::string_view nearest;
    size_t best = SIZE_MAX;
    for (const Option& option : Options()) {
        // A word cut short (-SAV, -CHIP) is nearest to the option it begins.
        const size_t distance = option.word.starts_with(name) ? 0 : EditDistance(name, option.word);
        if (distance < best) {
            best = distance;
            nearest = option.word;
        }
    }
    // A guess must keep most of the word: "/2" is near no option.
    if (best >= name.size() || best > std::max<size_t>(1, name.size() / 3)) return {};
    return std::string(1, word[0]) + std::string(nearest);
}

std::span<const CommandLine::Option> CommandLine::Options() {
    using Words = std::span<const std::string>;
    using enum Parameter;
    static constexpr Option kOptions[] = {
        {"E", FileName, [](CommandLine& c, Words p) { c.settings_.EmergencyFile = c.ShortFileName("E", p[0]); }},
        {"H", None, [](CommandLine& c, Words) { c.ShowHelp(); }, Ends::Run},
        {"?", None, [](CommandLine& c, Words) { c.ShowHelp(); }, Ends::Run},
        {"PCIROM", PciLocation, [](CommandLine& c, Words p) { c.SetPciRom(p); }},
        {"CTFLASH", OptionalPort, [](CommandLine& c, Words p) { c.SetCtFlash(p); }},
        {"AMI", None, [](CommandLine& c, Words) { c.settings_.OptAmi = true; }},
        {"ASUS", None, [](CommandLine& c, Words) { c.settings_.OptAsus = true; }},
        {"MONO", None, [](CommandLine& c, Words) { c.SetMono(); }},
        {"LOG", None, [](CommandLine& c, Words) { c.StartLog(); }},
        {"CHIPLIST", None, [](CommandLine& c, Words) { c.ShowChipList(); }, Ends::Run},
        {"FORCE", FourHexDigits, [](CommandLine& c, Words p) { c.settings_.OptForce = uint16_t(ParseHex(p[0])); }},
        {"REPAIR", None, [](CommandLine& c, Words) { c.SetRepair(); }},
        {"UNLOCK", None, [](CommandLine& c, Words) { c.settings_.OptUnlock = true; }},
        {"SAVE", FileName, [](CommandLine& c, Words p) { c.settings_.SaveFileName = c.ShortFileName("SAVE", p[0]); }},
        {"CMOSS", FileName, [](CommandLine& c, Words p) { c.SaveCmos(p[0]); }},
        {"CMOSR", FileName, [](CommandLine& c, Words p) { c.RestoreCmos(p[0]); }},
        {"CMOSC", None, [](CommandLine& c, Words) { c.ClearCmos(); }},
        {"QUIT", None, [](CommandLine& c, Words) { c.settings_.OptQuit = true; }},
        {"REBOOT", None, [](CommandLine& c, Words) { c.settings_.OptReboot = true; }},
        {"BASE", FiveHexDigits, [](CommandLine& c, Words p) { c.SetBase(p[0]); }},
    };
    return kOptions;
}

void CommandLine::ReadOptions(const std::vector<std::string>& words, size_t first) {
    for (size_t i = first; i < words.size(); ++i) {
        const Option* option = FindOption(words[i]);
        if (!option) continue;
        const std::optional<size_t> taken = ParameterWords(option->parameter, words, i);
        if (!taken) RefuseParameter(*option);
        option->apply(*this, std::span<const std::string>(words).subspan(i + 1, *taken));
        i += *taken;
    }
}

void CommandLine::RefuseParameter(const Option& option) {
    switch (option.parameter) {
        case Parameter::PciLocation: Fatal(MessageId::PciRomParameters);
        case Parameter::FourHexDigits: Fatal(MessageId::ForceNeedsFourHexDigits);
        case Parameter::FiveHexDigits: Fatal(MessageId::BaseNeedsFiveHexDigits);
        case Parameter::FileName:
        case Parameter::None:  // None and OptionalPort fit any words that follow
        case Parameter::OptionalPort: break;
    }
    Fatal(MessageId::MissingFileName, option.word);
}

// The image and backup names hold up to 127 characters; a longer one is
// refused whole, never cut to another file's name.
std::string CommandLine::ShortFileName(std::string_view option, const std::string& name) {
    if (name.size() > kLongestFileName) {
        output_.ShowFatal("File name after -" + std::string(option) + " is longer than " +
                          std::to_string(kLongestFileName) + " characters: " + name);
    }
    return name;
}

void CommandLine::SetPciRom(std::span<const std::string> location) {
    if (location.size() == 3) {
        settings_.PciBus = DecimalByte(location[0]);
        settings_.PciDevice = DecimalByte(location[1]);
        settings_.PciFunction = DecimalByte(location[2]);
    }
    settings_.OptPciRom = true;
}

void CommandLine::SetCtFlash(std::span<const std::string> port_word) {
    settings_.CtPort = CtFlashPort(port_word.empty() ? nullptr : &port_word[0]);
    settings_.OptCtFlash = true;
}

void CommandLine::SetMono() {
    settings_.OptMono = true;
    output_.Screen().SetMono(true);
}

void CommandLine::StartLog() {
    output_.Logger().Enable();
    output_.Logger().LogStart();
    if (!machine_line_.empty()) output_.Logger().LogLine(machine_line_);
}

void CommandLine::SetRepair() {
    if (!settings_.OptForce) Fatal(MessageId::RepairNeedsForce);
    if (!Repairable(*settings_.OptForce)) Fatal(MessageId::RepairOnlyWinbondSst);
    settings_.OptRepair = true;
}

void CommandLine::SaveCmos(const std::string& name) {
    settings_.OptCmos = true;
    if (actions_.save_cmos) actions_.save_cmos(name);
}

void CommandLine::RestoreCmos(const std::string& name) {
    settings_.OptCmos = true;
    if (actions_.restore_cmos) actions_.restore_cmos(name);
}

void CommandLine::ClearCmos() {
    settings_.OptCmos = true;
    if (actions_.clear_cmos) actions_.clear_cmos();
}

// Each digit shifts the value left by four bits, so of a longer number the
// last eight digits count. An address of 0 is no address: the chip's own.
void CommandLine::SetBase(const std::string& digits) {
    uint32_t value = 0;
    for (char c : digits) value = (value << 4) + ParseHex(std::string_view(&c, 1));
    settings_.BaseOverride = value == 0 ? std::nullopt : std::optional<uint32_t>(value);
}

}  // namespace romsmith::shell
