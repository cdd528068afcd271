#pragma once
// A key of the PC keyboard as the host feeds it to the emulated keyboard: a
// named key, or a character typed on a US keyboard, and the set-1 scan codes
// its press and release send.
#include <optional>
#include <string_view>

#include "dos_runtime/key_source.h"

namespace romsmith::host {

enum class KeyName {
    Character,  // a printable character (20h-7Eh), typed with Shift when needed,
                // or a code page 437 character of 80h-FFh, typed as Alt and
                // the digits of its code on the numeric keypad
    Escape,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
};

struct Key {
    KeyName name = KeyName::Character;
    char character = 0;  // for KeyName::Character only: the code page 437 code

    static Key Named(KeyName name) { return Key{name, 0}; }
    static Key Char(char character) { return Key{KeyName::Character, character}; }
    bool operator==(const Key&) const = default;
};

// The key that types a character: printable ASCII, and the control
// characters that have a key of their own (CR and LF are Enter, HT Tab, BS
// and DEL Backspace, ESC Escape). Others (non-ASCII bytes among them) have no
// key on a US keyboard.
std::optional<Key> KeyForCharacter(char character);

// The key that types a character of a UTF-8 terminal or text: as above for
// ASCII; a character code page 437 has in its upper half is typed by its
// code. None for the characters code page 437 lacks: typing another
// character in their place would change a file name unseen.
std::optional<Key> KeyForUnicode(char32_t character);

// A key-script name (ESC, ENTER, TAB, BKSP, UP, DOWN, LEFT, RIGHT, HOME, END,
// PGUP, PGDN, DEL, F1..F10), in any letter case.
std::optional<KeyName> KeyNameFromText(std::string_view text);

// Press and release codes: Shift (2Ah/AAh) around shifted characters, E0h
// before each code of the grey cursor and editing keys, release = press | 80h.
// A Character key of 80h-FFh presses Alt, types the decimal digits of its
// code on the numeric keypad and lets Alt go. One of 00h-1Fh or 7Fh gives an
// empty stroke.
dos_runtime::KeyStroke ToKeyStroke(const Key& key);

}  // namespace romsmith::host
