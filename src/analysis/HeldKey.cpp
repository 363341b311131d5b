/*
 * Cuts overlong keys to a prefix with a 17-byte tail and reads them back; size alone tells the two
 * kinds apart, as a cut key still exceeds WrittenKeyBytes.
 */
#include "analysis/HeldKey.h"

#include "analysis/TrafficTable.h"
#include "core/Utf8.h"

std::string_view HeldKey(std::string_view key, std::string& scratch) {
    if (key.size() <= WrittenKeyBytes)
        return key;
    scratch.assign(Utf8Prefix(key, WrittenKeyBytes));
    scratch.push_back('\0');
    // The same in every process, so that partial results hold the same keys; little-endian
    // on every machine.
    for (const std::uint64_t value : {KeyHash(key, SampleSeed), std::uint64_t{key.size()}})
        for (int byte = 0; byte < 8; ++byte)
            scratch.push_back(static_cast<char>(value >> (8 * byte)));
    // The view points into `scratch`, so it lasts only until that string changes.
    return scratch;
}

std::uint64_t KeyBytes(std::string_view held) {
    if (held.size() <= WrittenKeyBytes)
        return held.size();
    std::uint64_t length = 0;
    // Highest byte first: hex 70 11 01 and five zeros give 1, 273, then 70000.
    for (int byte = 7; byte >= 0; --byte)
        length = length << 8 | static_cast<unsigned char>(held[held.size() - 8 + byte]);
    return length;
}

// HeldKeyTail must match the 1 + 8 + 8 bytes that HeldKey appends.
std::string_view HeldText(std::string_view held) {
    return held.size() <= WrittenKeyBytes ? held : held.substr(0, held.size() - HeldKeyTail);
}

std::string WrittenKey(std::string_view held) {
    return held.size() <= WrittenKeyBytes ? std::string(held) : std::string(HeldText(held)) + "...";
}
