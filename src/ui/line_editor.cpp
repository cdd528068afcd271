#include "ui/line_editor.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "ui/file_selector.h"

namespace romsmith {
namespace {

class LineEditor {
public:
    LineEditor(ConsoleKit& kit, std::string_view default_text, uint8_t max_length)
        : kit_(kit),
          console_(kit.Screen()),
          default_(default_text),
          max_length_(max_length),
          position_(0),
          start_column_(console_.Cursor().column),
          start_row_(console_.Cursor().row),
          untouched_(!default_.empty()) {
        SetText(default_text);
    }

    std::string Run();

private:
    // Text index i sits that many cells after the start, continuing on the
    // next row past column 80, as the written text does.
    void PlaceCursor(size_t index);
    // Writes the text from index on, then blanks over cells it left behind.
    void RewriteFrom(size_t index, size_t blanks);
    void TypeCharacter(char character);
    void Backspace();
    void Erase(size_t index);
    void ExtendedKey(uint8_t scan);
    void TakeSelectedFile();
    // Names come in and go out as they are on disk (UTF-8); the line shows
    // each character as its code page 437 cell and keeps its bytes.
    void SetText(std::string_view name);
    std::string Name() const;

    ConsoleKit& kit_;
    Console& console_;
    const std::string default_;
    const size_t max_length_;
    std::string text_;                // the cells shown, one per character
    std::vector<std::string> bytes_;  // each character as it goes to disk
    size_t position_;                 // 0-based: the cursor stands before text_[position_]
    const int start_column_;
    const int start_row_;
    bool untouched_;
};

void LineEditor::PlaceCursor(size_t index) {
    const size_t cell = size_t(start_row_ - 1) * TextScreen::kColumns + size_t(start_column_ - 1) + index;
    const size_t row = std::min<size_t>(cell / TextScreen::kColumns, TextScreen::kRows - 1);
    console_.MoveTo({.row = int(row) + 1, .column = int(cell % TextScreen::kColumns) + 1});
}

void LineEditor::RewriteFrom(size_t index, size_t blanks) {
    PlaceCursor(index);
    console_.Write(text_.substr(index) + std::string(blanks, ' '));
    PlaceCursor(position_);
}

void LineEditor::TypeCharacter(char character) {
    if (untouched_) {
        // The first key typed replaces the whole default.
        const size_t shown = text_.size();
        text_.clear();
        bytes_.clear();
        position_ = 0;
        RewriteFrom(0, shown);
        untouched_ = false;
    }
    if (text_.size() >= max_length_) return;
    text_.insert(position_, 1, character);
    bytes_.insert(bytes_.begin() + std::ptrdiff_t(position_), Cp437ToUtf8(uint8_t(character)));
    ++position_;
    RewriteFrom(position_ - 1, 0);
}

void LineEditor::Backspace() {
    if (text_.empty() || position_ == 0) return;
    --position_;
    Erase(position_);
    RewriteFrom(position_, 1);
    untouched_ = false;
}

void LineEditor::ExtendedKey(uint8_t scan) {
    switch (scan) {
        case key::kLeft:
            if (position_ > 0) --position_;
            break;
        case key::kRight:
            if (position_ < text_.size()) ++position_;
            break;
        case key::kHome: position_ = 0; break;
        case key::kEnd: position_ = text_.size(); break;
        case key::kDelete:
            if (position_ < text_.size()) {
                Erase(position_);
                RewriteFrom(position_, 1);
            }
            break;
        default: return;
    }
    PlaceCursor(position_);
    untouched_ = false;
}

void LineEditor::SetText(std::string_view name) {
    text_.clear();
    bytes_.clear();
    for (NameCharacter& character : SplitUtf8(name)) {
        text_.push_back(character.cell);
        bytes_.push_back(std::move(character.bytes));
    }
    position_ = text_.size();
}

std::string LineEditor::Name() const {
    std::string name;
    for (const std::string& character : bytes_) name += character;
    return name;
}

void LineEditor::Erase(size_t index) {
    text_.erase(index, 1);
    bytes_.erase(bytes_.begin() + std::ptrdiff_t(index));
}

void LineEditor::TakeSelectedFile() {
    SetText(SelectFile(kit_));
    PlaceCursor(0);
    console_.Write(text_);
    position_ = text_.size();
    PlaceCursor(position_);
}

std::string LineEditor::Run() {
    Keyboard& keyboard = kit_.Keys();
    keyboard.FlushKeyboardBuffer();
    console_.Write(text_);
    for (;;) {
        const uint8_t character = keyboard.ReadKey();
        switch (character) {
            case key::kEscape: return {};
            case key::kEnter:
                if (!text_.empty() || !default_.empty()) return Name();
                TakeSelectedFile();
                break;
            case key::kBackspace: Backspace(); break;
            case key::kExtended: ExtendedKey(keyboard.ReadKey()); break;
            default:
                if (character >= 0x20) TypeCharacter(char(character));
                break;
        }
    }
}

}  // namespace

std::string LineInput(ConsoleKit& kit, std::string_view default_text, uint8_t max_length) {
    return LineEditor(kit, default_text, max_length).Run();
}

}  // namespace romsmith
