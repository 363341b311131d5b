#include "report/PlaceholderSequences.h"

#include "core/DateTime.h"
#include "core/Figures.h"
#include "core/Helpers.h"

#include <algorithm>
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
    std::vector<const TFigure*> shown;
    for (const TFigure& figure : RunFigures())
        if (figure.PagePlace != 0)
            shown.push_back(&figure);
    std::ranges::sort(shown, {}, &TFigure::PagePlace);
    std::vector<TSummaryFigure> figures;
    figures.reserve(shown.size());
    for (const TFigure* figure : shown) {
        const std::int64_t value = info.*figure->Number;
        std::string text = figure->Kind == TFigureKind::Bytes          ? FormatByteSize(value)
                           : figure->Kind == TFigureKind::Duration     ? FormatDuration(value)
                           : figure->Kind == TFigureKind::Microseconds ? FormatMilliseconds(value)
                                                                       : std::to_string(value);
        // The figures of the visits, estimated with them past the memory budget.
        figures.push_back({figure->Placeholder, value, std::move(text),
                           figure->OfVisits ? info.VisitsError : 0.0, figure->OfTimes});
    }
    return figures;
}

TPlaceholderSequence SummarySequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    bool timesCard = false;
    for (TSummaryFigure& figure : SummaryFigures(info)) {
        // The card of the response times, before its first figure, is hidden for a log
        // without them.
        if (figure.OfTimes && !timesCard) {
            sequence.push_back({"/HIDDEN_WITHOUT_TIMES/", info.TimedHits == 0 ? " hidden" : ""});
            timesCard = true;
        }
        sequence.push_back({"/" + std::string(figure.Name) + "/", std::move(figure.Shown)});
    }
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}

TPlaceholderSequence DetailSequence(const TAnalysisStruct& info, const std::string& homePageUrl) {
    TPlaceholderSequence sequence = PageHeader(info);
    sequence.push_back({"/ProductURL/", homePageUrl});
    return sequence;
}
