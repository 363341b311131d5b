#pragma once
// What a run counted, as JSON to compare runs by: its figures and tables, without the time
// its summary was made.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/ResultsJson.h"
#include "run/AnalysisRun.h"

#include <string>

inline std::string Counts(const TAnalysisRun& run) {
    TAnalysisStruct info = run.Info;
    info.ReportDate.clear();
    std::string json;
    AppendResultsJson(json, info);
    AppendDetailsJson(json, run.Details);
    return json;
}
