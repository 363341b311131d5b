#pragma once
// Reading UTF-8 from outside text, where any byte may come.

#include <cstddef>
#include <cstdint>
#include <string_view>

// U+FFFD, which stands for each byte that is not part of a valid sequence.
inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `text[pos]`, 0 when it is not one (overlong forms,
// surrogates and code points above U+10FFFF included); `code` gets its code point.
std::size_t Utf8Sequence(std::string_view text, std::size_t pos, std::uint32_t& code);

// The text cut to at most `limit` bytes, never inside a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t limit);
