#pragma once
// Reads one log file into the results of a run, without any window.

#include "core/Unit_Util.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct TDetailTables;

struct TFileAnalysis {
    std::uint64_t CountedLines = 0;
    std::string LogFormat; // "", "NCSA_SHORT" or "NCSA_LONG"
    // The text the user sees when the file stopped early; the counts made before stay,
    // and the summary was not recomputed.
    std::optional<std::string> Error;
};

// Told the bytes of the file taken into the results so far, and the file's size.
using TReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct TReadOptions {
    TDetailTables* Tables = nullptr; // also gather the detail tables, when given
    TReadProgress Progress;
    // 0: every core; 1: line by line on the calling thread.
    unsigned Threads = 0;
    std::size_t ChunkBytes = std::size_t{512} << 10;
};

// Adds the lines of one file to `info`, then recomputes the summary. A file that cannot be
// opened or read, or a line whose time or bytes cannot be converted, stops the file there.
// A large file is read in chunks on several threads; the outcome is the same, figure for
// figure and message for message, as reading it line by line.
TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             const TReadOptions& options);
TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables = nullptr);
