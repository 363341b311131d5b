/*
 * Checks how web server log lines become figures: the kind of a request from its extension, the
 * instant of its time, its bytes, and the totals, day and hour spans and averages drawn from them.
 * The counting tests feed small records through CountLogLine into a TAnalysisStruct and read its
 * fields; ComputeSummary must run before spans and averages are looked at. Rules with many cases
 * are held in tables, and the code that keeps earlier answers is compared over random input with
 * an answer got without them. The extension lists are shared by the whole process, so the test
 * that replaces them has to put the defaults back.
 */
#include "analysis/Statistics.h"
#include "analysis/LogTime.h"

#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "analysis/Tokenizer.h"
#include "core/DateTime.h"
#include "core/Errors.h"

#include "support/CaseName.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Builds a record as if a line had been split already. The parameters run time, target, status,
// bytes, while the struct is filled as time, status, bytes, an empty member and target, so a
// change in the struct's member order must be followed here.
TLogLineStruct Line(std::string logTime, std::string target = "/x.html", std::string status = "200",
                    std::string bytes = "100") {
    return {std::move(logTime), std::move(status), std::move(bytes), {}, std::move(target)};
}

// The encoded value is dereferenced unchecked, so the arguments must form a real date and time.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return SecondsToDateTime(*EncodeSeconds({y, m, d, h, n, s}));
}

struct ExtensionCase {
    const char* Name;
    const char* Path;
    TFileKind Kind;
};

// The query is cut before the last dot is sought, so "/page.asp?id=1.5" gives "asp" and not "5". A
// request ending in a slash is a page even when the slash belongs to its query. Matching heeds
// letter case, hence GIF is Other, and it takes any piece of a list, hence "js" is a page.
const ExtensionCase ExtensionCases[] = {
    {"Root", "/", TFileKind::Page},
    {"Folder", "/docs/", TFileKind::Page},
    {"Html", "/index.html", TFileKind::Page},
    {"Htm", "/index.htm", TFileKind::Page},
    {"AspWithDottedQuery", "/page.asp?id=1.5", TFileKind::Page},
    {"JsInsideJsp", "/script.js", TFileKind::Page},
    {"TarGz", "/file.tar.gz", TFileKind::Download},
    {"Txt", "/notes.txt", TFileKind::Download},
    {"Gif", "/logo.gif", TFileKind::Image},
    {"Jpeg", "/photo.jpeg", TFileKind::Image},
    {"UpperCaseGif", "/LOGO.GIF", TFileKind::Other},
    {"Php", "/page.php", TFileKind::Page},
    {"NoExtension", "/cgi-bin/count", TFileKind::Other},
    {"QueryEndingInSlash", "/search?q=a.b/", TFileKind::Page},
    {"QueryWithDot", "/search?q=a.b", TFileKind::Other},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; a failure then shows the case's name and not its raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* out) {
    *out << c.Name;
}

class ExtensionClassTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionClassTest, ClassifiesByPlainSubstringOfTheLists) {
    EXPECT_EQ(ClassifyExtension(RequestExtension(GetParam().Path)), GetParam().Kind)
        << GetParam().Path;
}

// The prefix makes the suite "Requests/ExtensionClassTest", which keeps it apart from the plain
// tests below that use the same suite name.
INSTANTIATE_TEST_SUITE_P(Requests, ExtensionClassTest, testing::ValuesIn(ExtensionCases),
                         TCaseName());

// The kinds kept for extensions met before must be the lists' answer whatever the order:
// every piece of the lists and random texts near them, met over and over in random order.
TEST(ExtensionClassTest, KeptKindsAgreeWithTheListsInAnyOrder) {
    // The order of the three searches is part of the rule: a text found in more than one list
    // takes the kind of the first, pages before downloads before images.
    const auto listed = [](std::string_view extension) {
        if (PageExtensions.find(extension) != std::string_view::npos)
            return TFileKind::Page;
        if (DownloadExtensions.find(extension) != std::string_view::npos)
            return TFileKind::Download;
        if (ImageExtensions.find(extension) != std::string_view::npos)
            return TFileKind::Image;
        return TFileKind::Other;
    };
    std::vector<std::string> extensions;
    // Pieces of up to 10 characters from every start include ones that cross from one extension
    // into the next, which a plain substring search accepts too.
    for (const std::string_view list : {PageExtensions, DownloadExtensions, ImageExtensions})
        for (std::size_t from = 0; from < list.size(); ++from)
            for (std::size_t size = 1; size <= 10 && from + size <= list.size(); ++size)
                extensions.emplace_back(list.substr(from, size));
    // A fixed seed gives the same numbers on every run, so a failure can be met again.
    std::mt19937 random(16122026);
    static constexpr std::string_view letters = "abghjmpstxz GET/.";
    for (int i = 0; i < 300; ++i) {
        // At least one character: an empty text is found in any list, so the lambda would call it
        // a page, while ClassifyExtension gives Other for it.
        std::string text(1 + random() % 12, ' ');
        for (char& c : text)
            c = letters[random() % letters.size()];
        extensions.push_back(text);
    }
    for (int round = 0; round < 5; ++round) {
        std::shuffle(extensions.begin(), extensions.end(), random);
        for (const std::string& extension : extensions)
            ASSERT_EQ(ClassifyExtension(extension), listed(extension)) << extension;
    }
}

// Lists of the settings take the place of the described ones, the kinds kept of extensions
// met before with them; the defaults come back as they were.
TEST(ExtensionClassTest, ListsOfTheSettingsClassify) {
    // These two calls make "php" and "webp" extensions met before. If their kinds outlived the
    // change of lists, "webp" would still be Other below.
    EXPECT_EQ(ClassifyExtension("php"), TFileKind::Page);
    EXPECT_EQ(ClassifyExtension("webp"), TFileKind::Other);
    UseExtensionLists({"php", "iso", "webp svg"});
    EXPECT_EQ(ClassifyExtension("php"), TFileKind::Page);
    EXPECT_EQ(ClassifyExtension("html"), TFileKind::Other);
    EXPECT_EQ(ClassifyExtension("iso"), TFileKind::Download);
    EXPECT_EQ(ClassifyExtension("webp"), TFileKind::Image);
    // Empty lists bring the defaults back for the tests that run later in this process. The checks
    // above are EXPECT and not ASSERT, so a failed one does not skip this step.
    UseExtensionLists({});
    EXPECT_EQ(ClassifyExtension("html"), TFileKind::Page);
    EXPECT_EQ(ClassifyExtension("webp"), TFileKind::Other);
}

TEST(RequestExtensionTest, CutsQueryAndPath) {
    EXPECT_EQ(RequestExtension("/a.b.c"), "c");
    // With no dot in the path the whole path comes back, slashes included.
    EXPECT_EQ(RequestExtension("/cgi-bin/count"), "/cgi-bin/count");
    EXPECT_EQ(RequestExtension("/x.php?a=b.c"), "php");
    EXPECT_EQ(RequestExtension("http://host.example/a.gif?x"), "gif");
    EXPECT_EQ(RequestExtension(""), "");
    EXPECT_EQ(ClassifyExtension(""), TFileKind::Other);
}

// The instant of a time, as days since 30 December 1899.
TDateTime LogTimeDays(std::string_view logTime) {
    const auto seconds = ReadLogTime(logTime);
    // ASSERT needs a function returning void, so a failure is recorded here and value_or lets the
    // helper go on without reading an empty optional.
    EXPECT_TRUE(seconds.has_value()) << logTime;
    return SecondsToDateTime(seconds.value_or(0));
}

TEST(LogTimeTest, ReadsMonthDayYearAndTime) {
    // The offset is not applied: 13:55:36 stays as written, here and in the days computed below.
    EXPECT_EQ(LogTimeToText("[10/Oct/2000:13:55:36-0700]"), "10/10/2000 13:55:36");
    EXPECT_EQ(LogTimeToText("[01/Dec/1999:00:00:00+0000]"), "12/01/1999 00:00:00");
    // A month name that is not matched exactly, by letter case too, comes out as 12, the same as
    // Dec.
    EXPECT_EQ(LogTimeToText("[01/oct/1999:00:00:00+0000]"), "12/01/1999 00:00:00");
    EXPECT_EQ(LogTimeToText("[01/Xyz/1999:00:00:00+0000]"), "12/01/1999 00:00:00");
    EXPECT_EQ(LogTimeToText(""), "12// ");
    EXPECT_DOUBLE_EQ(LogTimeDays("[10/Oct/2000:13:55:36-0700]"), At(2000, 10, 10, 13, 55, 36));
    EXPECT_DOUBLE_EQ(LogTimeDays("[30/Dec/1899:00:00:00+0000]"), 0.0);
    EXPECT_DOUBLE_EQ(LogTimeDays("[31/Dec/1899:12:00:00+0000]"), 1.5);
    // 1 January 2000 is day 36526, and 29 February comes 59 days later: 36585.
    EXPECT_DOUBLE_EQ(LogTimeDays("[29/Feb/2000:00:00:00+0000]"), 36585.0);
}

// Covers days the month lacks (1900 is no leap year), hours, minutes and seconds one past their
// range, a day of one digit, and letters among digits. The message quotes the time as
// LogTimeToText writes it, not the raw field.
TEST(LogTimeTest, OutOfRangeOrShortTimesFailWithTheirText) {
    for (const char* bad : {"[31/Feb/2000:10:00:00-0700]", "[29/Feb/1900:10:00:00-0700]",
                            "[10/Oct/2000:24:00:00-0700]", "[10/Oct/2000:13:60:00-0700]",
                            "[10/Oct/2000:13:00:60-0700]", "[00/Oct/2000:13:00:00-0700]",
                            "[1/Oct/2000:13:55:36-0700]", "[aa/Oct/2000:13:55:36-0700]", "",
                            "[10/Oct/2000:13:5x:36-0700]"}) {
        EXPECT_FALSE(ReadLogTime(bad).has_value()) << bad << " was accepted";
        EXPECT_EQ(LogTimeFault(bad), "'" + LogTimeToText(bad) + "' is not a valid date and time");
    }
    // A time without the bracketed shape is quoted as it stands.
    EXPECT_EQ(LogTimeFault("2026-13-01 10:00:00"),
              "'2026-13-01 10:00:00' is not a valid date and time");
}

// The date of the line before is kept: a time read right after its own date must give what
// it gives after another date, value or none, whatever was changed in it.
TEST(LogTimeTest, TheKeptDateChangesNoOutcome) {
    const auto outcome = [](const std::string& logTime) { return ReadLogTime(logTime); };
    const std::string usual = "[10/Oct/2000:13:55:36 -0700]";
    std::mt19937 random(2026);
    static constexpr std::string_view replacements = "0123456789:/ xO";
    for (int round = 0; round < 5000; ++round) {
        std::string changed = usual;
        for (int change = 1 + static_cast<int>(random() % 2); change > 0; --change)
            changed[random() % changed.size()] = replacements[random() % replacements.size()];
        // Reading another date first drops the usual one, so this outcome owes nothing to it.
        // Reading the usual time next makes its date the kept one just before the changed text is
        // read again. Swapping these steps would leave both readings under the same conditions.
        outcome("[01/Jan/1999:00:00:00 +0000]");
        const std::optional<std::int64_t> afterAnother = outcome(changed);
        outcome(usual);
        ASSERT_EQ(outcome(changed), afterAnother) << changed;
    }
}

// A bytes field is read in 64 bits (a download of several gigabytes), a whole number of the
// settings in 32, by the same rule.
TEST(BytesFieldTest, AcceptsOnlySignedDecimalWithinItsRange) {
    const auto asBytes = [](const char* text) -> std::optional<std::int64_t> {
        return BytesFieldValue(text);
    };
    // Brings the throwing reader to the same shape as the other, an empty optional for refused
    // text, so one loop can check both. The message is checked on the way.
    const auto asInteger = [](const char* text) -> std::optional<std::int64_t> {
        try {
            return IntegerValue(text);
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), InvalidIntegerText(text));
            return std::nullopt;
        }
    };
    const struct {
        std::function<std::optional<std::int64_t>(const char*)> Read;
        std::vector<std::pair<const char*, std::int64_t>> Accepted;
        std::vector<const char*> Refused;
    } cases[] = {
        {asBytes,
         {{"0", 0},
          {"+17", 17},
          {"-5", -5},
          {"3221225472", 3221225472},
          {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
          {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()}},
         {"9223372036854775808", "-9223372036854775809", "99999999999999999999"}},
        {asInteger,
         {{"+17", 17}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}},
         {"2147483648", "-2147483649", "3221225472"}},
    };
    for (const auto& range : cases) {
        for (const auto& [text, value] : range.Accepted)
            EXPECT_EQ(range.Read(text), value) << text;
        std::vector<const char*> refused = range.Refused;
        // Refused in either range: the whole text must be a number, with at least one digit after
        // a sign and no blanks, prefix, exponent or letters around it.
        refused.insert(refused.end(), {"", "+", " 5", "5 ", "0x10", "1e3", "12a"});
        for (const char* bad : refused)
            EXPECT_FALSE(range.Read(bad).has_value()) << "'" << bad << "' was accepted";
    }
}

// A "-" for bytes makes a cached hit, while "0" does not. Of the statuses here, 206 is an
// incomplete download and 404 a failed request; 403 and the cut-off "4" are neither. Lines with an
// empty target count as hits of no kind. The bytes add up to 4294967302, more than 32 bits hold.
TEST(CountLogLineTest, CountsHitsBytesKindsAndStatuses) {
    TAnalysisStruct info;
    const char* t = "[10/Oct/2000:13:55:36-0700]";
    CountLogLine(info, Line(t, "/", "200", "-"));
    CountLogLine(info, Line(t, "/a.zip", "206", "0"));
    CountLogLine(info, Line(t, "/a.gif", "404", "+7"));
    CountLogLine(info, Line(t, "/a.cgi", "403", "2147483647"));
    CountLogLine(info, Line(t, "", "4", "2147483647"));
    CountLogLine(info, Line(t, "", "", "1"));
    EXPECT_EQ(info.TotalHits, 6);
    EXPECT_EQ(info.CachedHits, 1);
    EXPECT_EQ(info.TotalBytes, 2LL * 2147483647 + 7 + 1);
    EXPECT_EQ(info.TotalPageViews, 1);
    EXPECT_EQ(info.TotalDownloads, 1);
    EXPECT_EQ(info.TotalImages, 1);
    EXPECT_EQ(info.IncompleteDownloads, 1);
    EXPECT_EQ(info.FailedRequests, 1);
}

// Each status comes on its own number of lines, a power of two, so a figure that took one
// status for another, or a status near one it counts, shows which it took. A cached hit is
// known by its bytes "-", not by its status: the 304 lines and one 200 line are cached.
// The lines are counted alone and with the detail tables gathered.
TEST(CountLogLineTest, EachStatusCountedByItsOwnNumberOfLines) {
    struct TStatusLines {
        const char* Status;
        int Lines;
        const char* Bytes;
    };
    // The line counts add up to 255, so each sum tells which statuses went into it. Taking "2060"
    // for 206 would give 34 incomplete downloads instead of 2, and taking "40" for 404 would give
    // 80 failed requests instead of 16.
    const TStatusLines fixture[] = {
        {"200", 1, "-"},  {"206", 2, "10"},  {"304", 4, "-"}, {"403", 8, "1"},
        {"404", 16, "3"}, {"2060", 32, "0"}, {"40", 64, "0"}, {"500", 128, "0"},
    };
    TAnalysisStruct counted;
    TAnalysisStruct collected;
    TDetailTables tables;
    for (const TStatusLines& status : fixture)
        for (int i = 0; i < status.Lines; ++i) {
            const TLogLineStruct line =
                Line("[10/Oct/2000:13:55:36-0700]", "/a.zip", status.Status, status.Bytes);
            CountLogLine(counted, line);
            CountAndCollectLine(collected, tables, line, TLineDetails{"h", ""});
        }
    for (const TAnalysisStruct* info : {&counted, &collected}) {
        EXPECT_EQ(info->TotalHits, 255);
        EXPECT_EQ(info->IncompleteDownloads, 2);
        EXPECT_EQ(info->FailedRequests, 16);
        EXPECT_EQ(info->CachedHits, 1 + 4);
        EXPECT_EQ(info->TotalBytes, 2 * 10 + 8 * 1 + 16 * 3);
        // The kind comes from the target alone, so all 255 lines are downloads whatever their
        // status.
        EXPECT_EQ(info->TotalDownloads, 255);
    }
    for (const TStatusLines& status : fixture) {
        const TTraffic* traffic = tables.Statuses.Find(status.Status);
        ASSERT_NE(traffic, nullptr) << status.Status;
        EXPECT_EQ(traffic->Hits, status.Lines) << status.Status;
    }
    // The 404 lines share one target, so they make a single entry with 16 hits.
    ASSERT_EQ(tables.NotFound.size(), 1u);
    ASSERT_NE(tables.NotFound.Find("/a.zip"), nullptr);
    EXPECT_EQ(tables.NotFound.Find("/a.zip")->Hits, 16);
}

// Logs listed newest first, as rotation names them, still span from the earliest time.
TEST(CountLogLineTest, FirstTimeIsTheEarliestAndLastTimeTheLatest) {
    TAnalysisStruct info;
    CountLogLine(info, Line("[10/Oct/2000:13:00:00-0700]"));
    CountLogLine(info, Line("[09/Oct/2000:12:00:00-0700]"));
    CountLogLine(info, Line("[10/Oct/2000:12:00:00-0700]"));
    ComputeSummary(info);
    EXPECT_DOUBLE_EQ(info.FirstTime, At(2000, 10, 9, 12));
    EXPECT_DOUBLE_EQ(info.LastTime, At(2000, 10, 10, 13));
    // The span is 25 hours. Whole days and whole hours are each counted plus one: 1 + 1 days and
    // 25 + 1 hours.
    EXPECT_EQ(info.TotalDays, 2);
    EXPECT_EQ(info.TotalHours, 26);
}

TEST(CountLogLineTest, AnUnreadableTimeOrByteCountCountsNothingOfItsLine) {
    TAnalysisStruct info;
    const TLogLineStruct letters = Line("[10/Oct/2000:13:00:00-0700]", "/a.gif", "404", "x");
    ASSERT_EQ(CountLogLine(info, letters), TLineRead::UnreadableBytes);
    EXPECT_EQ(UnreadableLineText(TLineRead::UnreadableBytes, letters),
              "'x' is not a valid integer value");
    // The struct must be as it was before the call: the time and the bytes are both read before
    // anything is added, so a refused line leaves no half-counted figures.
    EXPECT_EQ(info.TotalHits, 0);
    EXPECT_EQ(info.FirstTime, 0.0);
    EXPECT_EQ(info.TotalImages, 0);
    EXPECT_EQ(info.FailedRequests, 0);

    // No transfer moves fewer than no bytes: a negative count is as unreadable, with the
    // same message; "-0" is none.
    const TLogLineStruct negative =
        Line("[10/Oct/2000:13:00:00-0700]", "GET/a.gif", "200", "-644245094");
    ASSERT_EQ(CountLogLine(info, negative), TLineRead::UnreadableBytes);
    EXPECT_EQ(UnreadableLineText(TLineRead::UnreadableBytes, negative),
              "'-644245094' is not a valid integer value");
    EXPECT_EQ(info.TotalHits, 0);
    EXPECT_EQ(CountLogLine(info, Line("[10/Oct/2000:13:00:00-0700]", "/a.gif", "200", "-0")),
              TLineRead::Counted);
    EXPECT_EQ(info.TotalHits, 1);
    EXPECT_EQ(info.TotalBytes, 0);
    EXPECT_EQ(info.TotalImages, 1);

    // A bad time is named before bad bytes.
    const TLogLineStruct both = Line("[31/Feb/2000:13:00:00-0700]", "", "404", "x");
    ASSERT_EQ(CountLogLine(info, both), TLineRead::UnreadableTime);
    EXPECT_EQ(UnreadableLineText(TLineRead::UnreadableTime, both),
              "'02/31/2000 13:00:00' is not a valid date and time");
    // The one hit is that of the "-0" line; neither refused line with status 404 was added to the
    // failed requests.
    EXPECT_EQ(info.TotalHits, 1);
    EXPECT_EQ(info.FailedRequests, 0);
}

struct SpanCase {
    const char* Name;
    TDateTime First;
    TDateTime Last;
    int Hits;
    int Days;
    int Hours;
    int HitsPerDay;
    int HitsPerHour;
};

// Days and hours are the whole ones in the span plus one, so neither is ever zero as a divisor.
// Midnight to the next midnight is 2 days and 25 hours: 5 hits give 5/2 = 2.5 -> 2 a day and 5/25
// = 0.2 -> 0 an hour. A last time one hour before the first still gives 2 hours, as if the two
// were swapped.
const SpanCase SpanCases[] = {
    {"TwoDaysHalfToEvenBelow", At(2000, 10, 9), At(2000, 10, 10), 5, 2, 25, 2, 0},
    {"TwoDaysHalfToEvenAbove", At(2000, 10, 9), At(2000, 10, 10), 7, 2, 25, 4, 0},
    {"OneDayToItsLastSecond", At(2000, 10, 9), At(2000, 10, 9, 23, 59, 59), 1, 1, 24, 1, 0},
    // Exactly 23 hours: 24 hours, which truncating the double span gets wrong.
    {"Exactly23Hours", At(2015, 5, 17, 10, 5, 3), At(2015, 5, 18, 9, 5, 3), 48, 1, 24, 48, 2},
    {"LastBeforeFirst", At(2000, 1, 1, 1), At(2000, 1, 1, 0), 3, 1, 2, 3, 2},
    {"NoTimes", 0.0, 0.0, 0, 1, 1, 0, 0},
    // Halves to the even neighbour: 5/2 = 2.5 -> 2, 7/2 = 3.5 -> 4, 1/2 = 0.5 -> 0.
    {"HourlyHalfToEvenBelow", At(2000, 1, 1), At(2000, 1, 1, 1), 5, 1, 2, 5, 2},
    {"HourlyHalfToEvenAbove", At(2000, 1, 1), At(2000, 1, 1, 1), 7, 1, 2, 7, 4},
    {"HourlyHalfToZero", At(2000, 1, 1), At(2000, 1, 1, 1), 1, 1, 2, 1, 0},
};

void PrintTo(const SpanCase& c, std::ostream* out) {
    *out << c.Name;
}

class ComputeSummaryTest : public testing::TestWithParam<SpanCase> {};

TEST_P(ComputeSummaryTest, WholeDaysAndHoursAndEvenRounding) {
    const SpanCase& c = GetParam();
    TAnalysisStruct info;
    info.FirstTime = c.First;
    info.LastTime = c.Last;
    info.TotalHits = c.Hits;
    ComputeSummary(info);
    EXPECT_EQ(info.TotalDays, c.Days);
    EXPECT_EQ(info.TotalHours, c.Hours);
    EXPECT_EQ(info.AvgHitsPerDay, c.HitsPerDay);
    EXPECT_EQ(info.AvgHitsPerHour, c.HitsPerHour);
}

INSTANTIATE_TEST_SUITE_P(Spans, ComputeSummaryTest, testing::ValuesIn(SpanCases), TCaseName());

TEST(ComputeSummaryTest, ExactHoursOverManySpans) {
    // Every whole number of hours up to a year gives that number plus one.
    const TDateTime start = At(2015, 5, 17, 10, 5, 3);
    // The hours run from 0 to 8783, enough for a leap year.
    for (int hours = 0; hours < 24 * 366; ++hours) {
        TAnalysisStruct info;
        info.FirstTime = start;
        // The hours are added as whole seconds and turned into days once; adding fractions such as
        // 1/24, which a double cannot hold exactly, would bring in an error of the test's own.
        info.LastTime = SecondsToDateTime(DateTimeToSeconds(start) + hours * 3600LL);
        ComputeSummary(info);
        ASSERT_EQ(info.TotalHours, hours + 1) << hours;
        // Integer division gives the whole days: 47 hours make 47 / 24 + 1 = 2 days, 48 hours make
        // 3.
        ASSERT_EQ(info.TotalDays, hours / 24 + 1) << hours;
    }
}

TEST(ComputeSummaryTest, AveragesOfBytesAndNoDivisionByZero) {
    TAnalysisStruct info;
    info.FirstTime = At(2000, 1, 1);
    info.LastTime = At(2000, 1, 2);
    info.TotalBytes = 5;
    info.TotalPageViews = 3;
    info.TotalDownloads = 5;
    info.TotalImages = 1;
    ComputeSummary(info);
    // The span is two days, so the averages are 5/2 = 2.5 -> 2, 3/2 = 1.5 -> 2, 5/2 -> 2 and 1/2 =
    // 0.5 -> 0.
    EXPECT_EQ(info.AvgBytesPerDay, 2);
    EXPECT_EQ(info.AvgPageViewsPerDay, 2);
    EXPECT_EQ(info.AvgDownloadsPerDay, 2);
    EXPECT_EQ(info.AvgImagesPerDay, 0);
    // There are bytes but no hits yet, and the average is 0 instead of a division by zero.
    EXPECT_EQ(info.AvgBytesPerHit, 0);
    EXPECT_FALSE(info.ReportDate.empty());

    info.TotalHits = 2;
    info.TotalBytes = 7;
    // A second summary of the same struct works from the current totals: 7/2 = 3.5 -> 4.
    ComputeSummary(info);
    EXPECT_EQ(info.AvgBytesPerHit, 4);
}

TEST(RoundHalfEvenTest, Table) {
    // Halves go to the even neighbour on both sides of zero. The last value needs more than 32
    // bits, and its half is still exact in a double.
    const std::pair<double, long long> cases[] = {
        {2.5, 2}, {3.5, 4},   {0.5, 0},   {1.5, 2}, {2.4, 2},
        {2.6, 3}, {-2.5, -2}, {-3.5, -4}, {0.0, 0}, {1e12 + 0.5, 1000000000000}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

} // namespace
