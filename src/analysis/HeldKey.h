#pragma once
// Keys too long to be a page, host or agent, held cut.

#include <cstdint>
#include <string>
#include <string_view>

// A key longer than WrittenKeyBytes is no page, host or agent but a flood of bytes. The tables
// hold it cut there (never inside a UTF-8 sequence), followed by a zero byte, a hash of the
// whole key and its length (HeldKeyTail bytes), so that keys that differ past the cut stay
// apart and a table never holds a line's length over again; `scratch` keeps the bytes of a
// key so held.
std::string_view HeldKey(std::string_view key, std::string& scratch);
// The length of the key that `held` stands for.
std::uint64_t KeyBytes(std::string_view held);
// The bytes of the key that `held` holds: a held key's cut.
std::string_view HeldText(std::string_view held);
// A key as the report data, the JSON and the CSV files write it: a held key as its cut
// followed by "...".
std::string WrittenKey(std::string_view held);
