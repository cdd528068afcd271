#include "host/key_sources.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/terminal_renderer.h"
#include "platform/cp437.h"

namespace romsmith::host {
namespace {

constexpr unsigned kCtrlC = 0x03;

void Notify(const BeforeWait& before_wait) {
    if (before_wait) before_wait();
}

}  // namespace

ScriptKeySource::ScriptKeySource(std::vector<Key> keys, BeforeWait before_wait)
    : keys_(std::move(keys)), before_wait_(std::move(before_wait)) {}

std::optional<dos_runtime::KeyStroke> ScriptKeySource::NextKey() {
    Notify(before_wait_);
    ended_ = next_ >= keys_.size();
    if (ended_) return std::nullopt;
    return ToKeyStroke(keys_[next_++]);
}

StdinKeySource::StdinKeySource(int descriptor, BeforeWait before_wait, std::function<bool()> interrupted)
    : descriptor_(descriptor),
      before_wait_(std::move(before_wait)),
      interrupted_(std::move(interrupted)),
      buffer_(4096) {}

std::optional<char> StdinKeySource::NextByte() {
    if (put_back_) return std::exchange(put_back_, std::nullopt);
    if (next_ < buffer_end_) return buffer_[next_++];
    if (ended_) return std::nullopt;
    while (true) {
        // The wait looks up now and then whether the run was asked to end
        // (a signal), so an idle wait on a silent pipe does not outlast it.
        if (interrupted_ && interrupted_()) return std::nullopt;
        pollfd ready{descriptor_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kInterruptCheckMs);
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A read error ends the input as its end does: the program
            // cannot be given keys that never arrive.
            ended_ = true;
            return std::nullopt;
        }
        buffer_end_ = size_t(count);
        next_ = 1;
        return buffer_[0];
    }
}

std::optional<Key> StdinKeySource::MultiByteCharacter(char lead) {
    const auto first = uint8_t(lead);
    const size_t length = (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) return std::nullopt;
    std::string character(1, lead);
    while (character.size() < length) {
        const std::optional<char> byte = NextByte();
        if (!byte) return std::nullopt;
        if ((uint8_t(*byte) & 0xC0) != 0x80) {
            put_back_ = byte;
            return std::nullopt;
        }
        character.push_back(*byte);
    }
    const std::optional<uint8_t> code = Utf8CharacterToCp437(character);
    if (!code) return std::nullopt;
    return Key::Char(char(*code));
}

std::optional<dos_runtime::KeyStroke> StdinKeySource::NextKey() {
    Notify(before_wait_);
    while (std::optional<char> byte = NextByte()) {
        const bool follows_carriage_return = std::exchange(after_carriage_return_, *byte == '\r');
        if (*byte == '\n' && follows_carriage_return) continue;
        const std::optional<Key> key = uint8_t(*byte) >= 0x80 ? MultiByteCharacter(*byte) : KeyForCharacter(*byte);
        if (key) return ToKeyStroke(*key);
    }
    return std::nullopt;
}

TerminalInput ClassifyTerminalInput(bool function_key, unsigned code) {
    using Kind = TerminalInput::Kind;
    auto named = [](KeyName name) { return TerminalInput{Kind::Key, Key::Named(name)}; };
    if (!function_key) {
        if (code == kCtrlC) return {Kind::Break, {}};
        if (std::optional<Key> key = KeyForUnicode(char32_t(code))) return {Kind::Key, *key};
        return {code > 0x7F ? Kind::Refuse : Kind::Ignore, {}};
    }
    switch (code) {
        case KEY_RESIZE: return {Kind::Resize, {}};
        case KEY_UP: return named(KeyName::Up);
        case KEY_DOWN: return named(KeyName::Down);
        case KEY_LEFT: return named(KeyName::Left);
        case KEY_RIGHT: return named(KeyName::Right);
        case KEY_HOME: return named(KeyName::Home);
        case KEY_END: return named(KeyName::End);
        case KEY_PPAGE: return named(KeyName::PageUp);
        case KEY_NPAGE: return named(KeyName::PageDown);
        case KEY_DC: return named(KeyName::Delete);
        case KEY_BACKSPACE: return named(KeyName::Backspace);
        case KEY_ENTER: return named(KeyName::Enter);
        default: break;
    }
    constexpr KeyName kFunctionKeys[10] = {KeyName::F1, KeyName::F2, KeyName::F3, KeyName::F4, KeyName::F5,
                                           KeyName::F6, KeyName::F7, KeyName::F8, KeyName::F9, KeyName::F10};
    for (int n = 1; n <= 10; ++n) {
        if (code == unsigned(KEY_F(n))) return named(kFunctionKeys[n - 1]);
    }
    return {};
}

TerminalKeySource::TerminalKeySource(TerminalRenderer& renderer, BeforeWait before_wait)
    : renderer_(renderer), before_wait_(std::move(before_wait)) {}

// An Escape that the terminal's key table did not turn into a key, with the
// rest of a sequence right behind it (a key this terminal type does not
// describe), is dropped with that rest: taken as Escape it would close the
// menu the user is in.
bool TerminalKeySource::EscapeSequenceFollows() {
    nodelay(stdscr, TRUE);
    wint_t next = 0;
    int result = get_wch(&next);
    if (result == ERR) {
        nodelay(stdscr, FALSE);
        return false;
    }
    // Swallow the sequence: parameters and intermediates up to its final byte.
    while (result != ERR && !(result == OK && next >= 0x40 && next <= 0x7E && next != '[' && next != 'O'))
        result = get_wch(&next);
    nodelay(stdscr, FALSE);
    return true;
}

std::optional<dos_runtime::KeyStroke> TerminalKeySource::NextKey() {
    Notify(before_wait_);
    why_no_key_ = "input ended";
    if (!renderer_.Running()) return std::nullopt;
    while (true) {
        wint_t code = 0;
        const int result = get_wch(&code);
        if (result == ERR) return std::nullopt;
        if (result == OK && code == 0x1B && EscapeSequenceFollows()) continue;
        // Outside a UTF-8 locale the bytes of a character may arrive one
        // by one, each looking like another character: none is typed.
        if (result == OK && code > 0x7F && !renderer_.ShowsUnicode()) {
            renderer_.Bell();
            continue;
        }
        const TerminalInput input = ClassifyTerminalInput(result == KEY_CODE_YES, unsigned(code));
        switch (input.kind) {
            case TerminalInput::Kind::Key: why_no_key_.clear(); return ToKeyStroke(input.key);
            case TerminalInput::Kind::Break: why_no_key_ = "Ctrl-Break (Ctrl-C)"; return std::nullopt;
            case TerminalInput::Kind::Resize: renderer_.Redraw(); break;
            case TerminalInput::Kind::Ignore: break;
            case TerminalInput::Kind::Refuse: renderer_.Bell(); break;
        }
    }
}

bool TerminalKeySource::TakeTypedBreak() {
    if (!renderer_.Running()) return false;
    struct Typed {
        bool function_key;
        wint_t code;
    };
    std::vector<Typed> kept;
    bool typed_break = false;
    nodelay(stdscr, TRUE);
    wint_t code = 0;
    for (int result = get_wch(&code); result != ERR; result = get_wch(&code)) {
        const bool function_key = result == KEY_CODE_YES;
        if (ClassifyTerminalInput(function_key, unsigned(code)).kind == TerminalInput::Kind::Break)
            typed_break = true;
        else
            kept.push_back({function_key, code});
    }
    nodelay(stdscr, FALSE);
    // Each key given back goes in front of the others: the last one first.
    for (auto typed = kept.rbegin(); typed != kept.rend(); ++typed) {
        if (typed->function_key)
            ungetch(int(typed->code));
        else
            unget_wch(wchar_t(typed->code));
    }
    if (typed_break) why_no_key_ = "Ctrl-Break (Ctrl-C)";
    return typed_break;
}

}  // namespace romsmith::host
