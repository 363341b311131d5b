// The page filler's contract, template by template, and the values of the two sequences.

#include "core/DateTime.h"
#include "core/Helpers.h"
#include "report/ReportBuilder.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One template with the page it must become, byte for byte, and the number of placeholders filled
// on the way.
struct TFillCase {
    const char* Name;
    const char* ValueOfA; // the value of the first entry; the others are "2" and "3"
    std::string Template;
    std::string Page;
    std::int32_t Steps; // StepIndex at the end of the page
};

// Placeholders are filled in the order of the sequence, each once, while lines are passed only
// forward. With "/B/", "/A/", "/C/" on three lines, the first line goes out unfilled as it is not
// B's turn, A becomes 1, and C then waits for a B that never comes: one step. On a single line the
// order is free, so "/B/ and /A/" gives "2 and 1". Lines blank in the template are dropped, but
// one emptied by its value is kept.
const TFillCase FillCases[] = {
    {"AllInOrder", "1", "x /A/ y\n/B/\n/C/ end\n", "x 1 y\r\n2\r\n3 end\r\n", 3},
    {"TwoOnOneLineInReverseOrder", "1", "/B/ and /A/\n/C/\n", "2 and 1\r\n3\r\n", 3},
    {"LaterPlaceholderWaitsForItsTurn", "1", "/A/\n/C/\n/B/ /C/\n", "1\r\n/C/\r\n2 3\r\n", 3},
    {"MissingPlaceholderStopsTheRest", "1", "/A/\n/C/\n", "1\r\n/C/\r\n", 1},
    {"OnAnEarlierLineThanItsTurn", "1", "/B/\n/A/\n/C/\n", "/B/\r\n1\r\n/C/\r\n", 1},
    {"SamePlaceholderTwice", "1", "/A/ /A/\n/B/\n/A/ /C/\n", "1 /A/\r\n2\r\n/A/ 3\r\n", 3},
    // A value holds no placeholder of the template: the template's own one is filled.
    {"ValueHoldsTheNextPlaceholder", "a/B/b", "/A/\n/B/\n/C/\n", "a/B/b\r\n2\r\n3\r\n", 3},
    {"ValueHoldsALaterPlaceholderOfItsLine", "/B/", "/A/ /B/\n/C/\n", "/B/ 2\r\n3\r\n", 3},
    {"ValueEndsWithAPartOfAPlaceholder", "x/", "/A/B/ /B/\n/C/\n", "x/B/ 2\r\n3\r\n", 3},
    {"EmptyValue", "", "[/A/]\n/A/\n/B/\n/C/\n", "[]\r\n/A/\r\n2\r\n3\r\n", 3},
    {"LineOfOnlyAPlaceholderWithEmptyValue", "", "/A/\n/B/\n/C/\n", "\r\n2\r\n3\r\n", 3},
    {"BlankAndIndentedLines", "1", "\n\n   /A/\n\t\t/B/  \n \n\r\n  /C/\n", "1\r\n2  \r\n3\r\n", 3},
    {"OnlyBlanks", "1", " \n\t\n\r\n  ", "", 0},
    {"LineFeedsOnly", "1", "a\nb\n", "a\r\nb\r\n", 0},
    {"CarriageReturnsDropped", "1", "a\r\nb\rc\r\n", "a\r\nbc\r\n", 0},
    {"LastLineWithoutLineBreak", "1", "/A/\n/B/ /C/", "1\r\n2 3\r\n", 3},
    {"LowerCasePlaceholderStopsTheSequence", "1", "/a/\n/B/\n/C/\n", "/a/\r\n/B/\r\n/C/\r\n", 0},
    {"EndOfFileMark", "1", "/A/\n\x1a/B/\n", "1\r\n", 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFillCase; failures then print the case's name instead of raw bytes.
void PrintTo(const TFillCase& c, std::ostream* out) {
    *out << c.Name;
}

// Holds no state; it only ties the parameter type to the tests below.
class FillPageTest : public ::testing::TestWithParam<TFillCase> {};

TEST_P(FillPageTest, FollowsTheContract) {
    const TFillCase& c = GetParam();
    TTempDir templates;
    TTempDir report;
    templates.Write("page.htm", c.Template);
    // Left at its defaults, since the values on the page come from the sequence passed to
    // FillPage.
    TAnalysisStruct info;
    // Declared before the build, whose callback refers to it, so it is destroyed after the build.
    std::vector<std::int32_t> figures;
    TReportBuild build(templates.Path().string() + "/", report.Path().string(), info, "",
                       [&](std::int32_t percent) { figures.push_back(percent); });
    // Only the value of the first entry varies, which is enough to try empty values and values
    // that look like placeholders.
    const TPlaceholderSequence sequence = {{"/A/", c.ValueOfA}, {"/B/", "2"}, {"/C/", "3"}};

    build.FillPage(1, "page.htm", sequence);
    // The page is looked for in the report folder only after this call.
    build.Commit();

    EXPECT_EQ(ReadWholeFile(report.Path() / "page.htm"), c.Page);
    EXPECT_EQ(build.StepIndex, c.Steps);
    // One progress call is expected for each filled placeholder, so a page that fills none reports
    // nothing.
    EXPECT_EQ(figures.size(), static_cast<std::size_t>(c.Steps));
}

INSTANTIATE_TEST_SUITE_P(Templates, FillPageTest, ::testing::ValuesIn(FillCases), TCaseName());

TEST(PlaceholderSequenceTest, SummaryAndDetailValuesInTheirOrder) {
    TAnalysisStruct info;
    info.DomainName = "www.example.org";
    info.FirstTime = SecondsToDateTime(*EncodeSeconds({2015, 5, 17, 0, 0, 0}));
    info.LastTime = SecondsToDateTime(*EncodeSeconds({2015, 5, 20, 21, 5, 59}));
    info.TotalDays = 4;
    info.ReportDate = "report date text";
    info.TotalHits = 10000;
    info.CachedHits = 0;
    info.AvgHitsPerDay = 2500;
    // A negative number shows that the sign reaches the page as it is.
    info.AvgHitsPerHour = -7;
    info.TotalPageViews = 2411;
    info.AvgPageViewsPerDay = 603;
    info.TotalDownloads = 269;
    info.AvgDownloadsPerDay = 67;
    info.TotalImages = 3584;
    info.AvgImagesPerDay = 896;
    info.FailedRequests = 213;
    info.IncompleteDownloads = 45;
    // Sizes are cut to two decimals, not rounded: this is about 2.558 GB and must show as 2.55 GB.
    info.TotalBytes = 2747282740;
    // The largest size still shown in bytes; 1024 would be the first full KB.
    info.AvgBytesPerDay = 1023;
    // One byte short of a full MB: 1023.999 KB is cut to 1023.99 KB and must not turn into 1024.00
    // KB or 1.00 MB.
    info.AvgBytesPerHit = 1048575;
    info.AvgHitsPerVisit = 4;
    info.TotalVisits = 2500;
    info.AvgVisitsPerDay = 625;
    // 25 hours, 1 minute and 1 second: the hours run on past 24 instead of turning into a day.
    info.AvgVisitSeconds = 90061;
    info.AvgPageViewsPerVisit = 1;
    info.AvgDownloadsPerVisit = 0;
    info.TotalHosts = 1800;
    info.HostsVisitingOnce = 1500;
    info.HostsVisitingMore = 300;
    info.AvgBytesPerVisit = 1098913;
    info.TimedHits = 3;
    // Microseconds are shown as milliseconds with three decimals, so 1234567 becomes 1234.567 ms,
    // and the 999 below keeps its leading zero as 0.999 ms.
    info.TotalResponseMicroseconds = 1234567;
    info.AvgResponseMicroseconds = 411522;
    info.MaxResponseMicroseconds = 999;

    // The order matters as much as the values, because the page filler takes the entries in turn
    // and one out of place would hold up those behind it.
    const TPlaceholderSequence expectedSummary = {
        {"/DOMAIN_NAME/", "www.example.org"},
        {"/START_DATE/", FormatDateTime(info.FirstTime)},
        {"/END_DATE/", FormatDateTime(info.LastTime)},
        {"/TOTAL_DAYS/", "4"},
        {"/REPORT_DATE/", "report date text"},
        {"/TOTAL_HITS/", "10000"},
        {"/TOTAL_CACHED_HITS/", "0"},
        {"/AVG_HITS_PER_DAY/", "2500"},
        {"/AVG_HITS_PER_HOUR/", "-7"},
        {"/AVG_HITS_PER_VISITOR/", "4"},
        {"/TOTAL_VISITORS/", "2500"},
        {"/AVG_VISITORS_PER_DAY/", "625"},
        {"/AVG_VISITORS_TIME/", "25:01:01"},
        {"/AVG_PGVW_PER_VISITOR/", "1"},
        {"/AVG_DLD_PER_VISITOR/", "0"},
        {"/TOTAL_IPS/", "1800"},
        {"/VISIT_ONCE/", "1500"},
        {"/VISIT_MORE_THAN_ONCE/", "300"},
        {"/TOTAL_PGVW/", "2411"},
        {"/AVG_PGVW_PER_DAY/", "603"},
        {"/TOTAL_DLD/", "269"},
        {"/AVG_DLD_PER_DAY/", "67"},
        {"/TOTAL_IMG/", "3584"},
        {"/AVG_IMG_PER_DAY/", "896"},
        {"/FAILED_REQUEST/", "213"},
        {"/INCOMPLETE_DLD/", "45"},
        {"/TOTAL_DATA_TRANSFERRED/", "2.55 GB"},
        {"/AVG_BANDWIDTH_PER_DAY/", "1023 Bytes"},
        {"/AVG_BANDWIDTH_PER_HIT/", "1023.99 KB"},
        {"/AVG_BANDWIDTH_PER_VISITOR/", "1.04 MB"},
        {"/HIDDEN_WITHOUT_TIMES/", ""},
        {"/TIMED_HITS/", "3"},
        {"/TOTAL_RESPONSE_TIME/", "1234.567 ms"},
        {"/AVG_RESPONSE_TIME/", "411.522 ms"},
        {"/MAX_RESPONSE_TIME/", "0.999 ms"},
        {"/ProductURL/", "https://home.example/"},
    };
    const TPlaceholderSequence summary = SummarySequence(info, "https://home.example/");
    // An ASSERT, because the loop indexes both lists by the size of one.
    ASSERT_EQ(summary.size(), expectedSummary.size());
    for (std::size_t i = 0; i < summary.size(); ++i) {
        EXPECT_EQ(summary[i].Placeholder, expectedSummary[i].Placeholder) << i;
        EXPECT_EQ(summary[i].Value, expectedSummary[i].Value) << i;
    }
    // Midnight gives the date alone, any other time the date, a blank and the time.
    EXPECT_EQ(summary[1].Value.find(' '), std::string::npos);
    EXPECT_NE(summary[2].Value.find(' '), std::string::npos);
    // A log without response times has their card hidden.
    info.TimedHits = 0;
    // Entry 30 is /HIDDEN_WITHOUT_TIMES/, counted from 0; an entry added before it moves this
    // index. The expected value begins with a blank.
    EXPECT_EQ(SummarySequence(info, "https://home.example/")[30].Value, " hidden");

    // A detail page gets the first five summary entries, domain to report date, and then the
    // product URL. None of them depends on TimedHits, which is 0 by now.
    const TPlaceholderSequence detail = DetailSequence(info, "https://home.example/");
    ASSERT_EQ(detail.size(), 6u);
    // Placeholder and value are joined so that one comparison covers both.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(detail[i].Placeholder + detail[i].Value,
                  expectedSummary[i].Placeholder + expectedSummary[i].Value);
    EXPECT_EQ(detail[5].Placeholder + detail[5].Value, "/ProductURL/https://home.example/");
}

} // namespace
