#include "analysis/KeyHash.h"

#include <atomic>
#include <bit>
#include <functional>
#include <mutex>
#include <random>
#include <string>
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

// Words from `word`, called until the mixing words have bits enough set: a word of few set
// bits would mix little in.
template <class TWord> THashKey HashKeyFrom(TWord word) {
    const auto mixes = [](std::uint64_t w) { return std::popcount(w) >= 16; };
    THashKey words{};
    do
        words.Mix0 = word();
    while (!mixes(words.Mix0));
    do
        words.Mix1 = word();
    while (!mixes(words.Mix1));
    words.Seed = word();
    return words;
}

// The tables' words are drawn once a process from the system's random source, so nobody who
// writes into a log can know them.
THashKey DrawHashKey() {
    std::random_device source;
    return HashKeyFrom([&] { return static_cast<std::uint64_t>(source()) << 32 ^ source(); });
}

const THashKey ProcessHashKey = DrawHashKey();

// CurrentSampleKey: its words once known, else what gives them (none: words drawn at
// random).
struct TSampleKeyState {
    std::mutex Lock;
    std::atomic<bool> Known{false};
    THashKey Words{};
    std::function<THashKey()> Source;
};
TSampleKeyState& SampleKeyState() {
    static TSampleKeyState state;
    return state;
}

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

std::uint64_t KeyHash(std::string_view key, const THashKey& hashKey) {
    return HashUnder(key, hashKey);
}

std::uint64_t KeyHash(std::string_view key, std::uint64_t seed) {
    return HashUnder(key, {PublicHashKey.Mix0, PublicHashKey.Mix1, seed});
}

THashKey SampleKeyOf(std::string_view text) {
    std::uint64_t seed = 0;
    return HashKeyFrom([&] { return SampleBits(KeyHash(text, ++seed)); });
}

std::uint64_t SampleKeyFingerprint(const THashKey& sampleKey) {
    std::string bytes;
    for (const std::uint64_t word : {sampleKey.Mix0, sampleKey.Mix1, sampleKey.Seed})
        for (int byte = 0; byte < 8; ++byte)
            bytes.push_back(static_cast<char>(word >> (8 * byte)));
    return SampleBits(KeyHash(bytes, 0x510E527FADE682D1ULL));
}

void UseSampleKey(const THashKey& sampleKey) {
    TSampleKeyState& state = SampleKeyState();
    const std::lock_guard lock(state.Lock);
    state.Words = sampleKey;
    state.Source = nullptr;
    state.Known.store(true, std::memory_order_release);
}

void UseSampleKey(std::function<THashKey()> source) {
    TSampleKeyState& state = SampleKeyState();
    const std::lock_guard lock(state.Lock);
    state.Source = std::move(source);
    state.Known.store(false, std::memory_order_release);
}

THashKey CurrentSampleKey() {
    TSampleKeyState& state = SampleKeyState();
    if (!state.Known.load(std::memory_order_acquire)) {
        const std::lock_guard lock(state.Lock);
        if (!state.Known.load(std::memory_order_relaxed)) {
            state.Words = state.Source ? state.Source() : DrawHashKey();
            state.Source = nullptr;
            state.Known.store(true, std::memory_order_release);
        }
    }
    return state.Words;
}

std::uint64_t SampleHash(std::string_view key) {
    return SampleBits(HashUnder(key, CurrentSampleKey()));
}
