#pragma once
// The counts of a run are 64-bit and grow only through AddCount: a sum that would pass the
// largest 64-bit value ends the run with ECountOverflow instead of a wrapped figure.

#include <cstdint>
#include <stdexcept>
#include <string_view>

// A count would pass 9,223,372,036,854,775,807: no figure of the run could be right, and the
// run ends with the text, which names the count.
class ECountOverflow : public std::runtime_error {
  public:
    explicit ECountOverflow(std::string_view count);
};

[[noreturn]] void ThrowCountOverflow(std::string_view count);

// Adds `amount` to `total`; throws ECountOverflow naming `count` ("TotalHits", "the bytes of
// a detail table") when the sum would pass the 64-bit range, `total` left as it was.
inline void AddCount(std::int64_t& total, std::int64_t amount, std::string_view count) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, amount, &sum)) [[unlikely]]
        ThrowCountOverflow(count);
    total = sum;
}
