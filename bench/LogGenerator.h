#pragma once
// Writes synthetic logs for benchmarks and comparison runs: realistic ones, and the shapes of
// scanner and flood traffic, where every line brings keys never seen before.

#include <cstddef>
#include <cstdint>
#include <string>

enum class TGeneratedFormat { Common, Combined };

// Realistic: a few hosts, pages, referrers and agents take most of the hits. Distinct: every
// line has its own host, path, referrer and agent. Mixed: realistic, with a flood of
// distinct lines over its middle third. Long: lines of LongLineBytes, their agents padded.
enum class TGeneratedKeys { Realistic, Distinct, Mixed, Long };
inline constexpr std::size_t LongLineBytes = std::size_t{60} << 20;

// Writes about `bytes` bytes of NCSA log lines to `path`, the same for the same seed.
void GenerateLog(const std::string& path, std::uint64_t bytes, TGeneratedFormat format,
                 std::uint32_t seed = 1, TGeneratedKeys keys = TGeneratedKeys::Realistic);
inline void GenerateCombinedLog(const std::string& path, std::uint64_t bytes,
                                std::uint32_t seed = 1) {
    GenerateLog(path, bytes, TGeneratedFormat::Combined, seed);
}
