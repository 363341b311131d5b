#include "analysis/ResultsJson.h"

#include "core/DateTime.h"
#include "core/Json.h"

#include <string_view>

namespace {

void WriteDateTime(TJsonWriter& json, std::string_view name, TDateTime value) {
    json.Key(name).Real(value);
    json.Key(std::string(name) + "Text")
        .String(value == 0.0 ? std::string() : FormatDateTime(value));
}

} // namespace

void WriteResultsJson(TJsonWriter& json, const TAnalysisStruct& info) {
    json.BeginObject();
    WriteDateTime(json, "FirstTime", info.FirstTime);
    WriteDateTime(json, "LastTime", info.LastTime);
    json.Key("TotalDays").Integer(info.TotalDays);
    json.Key("TotalHours").Integer(info.TotalHours);
    json.Key("ReportDate").String(info.ReportDate);
    json.Key("TotalHits").Integer(info.TotalHits);
    json.Key("CachedHits").Integer(info.CachedHits);
    json.Key("AvgHitsPerDay").Integer(info.AvgHitsPerDay);
    json.Key("AvgHitsPerHour").Integer(info.AvgHitsPerHour);
    json.Key("TotalPageViews").Integer(info.TotalPageViews);
    json.Key("AvgPageViewsPerDay").Integer(info.AvgPageViewsPerDay);
    json.Key("TotalDownloads").Integer(info.TotalDownloads);
    json.Key("AvgDownloadsPerDay").Integer(info.AvgDownloadsPerDay);
    json.Key("TotalImages").Integer(info.TotalImages);
    json.Key("AvgImagesPerDay").Integer(info.AvgImagesPerDay);
    json.Key("FailedRequests").Integer(info.FailedRequests);
    json.Key("IncompleteDownloads").Integer(info.IncompleteDownloads);
    json.Key("TotalBytes").Integer(info.TotalBytes);
    json.Key("AvgBytesPerDay").Integer(info.AvgBytesPerDay);
    json.Key("AvgBytesPerHit").Integer(info.AvgBytesPerHit);
    json.Key("LeftOutLines").Integer(info.LeftOutLines);
    json.Key("TotalVisits").Integer(info.TotalVisits);
    json.Key("TotalHosts").Integer(info.TotalHosts);
    json.Key("HostsVisitingOnce").Integer(info.HostsVisitingOnce);
    json.Key("HostsVisitingMore").Integer(info.HostsVisitingMore);
    json.Key("AvgVisitsPerDay").Integer(info.AvgVisitsPerDay);
    json.Key("AvgHitsPerVisit").Integer(info.AvgHitsPerVisit);
    json.Key("AvgPageViewsPerVisit").Integer(info.AvgPageViewsPerVisit);
    json.Key("AvgDownloadsPerVisit").Integer(info.AvgDownloadsPerVisit);
    json.Key("AvgBytesPerVisit").Integer(info.AvgBytesPerVisit);
    json.Key("AvgVisitSeconds").Integer(info.AvgVisitSeconds);
    json.Key("AvgVisitTimeText").String(FormatDuration(info.AvgVisitSeconds));
    if (info.VisitsError > 0.0)
        json.Key("VisitsError").Real(info.VisitsError);
    json.EndObject();
}

void AppendResultsJson(std::string& out, const TAnalysisStruct& info) {
    TJsonWriter json(out);
    WriteResultsJson(json, info);
}
