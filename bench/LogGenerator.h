#pragma once
// Writes synthetic but realistic combined logs for benchmarks and comparison runs.

#include <cstdint>
#include <string>

enum class TGeneratedFormat { Common, Combined };

// Writes about `bytes` bytes of NCSA log lines to `path`, the same for the same seed.
void GenerateLog(const std::string& path, std::uint64_t bytes, TGeneratedFormat format,
                 std::uint32_t seed = 1);
inline void GenerateCombinedLog(const std::string& path, std::uint64_t bytes,
                                std::uint32_t seed = 1) {
    GenerateLog(path, bytes, TGeneratedFormat::Combined, seed);
}
