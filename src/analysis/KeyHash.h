#pragma once
// The hash of a table's keys, and the hash by which samples of keys pick.

#include <cstdint>
#include <cstring>
#include <string_view>

// The tables' hash, keyed per process by words drawn at random: the same key hashes alike in
// every table of a run, and differently in the next run, and no keys hash alike but by
// chance, whatever their bytes.
std::uint64_t KeyHash(std::string_view key);
// The same hash under fixed words and `seed`: the same in every process, for what is written
// to files; keys can be made to hash alike under it.
std::uint64_t KeyHash(std::string_view key, std::uint64_t seed);
// A key hash stirred once more, so that its top bits, by which the samples of keys are
// picked, depend on all of the key's bytes as evenly as its low bits do.
inline std::uint64_t SampleBits(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 33);
}
// The bits by which the samples of keys pick: the same in every process, so that samples
// gathered by separate runs (partial results) merge. A sample is no table to pile keys up
// in; the tables' own hashes keep their seed per process.
inline constexpr std::uint64_t SampleSeed = 0x6A09E667F3BCC908ULL;
inline std::uint64_t SampleHash(std::string_view key) {
    return SampleBits(KeyHash(key, SampleSeed));
}

// The eight and the four bytes at `p` as one word, wherever they lie: keys are read so.
inline std::uint64_t Load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
inline std::uint64_t Load32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}
