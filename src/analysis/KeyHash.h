#pragma once
// The hash of a table's keys, and the hash by which samples of keys pick.

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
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
// The words a key's bytes are mixed with. A key whose words equal these zero a product and
// drop what came before them, so that many keys could be made to hash alike: words nobody who
// writes into a log can know keep the keys apart.
struct THashKey {
    std::uint64_t Mix0;
    std::uint64_t Mix1;
    std::uint64_t Seed;
};
// The words of the hashes written to files, the same in every process.
inline constexpr THashKey PublicHashKey{0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL, 0};
std::uint64_t KeyHash(std::string_view key, const THashKey& hashKey);

// The words by which the samples of keys picked before they were keyed (partial results and
// states of older formats); anybody can choose keys that it samples, and so steer the
// estimates.
inline constexpr std::uint64_t SampleSeed = 0x6A09E667F3BCC908ULL;
inline constexpr THashKey FixedSampleKey{PublicHashKey.Mix0, PublicHashKey.Mix1, SampleSeed};
// The words of the text of a "SampleKey" setting: any text is a key, the same text the same
// words in every process.
THashKey SampleKeyOf(std::string_view text);
// A hash of the words that tells samples drawn under them apart from those of other words
// without giving the words away: what partial results and states record.
std::uint64_t SampleKeyFingerprint(const THashKey& sampleKey);

// The words by which the samples of keys pick in this process: samples gathered apart (by
// separate runs, on separate servers) merge when they were drawn under the same words. A run
// sets them once at its start, before its threads read, either as they are or as what gives
// them when first needed (quorvane-cli and the desktop program: the "SampleKey" setting, which
// a run that samples nothing and writes no partial result or state leaves alone); none set,
// they are drawn at random for the process. They must not change while a run reads or merges;
// any thread may read them.
void UseSampleKey(const THashKey& sampleKey);
void UseSampleKey(std::function<THashKey()> source);
THashKey CurrentSampleKey();
// What reading a sample drawn under other words than CurrentSampleKey throws: it would not
// merge with the run's.
struct EOtherSampleKey : std::exception {
    const char* what() const noexcept override { return "a sample of another SampleKey"; }
};
// The bits by which the samples of keys pick, under CurrentSampleKey.
std::uint64_t SampleHash(std::string_view key);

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
