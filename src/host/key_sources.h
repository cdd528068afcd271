#pragma once
// The three places the emulated keyboard takes its keys from: a key script,
// standard input that is not a terminal, and the terminal itself. Each calls
// its "before wait" step first on every request for a key, so the host can
// show the screen (and trace it) at each moment the program waits.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos_runtime/key_source.h"
#include "host/key.h"

namespace romsmith::host {

class TerminalRenderer;

using BeforeWait = std::function<void()>;

class ScriptKeySource : public dos_runtime::KeySource {
public:
    explicit ScriptKeySource(std::vector<Key> keys, BeforeWait before_wait = {});
    // The next key of the script; nullopt once it has run out.
    std::optional<dos_runtime::KeyStroke> NextKey() override;
    std::string WhyNoKey() const override { return ended_ ? "the key script ended" : ""; }

private:
    std::vector<Key> keys_;
    size_t next_ = 0;
    bool ended_ = false;
    BeforeWait before_wait_;
};

// Bytes of a pipe or file, typed as characters: a line end ("\n", "\r\n" or
// a lone "\r") is Enter. UTF-8 characters beyond ASCII are typed by their
// code page 437 code. Characters no key types (most control characters,
// those code page 437 lacks) and bytes of no UTF-8 character are passed over. The end of input is the end of the keys,
// and so is a wait that interrupted (when given) reports as asked to end.
class StdinKeySource : public dos_runtime::KeySource {
public:
    explicit StdinKeySource(int descriptor = 0, BeforeWait before_wait = {}, std::function<bool()> interrupted = {});
    static constexpr int kInterruptCheckMs = 100;
    std::optional<dos_runtime::KeyStroke> NextKey() override;
    std::string WhyNoKey() const override { return ended_ ? "input ended" : ""; }

private:
    std::optional<char> NextByte();
    // The key of the UTF-8 character that starts with lead (its other bytes
    // follow), or none.
    std::optional<Key> MultiByteCharacter(char lead);

    int descriptor_;
    BeforeWait before_wait_;
    std::function<bool()> interrupted_;
    std::vector<char> buffer_;
    size_t buffer_end_ = 0;
    size_t next_ = 0;
    bool ended_ = false;
    bool after_carriage_return_ = false;
    std::optional<char> put_back_;  // read past the end of a broken character
};

// What one result of the terminal's key reader means.
struct TerminalInput {
    // Refuse: a character the keyboard cannot type (code page 437 lacks
    // it); the terminal's bell says it was not taken.
    enum class Kind { Key, Break, Resize, Ignore, Refuse };
    Kind kind = Kind::Ignore;
    Key key;
    bool operator==(const TerminalInput&) const = default;
};

// function_key: the code is one of curses' KEY_ codes, else a character
// (Unicode). Ctrl-C is Break, the program's Ctrl-Break. A character beyond
// ASCII is the key that types its code page 437 code, when there is one.
TerminalInput ClassifyTerminalInput(bool function_key, unsigned code);

// Keys from the terminal a started TerminalRenderer holds, read as wide
// characters; characters beyond ASCII only in a UTF-8 locale.
class TerminalKeySource : public dos_runtime::KeySource {
public:
    explicit TerminalKeySource(TerminalRenderer& renderer, BeforeWait before_wait = {});
    // Waits for a key; nullopt for Ctrl-C or when the terminal's input ends.
    std::optional<dos_runtime::KeyStroke> NextKey() override;
    std::string WhyNoKey() const override { return why_no_key_; }
    // Between key waits (while the chip is written): true when a Ctrl-C is
    // among what was typed meanwhile; the other keys stay for the next wait.
    bool TakeTypedBreak();

private:
    bool EscapeSequenceFollows();
    TerminalRenderer& renderer_;
    BeforeWait before_wait_;
    std::string why_no_key_;
};

}  // namespace romsmith::host
