#pragma once
// Letter-case-blind comparison: only the letters A-Z and a-z are taken as the same; every
// other byte must match exactly. Paths, file extensions, settings names and the markers
// searched for in user agents all compare this way.

#include <algorithm>
#include <string>
#include <string_view>

inline char FoldLetter(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return FoldLetter(x) == FoldLetter(y); });
}

// The text with A-Z as a-z: two texts are SameText exactly when these are equal.
inline std::string FoldedText(std::string_view text) {
    std::string folded(text);
    std::ranges::transform(folded, folded.begin(), FoldLetter);
    return folded;
}

// Whether `text` holds `lowerPart`, which is written in lower case already.
inline bool ContainsText(std::string_view text, std::string_view lowerPart) {
    return std::search(text.begin(), text.end(), lowerPart.begin(), lowerPart.end(),
                       [](char x, char y) { return FoldLetter(x) == y; }) != text.end();
}
