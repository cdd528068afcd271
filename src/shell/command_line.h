#pragma once
// Start-up up to the end of the command line: banner, language switch,
// option loop with its parameter rules, help screen and chip list.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "shell/shell_output.h"

namespace romsmith::shell {

// "-x" or "/x" with at least two characters: the rest in upper case;
// anything else: empty (matches no option).
std::string NormalizeOption(std::string_view word);

// The port -CTFLASH gives the card's page register: the word after the
// option unless that is a switch, read as hexadecimal on a 4-port boundary;
// a port outside 200h-3FCh, or none given, is 0 (the card is searched
// for). next_word is null at the end of the words.
uint16_t CtFlashPort(const std::string* next_word);

// The words the option loop will pass over without a message: words that
// match no option, and words without a leading "-" or "/" that no option
// takes as its parameter. Reading stops where the loop would end the run
// (help, chip list, language list, an option error). language_count is the
// number of registered languages.
std::vector<std::string> IgnoredWords(const std::vector<std::string>& words, int language_count);

// The actions of the options that act while the command line is read.
struct CommandLineActions {
    std::function<bool()> list_chips;  // writes the chip list; false when stopped
    std::function<void(const std::string& name)> save_cmos;
    std::function<void(const std::string& name)> restore_cmos;
    std::function<void()> clear_cmos;
    std::function<void()> flush_keyboard;
};

class CommandLine {
public:
    CommandLine(ShellOutput& output, Settings& settings, MessageCatalogue& catalogue, CommandLineActions actions,
                std::string version)
        : output_(output),
          settings_(settings),
          catalogue_(catalogue),
          actions_(std::move(actions)),
          version_(std::move(version)) {}

    // Steps 3 to 9 of the start: redirection test, banner, language, options.
    // Returns when the main flow is to take over; ends the program itself for
    // the help screen, the language list, the chip list and option errors.
    void Read(const std::vector<std::string>& words);

    // Said after the banner (transcript) and after the log's start line.
    void SetMachineLine(std::string line) { machine_line_ = std::move(line); }

    void ShowBanner();
    [[noreturn]] void ShowHelp();
    [[noreturn]] void ListLanguages();
    [[noreturn]] void ShowChipList();

    // What follows an option word on the command line.
    enum class Parameter {
        None,
        FileName,       // the next word, whatever it is
        PciLocation,    // none, or three words without "-" or "/": bus, device, function
        OptionalPort,   // the next word when it has no "-" or "/"
        FourHexDigits,  // exactly four
        FiveHexDigits,  // at least five
    };
    enum class Ends { Nothing, Run };  // Run: the option ends the program

    // One row per option: its word (upper case), its parameter, what it
    // sets or does with the parameter's words.
    struct Option {
        std::string_view word;
        Parameter parameter;
        void (*apply)(CommandLine& line, std::span<const std::string> parameter);
        Ends ends = Ends::Nothing;
    };

    // The option a word names ("-x" or "/x", any case); nullptr for none.
    static const Option* FindOption(const std::string& word);
    // The option a mistyped word most likely meant, written with the word's
    // own switch character (-SAV: -SAVE); empty when none is near.
    static std::string NearestOption(const std::string& word);

private:
    friend std::vector<std::string> IgnoredWords(const std::vector<std::string>& words, int language_count);
    static std::span<const Option> Options();

    size_t SelectLanguage(const std::vector<std::string>& words);
    void ReadOptions(const std::vector<std::string>& words, size_t first);
    [[noreturn]] void RefuseParameter(const Option& option);
    void RefuseBackupOverImage();
    static constexpr size_t kLongestFileName = 127;
    [[noreturn]] void Fatal(MessageId message, std::string_view suffix = {});

    std::string ShortFileName(std::string_view option, const std::string& name);
    void SetPciRom(std::span<const std::string> location);
    void SetCtFlash(std::span<const std::string> port_word);
    void SetMono();
    void StartLog();
    void SetRepair();
    void SaveCmos(const std::string& name);
    void RestoreCmos(const std::string& name);
    void ClearCmos();
    void SetBase(const std::string& digits);

    ShellOutput& output_;
    Settings& settings_;
    MessageCatalogue& catalogue_;
    CommandLineActions actions_;
    std::string version_;
    std::string machine_line_;
};

}  // namespace romsmith::shell
