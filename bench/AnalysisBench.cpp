// Throughput of the analysis of one file, in bytes per second.

#include "LogGenerator.h"
#include "analysis/LogReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_AnalyseLogFile(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-combined.log";
    const auto bytes = static_cast<std::uint64_t>(state.range(0)) << 20;
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) < bytes)
        GenerateCombinedLog(path.string(), bytes);
    for (auto _ : state) {
        TAnalysisStruct info;
        benchmark::DoNotOptimize(AnalyseLogFile(info, path.string()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_AnalyseLogFile)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
