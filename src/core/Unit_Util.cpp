#include "core/Unit_Util.h"

#include <charconv>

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
    int hours = 0;
    const char* end = text.data() + text.size();
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [stop, error] = std::from_chars(begin, end, hours);
    if (error != std::errc() || stop != end || hours < -24 || hours > 24)
        hours = 0;
    info.TimeZone = std::move(text);
    info.TimeShiftSeconds = std::int64_t{hours} * 3600;
}
