#include "analysis/KeyHash.h"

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

// Drawn once a process from the system's random source: which keys share a slot differs from
// run to run, so nobody who writes into a log can prepare keys that pile up in one place.
std::uint64_t DrawHashSeed() {
    std::random_device source;
    return static_cast<std::uint64_t>(source()) << 32 ^ source();
}

const std::uint64_t ProcessHashSeed = DrawHashSeed();

} // namespace

std::uint64_t KeyHash(std::string_view key) {
    return KeyHash(key, ProcessHashSeed);
}

std::uint64_t KeyHash(std::string_view key, std::uint64_t seed) {
    // Sixteen bytes a step, folded by one wide multiply; the last one to sixteen bytes are
    // read as two words that may overlap. Every byte counts, and the low bits, which pick
    // the slot, depend on all of them and on the seed.
    constexpr std::uint64_t k0 = 0xA0761D6478BD642FULL;
    constexpr std::uint64_t k1 = 0xE7037ED1A0B428DBULL;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t state = k0 ^ key.size() ^ seed;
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
