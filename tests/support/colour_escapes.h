#pragma once
// Reads the select-graphic-rendition sequences (ESC [ ... m) of what a
// terminal was sent or shows: which of them set a colour, which reverse video.
#include <string>
#include <string_view>
#include <vector>

namespace romsmith::testing_support {

// The parameters of every ESC [ ... m in text, "" for ESC [ m.
inline std::vector<std::string> GraphicRenditionParameters(std::string_view text) {
    std::vector<std::string> parameters;
    for (size_t at = text.find("\x1B["); at != std::string_view::npos; at = text.find("\x1B[", at + 1)) {
        size_t end = at + 2;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
        if (end >= text.size() || text[end] != 'm') continue;
        std::string_view list = text.substr(at + 2, end - at - 2);
        size_t start = 0;
        while (true) {
            const size_t semicolon = list.find(';', start);
            parameters.emplace_back(list.substr(start, semicolon - start));
            if (semicolon == std::string_view::npos) break;
            start = semicolon + 1;
        }
    }
    return parameters;
}

// Foreground or background colours, plain, bright, 256 or direct (30-38,
// 40-48, 90-107); 39 and 49, back to the terminal's own colours, set none.
inline bool SetsAColour(std::string_view text) {
    for (const std::string& parameter : GraphicRenditionParameters(text)) {
        if (parameter.empty() || parameter.size() > 3) continue;
        const int code = std::stoi(parameter);
        if ((code >= 30 && code <= 38) || (code >= 40 && code <= 48) || (code >= 90 && code <= 107)) return true;
    }
    return false;
}

// Reverse video, not to be mistaken for a colour number after 38;5 or 48;5.
inline bool SetsReverseVideo(std::string_view text) {
    const std::vector<std::string> parameters = GraphicRenditionParameters(text);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i] == "38" || parameters[i] == "48") {
            i += i + 1 < parameters.size() && parameters[i + 1] == "2" ? 4u : 2u;
        } else if (parameters[i] == "7") {
            return true;
        }
    }
    return false;
}

}  // namespace romsmith::testing_support
