#include "report/PlaceholderSequences.h"

#include "core/DateTime.h"
#include "core/Helpers.h"

#include <string>

namespace {

// The text as HTML shows it: no markup can come of it, in an element or an attribute.
std::string HtmlText(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// The header that every page shares: domain, period, days and report date.
TPlaceholderSequence PageHeader(const TAnalysisStruct& info) {
    return {
        {"/DOMAIN_NAME/", HtmlText(info.DomainName)},
        {"/START_DATE/", FormatDateTime(info.FirstTime)},
        {"/END_DATE/", FormatDateTime(info.LastTime)},
        {"/TOTAL_DAYS/", std::to_string(info.TotalDays)},
        {"/REPORT_DATE/", info.ReportDate},
    };
}

} // namespace

TPlaceholderSequence SummarySequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    const TPlaceholderSequence figures = {
        {"/TOTAL_HITS/", std::to_string(info.TotalHits)},
        {"/TOTAL_CACHED_HITS/", std::to_string(info.CachedHits)},
        {"/AVG_HITS_PER_DAY/", std::to_string(info.AvgHitsPerDay)},
        {"/AVG_HITS_PER_HOUR/", std::to_string(info.AvgHitsPerHour)},
        {"/AVG_HITS_PER_VISITOR/", FixedValue},
        {"/TOTAL_VISITORS/", FixedValue},
        {"/AVG_VISITORS_PER_DAY/", FixedValue},
        {"/AVG_VISITORS_TIME/", FixedValue},
        {"/AVG_PGVW_PER_VISITOR/", FixedValue},
        {"/AVG_DLD_PER_VISITOR/", FixedValue},
        {"/TOTAL_IPS/", FixedValue},
        {"/VISIT_ONCE/", FixedValue},
        {"/VISIT_MORE_THAN_ONCE/", FixedValue},
        {"/TOTAL_PGVW/", std::to_string(info.TotalPageViews)},
        {"/AVG_PGVW_PER_DAY/", std::to_string(info.AvgPageViewsPerDay)},
        {"/TOTAL_DLD/", std::to_string(info.TotalDownloads)},
        {"/AVG_DLD_PER_DAY/", std::to_string(info.AvgDownloadsPerDay)},
        {"/TOTAL_IMG/", std::to_string(info.TotalImages)},
        {"/AVG_IMG_PER_DAY/", std::to_string(info.AvgImagesPerDay)},
        {"/FAILED_REQUEST/", std::to_string(info.FailedRequests)},
        {"/INCOMPLETE_DLD/", std::to_string(info.IncompleteDownloads)},
        {"/TOTAL_DATA_TRANSFERRED/", FormatByteSize(info.TotalBytes)},
        {"/AVG_BANDWIDTH_PER_DAY/", FormatByteSize(info.AvgBytesPerDay)},
        {"/AVG_BANDWIDTH_PER_HIT/", FormatByteSize(info.AvgBytesPerHit)},
        {"/AVG_BANDWIDTH_PER_VISITOR/", FixedValue},
    };
    sequence.insert(sequence.end(), figures.begin(), figures.end());
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}

TPlaceholderSequence DetailSequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}
