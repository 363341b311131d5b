#pragma once
// The placeholder sequences of the report pages: which placeholder each page's template
// holds, in which order, and the text that replaces it. The order is binding for the
// templates (see FillPage).

#include "core/Unit_Util.h"

#include <string>
#include <vector>

struct TPlaceholder {
    std::string Placeholder; // "/NAME/", matched exactly, case and slashes included
    std::string Value;       // inserted as it is, nothing escaped
};
using TPlaceholderSequence = std::vector<TPlaceholder>;

// The value of the visitor, visit and client address figures, which the analysis does not
// compute.
inline constexpr const char* FixedValue = "-";

// Page 1, the summary: 31 entries.
TPlaceholderSequence SummarySequence(const TAnalysisStruct& info, const std::string& homePageUrl);
// Pages 2 to 9, the detail pages: the six header entries, the summary's 0 to 4 and 30.
TPlaceholderSequence DetailSequence(const TAnalysisStruct& info, const std::string& homePageUrl);
