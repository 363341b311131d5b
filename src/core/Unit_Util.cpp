#include "core/Unit_Util.h"

#include "core/Helpers.h"

TLogLineStruct LogLine;
TDownloadStruct DownloadInfo;
TProjectStruct ProjectInfo;

std::string AppDir;
std::string LanguageName;
std::int32_t OptionPage = 0;

void ResetAnalysis(TAnalysisStruct& info) {
    TAnalysisStruct cleared;
    // Everything from DoAnalysis to LogFileName is run control and settings; keep it.
    cleared.DoAnalysis = info.DoAnalysis;
    cleared.ShowOptions = info.ShowOptions;
    cleared.DomainName = std::move(info.DomainName);
    cleared.WholeLog = info.WholeLog;
    cleared.BeginDate = std::move(info.BeginDate);
    cleared.BeginTime = std::move(info.BeginTime);
    cleared.EndDate = std::move(info.EndDate);
    cleared.EndTime = std::move(info.EndTime);
    cleared.SessionMinutes = info.SessionMinutes;
    cleared.TimeZone = std::move(info.TimeZone);
    cleared.TimeShiftSeconds = info.TimeShiftSeconds;
    cleared.Range = info.Range;
    cleared.ReportDir = std::move(info.ReportDir);
    cleared.ReportFormat = info.ReportFormat;
    cleared.LogFileName = std::move(info.LogFileName);
    info = std::move(cleared);
}

void ResetAnalysis() {
    ResetAnalysis(AnalysisInfo);
}

void SetTimeZone(TAnalysisStruct& info, std::string text) {
    const std::string_view hours = std::string_view(text).substr(text.starts_with('+') ? 1 : 0);
    info.TimeShiftSeconds = std::int64_t{WholeNumber(hours, -24, 24).value_or(0)} * 3600;
    info.TimeZone = std::move(text);
}
