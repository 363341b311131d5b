#pragma once
// Finding a few byte values sixteen bytes at a time: one compare for all of them where the
// processor has SSE2, byte by byte elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

inline constexpr std::size_t ByteBlock = 16;

// Bit i is set when byte i of the 16 bytes at `p` is one of `Values`.
template <char... Values> std::uint32_t ByteBits(const char* p) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Values)))), ...);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
#else
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < ByteBlock; ++i)
        if (((p[i] == Values) || ...))
            bits |= 1u << i;
    return bits;
#endif
}

// ByteBits of `text` from `from`: sixteen bytes, or the ones left.
template <char... Values> std::uint32_t ByteBits(std::string_view text, std::size_t from) {
    const std::size_t left = text.size() - from;
    if (left >= ByteBlock)
        return ByteBits<Values...>(text.data() + from);
    char tail[ByteBlock] = {};
    std::memcpy(tail, text.data() + from, left);
    return ByteBits<Values...>(tail) & ((1u << left) - 1);
}
