#pragma once
// The placeholder sequences of the report pages: which placeholder each page's template
// holds, in which order, and the text that replaces it. The order is binding for the
// templates (see FillPage).

#include "core/Unit_Util.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPlaceholder {
    std::string Placeholder; // "/NAME/", matched exactly, case and slashes included
    // Inserted as it is: the domain, the only text from outside, is escaped for HTML here;
    // every other value is a number, a date or the product's own address.
    std::string Value;
};
using TPlaceholderSequence = std::vector<TPlaceholder>;

// One figure of the summary page.
struct TSummaryFigure {
    std::string_view Name; // its placeholder without the slashes: "TOTAL_HITS"
    std::int64_t Number = 0;
    std::string Shown; // the text the page shows
    // Past the memory budget, for a figure drawn from a sample: three standard errors of it,
    // relative to it. 0 for an exact figure.
    double Error = 0.0;
    bool OfTimes = false; // TFigure::OfTimes
};
// The figures of the summary page, in the order of its template.
std::vector<TSummaryFigure> SummaryFigures(const TAnalysisStruct& info);

// Page 1, the summary: 36 entries.
TPlaceholderSequence SummarySequence(const TAnalysisStruct& info, const std::string& homePageUrl);
// Pages 2 to 9, the detail pages: the six header entries, the summary's 0 to 4 and 30.
TPlaceholderSequence DetailSequence(const TAnalysisStruct& info, const std::string& homePageUrl);
