#pragma once
// Letter-case-blind comparison of paths and file extensions.

#include <algorithm>
#include <string>
#include <string_view>

inline char FoldLetter(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the texts are equal when the letters A-Z and a-z are taken as the same; other
// bytes must match exactly.
inline bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return FoldLetter(x) == FoldLetter(y); });
}

// The text with A-Z as a-z: two texts are SameText exactly when these are equal.
inline std::string FoldedText(std::string_view text) {
    std::string folded(text);
    std::ranges::transform(folded, folded.begin(), FoldLetter);
    return folded;
}
