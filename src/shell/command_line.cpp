/*
 * Turns the words of the command line into settings, working from left to right. Read draws the
 * banner, settles the language, runs the option loop and finally compares the backup and image
 * names. Some options act or end the run as soon as they are met, so the order of the words
 * matters. IgnoredWords walks the same words by the same rules without acting on them, so a new
 * option or a changed parameter rule has to go into both loops.
 */
#include "shell/command_line.h"

#include <filesystem>
#include <system_error>

#include <cstdint>
#include <initializer_list>

#include "platform/conversions.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {

constexpr size_t kMaxOptionLength = 127;

bool StartsWithSwitch(std::string_view word) {
    return !word.empty() && (word[0] == '-' || word[0] == '/');
}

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

}  // namespace

std::string NormalizeOption(std::string_view word) {
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return {};
    return UpperCase(word.substr(1));
}

std::vector<std::string> IgnoredWords(const std::vector<std::string>& words, int language_count) {
    std::vector<std::string> ignored;
    size_t i = 0;
    if (!words.empty()) {
        const std::string first = NormalizeOption(words[0]);
        // A first word such as /0 makes SelectLanguage list the languages and end the run, so
        // nothing after it would be passed over.
        if (!first.empty() && first[0] == '0') return ignored;
        // With three languages, /2 is consumed as the language switch and the walk starts at the
        // second word; /7 stays an ordinary word and is reported.
        if (!first.empty() && first[0] >= '1' && first[0] - '0' <= language_count) i = 1;
    }
    // Both helpers hold i by reference and so look ahead from the current word; they do not
    // advance it.
    auto word_after = [&](size_t k) -> const std::string* { return i + k < words.size() ? &words[i + k] : nullptr; };
    auto parameter_follows = [&] { return word_after(1) && !StartsWithSwitch(*word_after(1)); };
    // Needed by -REPAIR below, which is accepted or refused by the id given before it.
    std::string forced;  // the -FORCE number as written, none yet
    for (; i < words.size(); ++i) {
        const std::string n = NormalizeOption(words[i]).substr(0, kMaxOptionLength);
        if (n == "H" || n == "?" || n == "CHIPLIST") return ignored;
        // The word after these options is their parameter whatever it starts with, so "-SAVE -LOG"
        // names a file -LOG and does not switch logging on.
        if (n == "E" || n == "SAVE" || n == "CMOSS" || n == "CMOSR") {
            if (!word_after(1)) return ignored;
            ++i;
        } else if (n == "PCIROM") {
            // Without a plain word behind it -PCIROM stands alone and the next word is read as an
            // option. With one, all three numbers must be there, or the option loop would stop
            // with an error.
            if (parameter_follows()) {
                if (!word_after(2) || StartsWithSwitch(*word_after(2)) || !word_after(3) ||
                    StartsWithSwitch(*word_after(3)))
                    return ignored;
                i += 3;
            }
        } else if (n == "CTFLASH") {
            if (parameter_follows()) ++i;
        } else if (n == "FORCE") {
            if (!word_after(1) || word_after(1)->size() != 4 || !AllHexDigits(*word_after(1))) return ignored;
            forced = UpperCase(*word_after(1));
            ++i;
        } else if (n == "REPAIR") {
            // The first two digits are the high byte that ReadOptions tests: BF12 passes, 1234
            // ends the walk, and so does a missing -FORCE.
            if (forced.rfind("BF", 0) != 0 && forced.rfind("DA", 0) != 0) return ignored;
        } else if (n == "BASE") {
            if (!word_after(1) || word_after(1)->size() < 5 || !AllHexDigits(*word_after(1))) return ignored;
            ++i;
        } else if (n != "AMI" && n != "ASUS" && n != "MONO" && n != "LOG" && n != "UNLOCK" &&
                   n != "CMOSC" && n != "QUIT" && n != "REBOOT") {
            // Kept as typed, not in upper case. Words without a switch character arrive here too,
            // because their normalized form is empty.
            ignored.push_back(words[i]);
        }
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
    if (!settings_.OptSave || !settings_.EmergencyMode) return;
    std::error_code error;
    // Equal names are caught even when no such file exists yet; equivalent then finds one file
    // under two spellings. The error_code form makes a failed lookup, such as a backup not yet
    // created, count as different instead of throwing.
    const bool same = settings_.SaveFileName == settings_.EmergencyFile ||
                      std::filesystem::equivalent(settings_.SaveFileName, settings_.EmergencyFile, error);
    if (same) {
        output_.ShowFatal("-SAVE " + settings_.SaveFileName + " names the image that -E flashes: nothing done");
    }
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

// Each branch that takes parameters moves i onto the last one, and the loop's own step then goes
// to the next word. Fatal does not return, so code after a failed check can rely on the parameter
// being present.
void CommandLine::ReadOptions(const std::vector<std::string>& words, size_t first) {
    size_t i = first;
    // The next word as written, when there is one.
    auto next_word = [&]() -> const std::string* { return i + 1 < words.size() ? &words[i + 1] : nullptr; };
    auto take_file_name = [&](const char* option) -> std::string {
        const std::string* word = next_word();
        if (!word) Fatal(MessageId::MissingFileName, option);
        ++i;
        return *word;
    };
    // The image and backup names hold up to 127 characters; a longer one is
    // refused whole, never cut to another file's name.
    auto take_short_file_name = [&](const char* option) -> std::string {
        std::string name = take_file_name(option);
        // Checked only for -E and -SAVE; the CMOS options use take_file_name directly and have no
        // length limit here. A name of 127 characters is accepted, one of 128 ends the run.
        if (name.size() > kLongestFileName) {
            output_.ShowFatal("File name after -" + std::string(option) + " is longer than " +
                              std::to_string(kLongestFileName) + " characters: " + name);
        }
        return name;
    };

    for (; i < words.size(); ++i) {
        std::string n = NormalizeOption(words[i]).substr(0, kMaxOptionLength);
        if (n.empty()) continue;
        if (n == "E") {
            settings_.EmergencyFile = take_short_file_name("E");
            settings_.EmergencyMode = true;
        } else if (n == "H" || n == "?") {
            ShowHelp();
        } else if (n == "PCIROM") {
            const std::string* word = next_word();
            if (word && !StartsWithSwitch(*word)) {
                const std::string* device = i + 2 < words.size() ? &words[i + 2] : nullptr;
                const std::string* function = i + 3 < words.size() ? &words[i + 3] : nullptr;
                // The bus number alone is not enough: device and function must follow as plain
                // words, and only then are all three stored.
                if (!device || StartsWithSwitch(*device) || !function || StartsWithSwitch(*function))
                    Fatal(MessageId::PciRomParameters);
                settings_.PciBus = DecimalByte(*word);
                settings_.PciDevice = DecimalByte(*device);
                settings_.PciFunction = DecimalByte(*function);
                i += 3;
            }
            settings_.OptPciRom = true;
        } else if (n == "CTFLASH") {
            uint32_t port = 0;
            const std::string* word = next_word();
            if (word && !StartsWithSwitch(*word)) {
                port = ParseHex(*word);
                ++i;
            }
            // Rounds down to a multiple of four, so 223h becomes 220h. A result outside 200h to
            // 3FCh becomes 0, the same value as when no port is given: 1F0h is stored as 0.
            port &= 0xFFFC;
            if (port < 0x200 || port > 0x3FC) port = 0;
            settings_.CtPort = uint16_t(port);
            settings_.OptCtFlash = true;
        } else if (n == "AMI") {
            settings_.OptAmi = true;
        } else if (n == "ASUS") {
            settings_.OptAsus = true;
        } else if (n == "MONO") {
            settings_.OptMono = true;
            output_.Screen().SetMono(true);
        } else if (n == "LOG") {
            // Logging starts at this word and not after the loop, so it is already on for CMOS
            // options further to the right.
            output_.Logger().Enable();
            output_.Logger().LogStart();
            if (!machine_line_.empty()) output_.Logger().LogLine(machine_line_);
        } else if (n == "CHIPLIST") {
            ShowChipList();
        } else if (n == "FORCE") {
            const std::string* word = next_word();
            // Exactly four digits, so the value fits the 16-bit id without loss.
            if (!word || word->size() != 4 || !AllHexDigits(*word)) Fatal(MessageId::ForceNeedsFourHexDigits);
            settings_.ForcedId = uint16_t(ParseHex(*word));
            settings_.OptForce = true;
            ++i;
        } else if (n == "REPAIR") {
            // OptForce is set only once -FORCE has been read, so -FORCE must stand to the left of
            // -REPAIR. The maker is the high byte of the id: BF12h gives BFh and is accepted.
            if (!settings_.OptForce) Fatal(MessageId::RepairNeedsForce);
            uint8_t maker = uint8_t(settings_.ForcedId >> 8);
            if (maker != 0xBF && maker != 0xDA) Fatal(MessageId::RepairOnlyWinbondSst);
            settings_.OptRepair = true;
        } else if (n == "UNLOCK") {
            settings_.OptUnlock = true;
        } else if (n == "SAVE") {
            settings_.SaveFileName = take_short_file_name("SAVE");
            settings_.OptSave = true;
        } else if (n == "CMOSS") {
            std::string name = take_file_name("CMOSS");
            settings_.OptCmos = true;
            // Runs at once, before later words are read, so "-CMOSS a -CMOSC" saves the registers
            // and then clears them. OptCmos is set even when no action is supplied.
            if (actions_.save_cmos) actions_.save_cmos(name);
        } else if (n == "CMOSR") {
            std::string name = take_file_name("CMOSR");
            settings_.OptCmos = true;
            if (actions_.restore_cmos) actions_.restore_cmos(name);
        } else if (n == "CMOSC") {
            settings_.OptCmos = true;
            if (actions_.clear_cmos) actions_.clear_cmos();
        } else if (n == "QUIT") {
            settings_.OptQuit = true;
        } else if (n == "REBOOT") {
            settings_.OptReboot = true;
        } else if (n == "BASE") {
            const std::string* word = next_word();
            if (!word || word->size() < 5 || !AllHexDigits(*word)) Fatal(MessageId::BaseNeedsFiveHexDigits);
            uint32_t value = 0;
            // Each digit shifts the value by four bits, so F0000 gives F0000h. There is no upper
            // length limit; beyond eight digits only the last eight remain in the 32 bits.
            for (char c : *word) value = (value << 4) + ParseHex(std::string_view(&c, 1));
            settings_.BaseOverride = value;
            ++i;
        }
    }
}

}  // namespace romsmith::shell
