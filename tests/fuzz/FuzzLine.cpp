// One line through detection, splitting and counting. The NCSA split must give the fields
// the rule gives character by character. The counting with the detail tables must count
// exactly what the counting without them counts, and read the line alike; a line the
// counting refuses says why.

#include "FuzzSupport.h"

#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/ResultsJson.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "support/ReferenceSplit.h"

namespace {

// Splits and counts the line under `format`; an NCSA split is held to the splitting rule.
void SplitAndCount(std::string_view input, const TLogFormat& format) {
    TLogLineStruct plain;
    ParseLogLine(input, format, plain);
    TLogLineStruct detailed;
    TLineDetails details;
    ParseLogLine(input, format, detailed, details);
    FuzzCheck(plain.LogTime == detailed.LogTime && plain.Status == detailed.Status &&
                  plain.Bytes == detailed.Bytes && plain.Request == detailed.Request,
              "both splits give the same fields");
    FuzzCheck(details.Rest.empty() ||
                  (details.Rest.data() >= input.data() &&
                   details.Rest.data() + details.Rest.size() == input.data() + input.size()),
              "the rest is the end of the line");
    if (format.Shape == TLogShape::Ncsa) {
        const TReferenceSplit expected = ReferenceSplit(input);
        FuzzCheck(details.Host == expected.Fields[0] && detailed.LogTime == expected.Fields[3] &&
                      detailed.Request == expected.Written[4] &&
                      detailed.Status == expected.Fields[5] &&
                      detailed.Bytes == expected.Fields[6] && details.Rest == expected.Rest,
                  "the fields are the ones the splitting rule gives");
    }

    TAnalysisStruct counted;
    const TLineRead plainRead = CountLogLine(counted, plain);
    TAnalysisStruct collected;
    TDetailTables tables;
    const TLineRead collectedRead = CountAndCollectLine(collected, tables, detailed, details);
    FuzzCheck(plainRead == collectedRead, "both countings read the line alike");
    if (Unreadable(plainRead))
        FuzzCheck(!UnreadableLineText(plainRead, plain).empty(), "a line left out says why");
    std::string plainJson;
    AppendResultsJson(plainJson, counted);
    std::string collectedJson;
    AppendResultsJson(collectedJson, collected);
    FuzzCheck(plainJson == collectedJson, "both countings count alike");

    std::string detailsJson;
    AppendDetailsJson(detailsJson, tables);
    ComputeSummary(collected);
}

} // namespace

void FuzzLine(std::string_view input) {
    const TLogFormat format = DetectLogFormat(input);
    FuzzCheck(format.empty() || TLogFormat(format.Tag).Shape == format.Shape,
              "a known format or none");
    TLogLineStruct plain;
    FuzzCheck(ParseLogLine(input, format, plain) == !format.empty(),
              "a line is split under a format");
    // A file's format comes from its first recognised line; any line may follow it.
    SplitAndCount(input, NcsaShortTag);
    if (format.Shape != TLogShape::Ncsa && !format.empty())
        SplitAndCount(input, format);
    // Any line may also come in a W3C log.
    TLogFormat w3c;
    FollowLogFormat("#Fields: date time c-ip cs-uri-stem cs-uri-query sc-status sc-bytes "
                    "cs(Referer) cs(User-Agent)",
                    w3c);
    FollowLogFormat("2026-12-16 10:00:00", w3c);
    FuzzCheck(w3c.Shape == TLogShape::W3c, "a W3C log");
    SplitAndCount(input, w3c);
}
