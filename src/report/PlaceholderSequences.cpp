#include "report/PlaceholderSequences.h"

#include "core/DateTime.h"
#include "core/Helpers.h"

#include <string>
#include <utility>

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

std::vector<TSummaryFigure> SummaryFigures(const TAnalysisStruct& info) {
    const auto count = [](std::string_view name, std::int64_t value) {
        return TSummaryFigure{name, value, std::to_string(value)};
    };
    const auto size = [](std::string_view name, std::int64_t value) {
        return TSummaryFigure{name, value, FormatByteSize(value)};
    };
    const auto duration = [](std::string_view name, std::int64_t seconds) {
        return TSummaryFigure{name, seconds, FormatDuration(seconds)};
    };
    // The figures of the visits, estimated with them past the memory budget.
    const auto visits = [&info](TSummaryFigure figure) {
        figure.Error = info.VisitsError;
        return figure;
    };
    return {
        count("TOTAL_HITS", info.TotalHits),
        count("TOTAL_CACHED_HITS", info.CachedHits),
        count("AVG_HITS_PER_DAY", info.AvgHitsPerDay),
        count("AVG_HITS_PER_HOUR", info.AvgHitsPerHour),
        visits(count("AVG_HITS_PER_VISITOR", info.AvgHitsPerVisit)),
        visits(count("TOTAL_VISITORS", info.TotalVisits)),
        visits(count("AVG_VISITORS_PER_DAY", info.AvgVisitsPerDay)),
        visits(duration("AVG_VISITORS_TIME", info.AvgVisitSeconds)),
        visits(count("AVG_PGVW_PER_VISITOR", info.AvgPageViewsPerVisit)),
        visits(count("AVG_DLD_PER_VISITOR", info.AvgDownloadsPerVisit)),
        visits(count("TOTAL_IPS", info.TotalHosts)),
        visits(count("VISIT_ONCE", info.HostsVisitingOnce)),
        visits(count("VISIT_MORE_THAN_ONCE", info.HostsVisitingMore)),
        count("TOTAL_PGVW", info.TotalPageViews),
        count("AVG_PGVW_PER_DAY", info.AvgPageViewsPerDay),
        count("TOTAL_DLD", info.TotalDownloads),
        count("AVG_DLD_PER_DAY", info.AvgDownloadsPerDay),
        count("TOTAL_IMG", info.TotalImages),
        count("AVG_IMG_PER_DAY", info.AvgImagesPerDay),
        count("FAILED_REQUEST", info.FailedRequests),
        count("INCOMPLETE_DLD", info.IncompleteDownloads),
        size("TOTAL_DATA_TRANSFERRED", info.TotalBytes),
        size("AVG_BANDWIDTH_PER_DAY", info.AvgBytesPerDay),
        size("AVG_BANDWIDTH_PER_HIT", info.AvgBytesPerHit),
        visits(size("AVG_BANDWIDTH_PER_VISITOR", info.AvgBytesPerVisit)),
    };
}

TPlaceholderSequence SummarySequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    for (TSummaryFigure& figure : SummaryFigures(info))
        sequence.push_back({"/" + std::string(figure.Name) + "/", std::move(figure.Shown)});
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}

TPlaceholderSequence DetailSequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}
