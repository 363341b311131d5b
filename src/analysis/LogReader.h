#pragma once
// Reads one log file into the results of a run, without any window.

#include "core/Unit_Util.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TFileAnalysis {
    std::uint64_t CountedLines = 0;
    std::string LogFormat; // "", "NCSA_SHORT" or "NCSA_LONG"
    // The text the user sees when the file stopped early; the counts made before stay,
    // and the summary was not recomputed.
    std::optional<std::string> Error;
};

struct TDetailTables;

// Adds the lines of one file to `info` (and to `tables`, when given), then recomputes the
// summary. A file that cannot be opened or read, or a line whose time or bytes cannot be
// converted, stops the file there.
TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables = nullptr);
