#pragma once
// Writes synthetic but realistic combined logs for benchmarks and comparison runs.

#include <cstdint>
#include <string>

// Appends about `bytes` bytes of NCSA combined log lines to `path`, deterministic for a seed.
void GenerateCombinedLog(const std::string& path, std::uint64_t bytes, std::uint32_t seed = 1);
