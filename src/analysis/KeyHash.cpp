#include "analysis/KeyHash.h"

#include <bit>
#include <random>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace {

// The 128-bit product of a and b, its two halves folded into one.
inline std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
#if defined(_MSC_VER) && !defined(__clang__)
    std::uint64_t high;
    const std::uint64_t low = _umul128(a, b, &high);
    return low ^ high;
#else
    __extension__ using TUint128 = unsigned __int128;
    const TUint128 product = static_cast<TUint128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#endif
}

// What the bytes of a key are mixed with. A key whose words equal these zero a product and
// drop what came before them, so that many keys could be made to hash alike; the tables'
// words are drawn once a process from the system's random source, so nobody who writes into
// a log can know them.
struct THashKey {
    std::uint64_t Mix0;
    std::uint64_t Mix1;
    std::uint64_t Seed;
};

// The words that the hashes written to files use, the same in every process.
constexpr THashKey PublicHashKey{0xA0761D6478BD642FULL, 0xE7037ED1A0B428DBULL, 0};

THashKey DrawHashKey() {
    std::random_device source;
    const auto word = [&] { return static_cast<std::uint64_t>(source()) << 32 ^ source(); };
    THashKey drawn{};
    // A word of few set bits would mix little in; such draws are drawn again.
    const auto mixes = [](std::uint64_t w) { return std::popcount(w) >= 16; };
    do
        drawn.Mix0 = word();
    while (!mixes(drawn.Mix0));
    do
        drawn.Mix1 = word();
    while (!mixes(drawn.Mix1));
    drawn.Seed = word();
    return drawn;
}

const THashKey ProcessHashKey = DrawHashKey();

// Sixteen bytes a step, folded by one wide multiply; the last one to sixteen bytes are read
// as two words that may overlap. Every byte counts, and the low bits, which pick the slot,
// depend on all of them and on the key.
std::uint64_t HashUnder(std::string_view key, const THashKey& hashKey) {
    const std::uint64_t k0 = hashKey.Mix0;
    const std::uint64_t k1 = hashKey.Mix1;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t state = k0 ^ key.size() ^ hashKey.Seed;
    for (; n > 16; p += 16, n -= 16)
        state = Fold(Load64(p) ^ k1, Load64(p + 8) ^ state);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]) << 16 | static_cast<unsigned char>(p[n / 2]) << 8 |
            static_cast<unsigned char>(p[n - 1]);
    }
    const std::uint64_t hash = Fold(a ^ k1 ^ n, Fold(b ^ k0, state ^ k1));
    return hash == 0 ? 1 : hash;
}

} // namespace

std::uint64_t KeyHash(std::string_view key) {
    return HashUnder(key, ProcessHashKey);
}

std::uint64_t KeyHash(std::string_view key, std::uint64_t seed) {
    THashKey hashKey = PublicHashKey;
    hashKey.Seed = seed;
    return HashUnder(key, hashKey);
}
