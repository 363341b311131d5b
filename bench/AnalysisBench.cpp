// Micro-benchmarks of the per-line work and the throughput of reading a whole file.

#include "LogGenerator.h"
#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The lines of a generated combined log, for the per-line benchmarks.
const std::vector<std::string>& SampleLines() {
    static const std::vector<std::string> lines = [] {
        const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-sample.log";
        GenerateCombinedLog(path.string(), 4 << 20);
        std::ifstream in(path);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        std::filesystem::remove(path);
        return result;
    }();
    return lines;
}

void SetLineCounters(benchmark::State& state) {
    std::int64_t bytes = 0;
    for (const auto& line : SampleLines())
        bytes += static_cast<std::int64_t>(line.size() + 1);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SampleLines().size()));
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_DetectLogFormat(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& line : SampleLines())
            benchmark::DoNotOptimize(DetectLogFormat(line));
    SetLineCounters(state);
}
BENCHMARK(BM_DetectLogFormat)->Unit(benchmark::kMillisecond);

// The per-line benchmarks take the path of the file reading: fields as views, one collector.
void BM_SplitLogLine(benchmark::State& state) {
    const TLogFormat format(NcsaLongTag);
    TSplitLine split;
    for (auto _ : state)
        for (const auto& line : SampleLines())
            benchmark::DoNotOptimize(SplitLogLine(line, format, split));
    SetLineCounters(state);
}
BENCHMARK(BM_SplitLogLine)->Unit(benchmark::kMillisecond);

void BM_SplitAndCount(benchmark::State& state) {
    const TLogFormat format(NcsaLongTag);
    TSplitLine split;
    for (auto _ : state) {
        TAnalysisStruct info;
        for (const auto& line : SampleLines()) {
            SplitLogLine(line, format, split);
            CountLogLine(info, split.Fields);
        }
        benchmark::DoNotOptimize(info.TotalHits);
    }
    SetLineCounters(state);
}
BENCHMARK(BM_SplitAndCount)->Unit(benchmark::kMillisecond);

void BM_SplitCountAndCollect(benchmark::State& state) {
    const TLogFormat format(NcsaLongTag);
    TSplitLine split;
    for (auto _ : state) {
        TAnalysisStruct info;
        TDetailTables tables;
        {
            TDetailCollector collector(tables);
            for (const auto& line : SampleLines()) {
                SplitLogLine(line, format, split);
                collector.CountLine(info, split);
            }
        }
        benchmark::DoNotOptimize(tables.Hosts.size());
    }
    SetLineCounters(state);
}
BENCHMARK(BM_SplitCountAndCollect)->Unit(benchmark::kMillisecond);

// 40,000 keys of 24 bytes into a table: random ones, and ones whose last eight bytes are the
// word that the hash under fixed words mixes them with, less their length, which under those
// words all hash alike.
void BM_TableOfKeys(benchmark::State& state) {
    constexpr std::uint64_t mix = 0xE7037ED1A0B428DBULL;
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; i < 40000; ++i) {
        std::string key = "/plugins/" + std::to_string(1000000 + i); // 16 bytes
        const std::uint64_t last = state.range(0) != 0 ? mix ^ 8 : i * 0x9E3779B97F4A7C15ULL;
        key.append(reinterpret_cast<const char*>(&last), sizeof last);
        keys.push_back(std::move(key));
    }
    for (auto _ : state) {
        TTrafficTable table;
        for (const std::string& key : keys)
            table.Add(key, {1, 0, 0});
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(BM_TableOfKeys)
    ->ArgNames({"madeToCollide"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A whole file: arguments are the threads (0: as many as the CPUs the process may use) and
// whether tables are gathered.
void BM_AnalyseLogFile(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-combined.log";
    constexpr std::uint64_t bytes = std::uint64_t{128} << 20;
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) < bytes)
        GenerateCombinedLog(path.string(), bytes);
    TReadOptions options;
    options.Threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        TAnalysisStruct info;
        TDetailTables tables;
        options.Tables = state.range(1) != 0 ? &tables : nullptr;
        benchmark::DoNotOptimize(AnalyseLogFile(info, path.string(), options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_AnalyseLogFile)
    ->ArgNames({"threads", "tables"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
