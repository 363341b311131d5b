/*
 * Holds program-wide state, clears an analysis's results and sets its time shift.
 */
#include "core/Unit_Util.h"

#include "core/Helpers.h"

TLogLineStruct LogLine;
TDownloadStruct DownloadInfo;
TProjectStruct ProjectInfo;

std::string AppDir;
std::string LanguageName;
std::int32_t OptionPage = 0;

void ResetAnalysis(TAnalysisStruct& info) {
    static_cast<TRunCounts&>(info) = {};
    static_cast<TRunSummary&>(info) = {};
    info.Cancelled = false;
}

void ResetAnalysis() {
    ResetAnalysis(AnalysisInfo);
}

void SetTimeZone(TAnalysisStruct& info, std::string text) {
    const std::string_view hours = std::string_view(text).substr(text.starts_with('+') ? 1 : 0);
    // "+2" loses its plus sign and gives 7200 seconds; text that yields no number gives 0.
    info.TimeShiftSeconds = std::int64_t{WholeNumber(hours, -24, 24).value_or(0)} * 3600;
    // Moved last, since `hours` points into `text`.
    info.TimeZone = std::move(text);
}
