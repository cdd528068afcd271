/*
 * Keeps the shell's texts as views in numbered slots: a registered fill routine writes them
 * through SetMessage and the getters copy them out. The slots own no characters, so the texts must
 * outlive the catalogue.
 */
#include "shell/message_catalogue.h"

namespace romsmith::shell {

bool MessageCatalogue::RegisterLanguage(std::string_view name, FillRoutine fill) {
    if (languages_.size() >= kMaxLanguages) return false;
    languages_.push_back(Language{name, fill});
    return true;
}

std::string MessageCatalogue::LanguageName(uint8_t number) const {
    if (number < 1 || number > languages_.size()) return {};
    return std::string(languages_[number - 1].name);
}

void MessageCatalogue::SelectLanguage(uint8_t number) {
    if (number < 1 || number > languages_.size()) return;
    // A slot this routine does not set keeps what it held before.
    languages_[number - 1].fill(*this);
}

void MessageCatalogue::SetMessage(MessageId id, std::string_view text) {
    const uint16_t number = MessageNumber(id);
    if (number < 1 || number > kSlots) return;
    slots_[number] = text.substr(0, 255);
}

std::string MessageCatalogue::GetMessage(MessageId id) const {
    const uint16_t number = MessageNumber(id);
    if (number < 1 || number > kSlots) return {};
    return std::string(slots_[number]);
}

char MessageCatalogue::YesKey() const {
    auto keys = slots_[MessageNumber(MessageId::YesNoKeys)];
    // With "JN" the keys are J and N; an unset slot gives Y here and N in NoKey.
    return keys.size() > 0 ? keys[0] : 'Y';
}

char MessageCatalogue::NoKey() const {
    auto keys = slots_[MessageNumber(MessageId::YesNoKeys)];
    return keys.size() > 1 ? keys[1] : 'N';
}

void RegisterLanguages(MessageCatalogue& catalogue) { catalogue.RegisterLanguage("English", FillEnglish); }

}  // namespace romsmith::shell
