#pragma once
// What a run counted, as JSON to compare runs by: its figures and tables, without the time
// its summary was made.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/ResultsJson.h"
#include "run/AnalysisRun.h"

#include <string>

// Without `visitPages`, the entry and exit pages are left out: those of a run that took in the
// visits of a format before, which held no pages.
inline std::string Counts(const TAnalysisRun& run, bool visitPages = true) {
    TAnalysisStruct info = run.Info;
    info.ReportDate.clear();
    std::string json;
    AppendResultsJson(json, info);
    if (visitPages) {
        AppendDetailsJson(json, run.Details);
        return json;
    }
    TDetailTables details = run.Details;
    details.EntryPages.Clear();
    details.ExitPages.Clear();
    AppendDetailsJson(json, details);
    return json;
}
