#include "analysis/ResultsJson.h"

#include "core/DateTime.h"
#include "core/Json.h"

#include <cstdio>
#include <string_view>

namespace {

void AppendNumber(std::string& out, std::string_view name, long long value) {
    out += '"';
    out += name;
    out += "\": ";
    out += std::to_string(value);
    out += ", ";
}

void AppendDateTime(std::string& out, std::string_view name, TDateTime value) {
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", value);
    out += '"';
    out += name;
    out += "\": ";
    out += number;
    out += ", \"";
    out += name;
    out += "Text\": ";
    AppendJsonString(out, value == 0.0 ? std::string() : FormatDateTime(value));
    out += ", ";
}

} // namespace

void AppendResultsJson(std::string& out, const TAnalysisStruct& info) {
    out += '{';
    AppendDateTime(out, "FirstTime", info.FirstTime);
    AppendDateTime(out, "LastTime", info.LastTime);
    AppendNumber(out, "TotalDays", info.TotalDays);
    AppendNumber(out, "TotalHours", info.TotalHours);
    out += "\"ReportDate\": ";
    AppendJsonString(out, info.ReportDate);
    out += ", ";
    AppendNumber(out, "TotalHits", info.TotalHits);
    AppendNumber(out, "CachedHits", info.CachedHits);
    AppendNumber(out, "AvgHitsPerDay", info.AvgHitsPerDay);
    AppendNumber(out, "AvgHitsPerHour", info.AvgHitsPerHour);
    AppendNumber(out, "TotalPageViews", info.TotalPageViews);
    AppendNumber(out, "AvgPageViewsPerDay", info.AvgPageViewsPerDay);
    AppendNumber(out, "TotalDownloads", info.TotalDownloads);
    AppendNumber(out, "AvgDownloadsPerDay", info.AvgDownloadsPerDay);
    AppendNumber(out, "TotalImages", info.TotalImages);
    AppendNumber(out, "AvgImagesPerDay", info.AvgImagesPerDay);
    AppendNumber(out, "FailedRequests", info.FailedRequests);
    AppendNumber(out, "IncompleteDownloads", info.IncompleteDownloads);
    AppendNumber(out, "TotalBytes", info.TotalBytes);
    AppendNumber(out, "AvgBytesPerDay", info.AvgBytesPerDay);
    out += "\"AvgBytesPerHit\": " + std::to_string(info.AvgBytesPerHit);
    out += '}';
}
