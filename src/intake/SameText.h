#pragma once
// Letter-case-blind comparison of paths and file extensions.

#include <algorithm>
#include <string_view>

// Whether the texts are equal when the letters A-Z and a-z are taken as the same; other
// bytes must match exactly.
inline bool SameText(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}
