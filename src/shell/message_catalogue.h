#pragma once
// Every text the shell shows in a language, by its id (message_id.h). A
// language unit registers its name and a fill routine; the selected language
// fills the catalogue once, before the first text is asked for.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message_id.h"

namespace romsmith::shell {

class MessageCatalogue {
public:
    static constexpr uint16_t kSlots = 150;
    static constexpr uint8_t kMaxLanguages = 5;
    using FillRoutine = void (*)(MessageCatalogue&);

    // False when the language list is full.
    bool RegisterLanguage(std::string_view name, FillRoutine fill);
    uint8_t LanguageCount() const { return uint8_t(languages_.size()); }
    std::string LanguageName(uint8_t number) const;
    void SelectLanguage(uint8_t number);

    // Numbers outside 1..150 are ignored.
    void SetMessage(MessageId id, std::string_view text);
    // A number no language sets gives the empty text.
    std::string GetMessage(MessageId id) const;

    // The two answer keys of every yes/no question: the first and second
    // character of YesNoKeys.
    char YesKey() const;
    char NoKey() const;

private:
    struct Language {
        std::string_view name;
        FillRoutine fill;
    };
    std::array<std::string_view, kSlots + 1> slots_{};
    std::vector<Language> languages_;
};

// The languages of this build, registered in their fixed order.
void RegisterLanguages(MessageCatalogue& catalogue);
void FillEnglish(MessageCatalogue& catalogue);

}  // namespace romsmith::shell
