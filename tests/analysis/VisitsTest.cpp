// Visits: the counted hits of one host belong to one visit as long as each follows the one
// before it by at most the session timeout, whatever the order of the lines and the files.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "core/BinaryData.h"
#include "core/DateTime.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace {

std::string Line(const std::string& host, const std::string& time, const std::string& bytes = "5") {
    return host + " - - [" + time + " +0000] \"GET /a.html HTTP/1.0\" 200 " + bytes + "\n";
}

struct TVisitCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::int32_t SessionMinutes = 30;
    std::int64_t Visits = 0;
    std::int64_t Hosts = 0;
    std::int64_t Once = 0;
    std::int64_t Seconds = 0; // the visits' lengths added up
    std::map<std::int64_t, std::int64_t> PerDay;
    std::optional<TTimeRange> Range;
};

class VisitsTest : public testing::TestWithParam<TVisitCase> {};

TEST_P(VisitsTest, FormsTheVisitsOfTheCountedHits) {
    const TVisitCase& visitCase = GetParam();
    TTempDir dir;
    std::string text;
    for (const std::string& line : visitCase.Lines)
        text += line;
    TAnalysisStruct info;
    info.SessionMinutes = visitCase.SessionMinutes;
    info.Range = visitCase.Range;
    TDetailTables tables;
    ASSERT_FALSE(AnalyseLogFile(info, dir.Write("v.log", text), &tables).Error);
    EXPECT_EQ(info.TotalVisits, visitCase.Visits);
    EXPECT_EQ(info.TotalHosts, visitCase.Hosts);
    EXPECT_EQ(info.HostsVisitingOnce, visitCase.Once);
    EXPECT_EQ(info.HostsVisitingMore, visitCase.Hosts - visitCase.Once);
    EXPECT_EQ(info.VisitSeconds, visitCase.Seconds);
    EXPECT_EQ(tables.Visits.VisitsPerDay(), visitCase.PerDay);
}

constexpr std::int64_t Oct10 = 36809; // 10 October 2000, in days since 30 December 1899

INSTANTIATE_TEST_SUITE_P(
    Cases, VisitsTest,
    testing::Values(
        TVisitCase{"GapBelowTimeout",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:10:29:59")},
                   30,
                   1,
                   1,
                   1,
                   1799,
                   {{Oct10, 1}},
                   {}},
        TVisitCase{"GapOfExactlyTheTimeoutStays",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:10:30:00")},
                   30,
                   1,
                   1,
                   1,
                   1800,
                   {{Oct10, 1}},
                   {}},
        TVisitCase{"GapAboveTimeoutBeginsAVisit",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:10:30:01")},
                   30,
                   2,
                   1,
                   0,
                   0,
                   {{Oct10, 2}},
                   {}},
        TVisitCase{"LinesOutOfOrder",
                   {Line("a", "10/Oct/2000:10:40:00"), Line("a", "10/Oct/2000:10:00:00"),
                    Line("a", "10/Oct/2000:10:20:00")},
                   30,
                   1,
                   1,
                   1,
                   2400,
                   {{Oct10, 1}},
                   {}},
        TVisitCase{"ALateLineJoinsTwoVisits",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:11:00:00"),
                    Line("a", "10/Oct/2000:12:00:00"), Line("a", "10/Oct/2000:10:30:00")},
                   30,
                   2,
                   1,
                   0,
                   3600,
                   {{Oct10, 2}},
                   {}},
        TVisitCase{"AVisitAcrossMidnightCountsOnItsFirstDay",
                   {Line("a", "10/Oct/2000:23:50:00"), Line("a", "11/Oct/2000:00:10:00"),
                    Line("b", "11/Oct/2000:00:15:00")},
                   30,
                   2,
                   2,
                   2,
                   1200,
                   {{Oct10, 1}, {Oct10 + 1, 1}},
                   {}},
        TVisitCase{"HostsByteForByte",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("A", "10/Oct/2000:10:00:00"),
                    Line("a ", "10/Oct/2000:10:00:00")},
                   30,
                   2,
                   2,
                   2,
                   0,
                   {{Oct10, 2}},
                   {}},
        TVisitCase{"NoTimeoutJoinsOnlyTheSameSecond",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:10:00:00"),
                    Line("a", "10/Oct/2000:10:00:01")},
                   0,
                   2,
                   1,
                   0,
                   0,
                   {{Oct10, 2}},
                   {}},
        TVisitCase{"LinesLeftOutOrOutsideTheRangeFormNoVisit",
                   {Line("a", "10/Oct/2000:10:00:00"), Line("a", "10/Oct/2000:10:20:00", "x"),
                    Line("a", "10/Oct/2000:10:40:00"), Line("b", "10/Oct/2000:12:00:00")},
                   30,
                   2,
                   1,
                   0,
                   0,
                   {{Oct10, 2}},
                   TTimeRange{std::nullopt, *EncodeSeconds({2000, 10, 10, 11, 0, 0})}},
        TVisitCase{"NoCountedLine",
                   {Line("a", "10/Oct/2000:10:00:00")},
                   30,
                   0,
                   0,
                   0,
                   0,
                   {},
                   TTimeRange{std::nullopt, *EncodeSeconds({2000, 10, 9})}}),
    TCaseName());

TEST(VisitFiguresTest, AveragesPerVisitAndTheirZeroes) {
    TTempDir dir;
    // Two hosts: a in two visits (0 and 95 seconds long), b in one; 5 hits, 2 pages.
    const std::string text =
        Line("a", "10/Oct/2000:10:00:00", "100") + Line("a", "10/Oct/2000:12:00:00", "100") +
        Line("a", "10/Oct/2000:12:01:35", "-") + Line("b", "11/Oct/2000:10:00:00", "1") +
        "b - - [11/Oct/2000:10:00:00 +0000] \"GET /x.zip HTTP/1.0\" 200 1000\n";
    TAnalysisStruct info;
    info.SessionMinutes = 30;
    TDetailTables tables;
    ASSERT_FALSE(AnalyseLogFile(info, dir.Write("v.log", text), &tables).Error);
    EXPECT_EQ(info.TotalVisits, 3);
    EXPECT_EQ(info.AvgVisitsPerDay, 2);      // 3 / 2 days, halves to the even neighbour
    EXPECT_EQ(info.AvgHitsPerVisit, 2);      // 5 / 3
    EXPECT_EQ(info.AvgPageViewsPerVisit, 1); // 4 / 3
    EXPECT_EQ(info.AvgDownloadsPerVisit, 0); // 1 / 3
    EXPECT_EQ(info.AvgBytesPerVisit, 400);   // 1201 / 3
    EXPECT_EQ(info.AvgVisitSeconds, 32);     // 95 / 3
    EXPECT_EQ(FormatDuration(info.AvgVisitSeconds), "0:00:32");

    // No line in the report range: no visit, and 0 for each figure per visit.
    TAnalysisStruct none;
    none.Range = TTimeRange{std::nullopt, *EncodeSeconds({2000, 10, 9})};
    TDetailTables noTables;
    ASSERT_FALSE(AnalyseLogFile(none, dir.Write("none.log", text), &noTables).Error);
    EXPECT_EQ(none.TotalHits, 0);
    EXPECT_EQ(none.AvgHitsPerVisit + none.AvgBytesPerVisit + none.AvgVisitSeconds, 0);
}

TEST(VisitFiguresTest, DurationsHaveHoursBeyondADay) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00:00"}, {59, "0:00:59"}, {3725, "1:02:05"}, {90061, "25:01:01"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

// What a run over the files, in this order, gives: figures and tables, without the entry and
// exit pages unless `visitPages`.
std::string VisitOutcome(const std::vector<std::string>& files, unsigned threads,
                         std::size_t chunkBytes, bool visitPages = true) {
    TAnalysisStruct info;
    info.SessionMinutes = 30;
    TDetailTables tables;
    TReadOptions options;
    options.Tables = &tables;
    options.Threads = threads;
    options.ChunkBytes = chunkBytes;
    for (const std::string& file : files)
        EXPECT_FALSE(AnalyseLogFile(info, file, options).Error);
    info.ReportDate.clear();
    if (!visitPages) {
        tables.EntryPages.Clear();
        tables.ExitPages.Clear();
    }
    std::string out;
    AppendResultsJson(out, info);
    AppendDetailsJson(out, tables);
    return out;
}

// The real log in time order, reversed, shuffled and cut in two files read later half first,
// line by line and in chunks: the visits are the same, and those worked out apart from the
// program (a 30-minute timeout gives 3052 visits of 1753 hosts, 1388 of them once, 49216
// seconds long together). Their entry and exit pages follow the order of the lines where page
// views of a visit share their second: those are the same line by line and in chunks.
TEST(VisitOrderTest, NeitherTheOrderOfLinesNorOfFilesMatters) {
    std::ifstream in(RealLog("elastic-apache_logs.log"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    const auto join = [](auto begin, auto end) {
        std::string text;
        for (auto line = begin; line != end; ++line)
            text += *line;
        return text;
    };
    TTempDir dir;
    const std::string inOrder = RealLog("elastic-apache_logs.log");
    const std::string reversed = dir.Write("reversed.log", join(lines.rbegin(), lines.rend()));
    std::vector<std::string> shuffledLines = lines;
    std::shuffle(shuffledLines.begin(), shuffledLines.end(), std::mt19937(18));
    const std::string shuffled =
        dir.Write("shuffled.log", join(shuffledLines.begin(), shuffledLines.end()));
    const auto half = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2);
    const std::string early = dir.Write("early.log", join(lines.begin(), half));
    const std::string late = dir.Write("late.log", join(half, lines.end()));

    const std::string expected = VisitOutcome({inOrder}, 1, 1 << 20);
    EXPECT_EQ(VisitOutcome({inOrder}, 3, 16 << 10), expected) << "in chunks";
    const std::string reordered = VisitOutcome({inOrder}, 1, 1 << 20, false);
    for (const char* figure :
         {"\"TotalVisits\": 3052", "\"TotalHosts\": 1753", "\"HostsVisitingOnce\": 1388",
          "\"HostsVisitingMore\": 365", "\"AvgVisitSeconds\": 16"})
        EXPECT_NE(expected.find(figure), std::string::npos) << figure;
    const std::vector<std::pair<const char*, std::vector<std::string>>> runs = {
        {"reversed", {reversed}}, {"shuffled", {shuffled}}, {"later file first", {late, early}}};
    for (const auto& [name, files] : runs) {
        EXPECT_EQ(VisitOutcome(files, 1, 1 << 20, false), reordered) << name << ", line by line";
        EXPECT_EQ(VisitOutcome(files, 3, 16 << 10, false), reordered) << name << ", in chunks";
    }
}

// The figures of a table of visits, to compare tables by.
std::string VisitFigures(const TVisitTable& table, int hosts) {
    const TVisitTotals totals = table.Totals();
    std::string figures = std::to_string(totals.Visits) + " " + std::to_string(totals.Hosts) + " " +
                          std::to_string(totals.HostsVisitingOnce) + " " +
                          std::to_string(totals.HostsVisitingMore) + " " +
                          std::to_string(totals.Seconds) + "\n";
    for (const auto& [day, visits] : table.VisitsPerDay())
        figures += std::to_string(day) + ":" + std::to_string(visits) + " ";
    for (int host = 0; host < hosts; ++host)
        figures += std::to_string(table.VisitsOf("h" + std::to_string(host)).value_or(-1)) + " ";
    return figures;
}

// Visits closed between hits, hits older than the closed ones among them (which take the
// closed visits back), a table written and read back closed, and merges of closed tables:
// no figure differs from those of a table that never closed a visit.
TEST(ClosedVisitsTest, ClosingVisitsChangesNoFigure) {
    constexpr int hosts = 60;
    constexpr std::int64_t gap = 1800;
    std::mt19937 random(3);
    TVisitTable plain, closing;
    std::int64_t now = 3'900'000'000;
    for (int hit = 0; hit < 20000; ++hit) {
        now += static_cast<std::int64_t>(random() % 400);
        // One hit in a hundred comes from days before.
        const std::int64_t seconds =
            random() % 100 == 0 ? now - static_cast<std::int64_t>(random() % 400'000) : now;
        const std::string host = "h" + std::to_string(random() % hosts);
        plain.Add(host, KeyHash(host), seconds, gap);
        closing.Add(host, KeyHash(host), seconds, gap);
        if (hit % 700 == 0)
            closing.Close(hit % 1400 == 0 ? 86400 : 0);
    }
    closing.Close(3600);
    const std::string expected = VisitFigures(plain, hosts);
    EXPECT_EQ(VisitFigures(closing, hosts), expected);

    TDataWriter out;
    closing.Save(out);
    TVisitTable loaded;
    TDataReader in(out.Data());
    loaded.Load(in);
    EXPECT_EQ(VisitFigures(loaded, hosts), expected);
    // Merged whole into others, closed or not, and merged with the hits of a later day.
    TVisitTable later;
    for (int host = 0; host < hosts; ++host)
        later.Add("h" + std::to_string(host), KeyHash("h" + std::to_string(host)), now - 100, gap);
    TVisitTable plainMerged(later), closedMerged(later);
    plainMerged.Merge(plain, gap);
    closedMerged.Merge(loaded, gap);
    EXPECT_EQ(VisitFigures(closedMerged, hosts), VisitFigures(plainMerged, hosts));
    // A hit before the closed visits takes them back.
    plain.Add("h1", KeyHash("h1"), 3'900'000'000, gap);
    loaded.Add("h1", KeyHash("h1"), 3'900'000'000, gap);
    EXPECT_EQ(VisitFigures(loaded, hosts), VisitFigures(plain, hosts));
}

// A late hit a session gap after the last hit of a closed visit joins it, as it joins a visit
// never closed; a second later it begins a visit of its own.
TEST(ClosedVisitsTest, ALateHitWithinTheGapOfAClosedVisitJoinsIt) {
    constexpr std::int64_t gap = 1800;
    constexpr std::int64_t start = 3'900'000'000;
    for (const std::int64_t late : {gap, gap + 1}) {
        TVisitTable plain, closing;
        for (TVisitTable* table : {&plain, &closing}) {
            table->Add("h0", KeyHash("h0"), start, gap);
            table->Add("h0", KeyHash("h0"), start + 4000, gap);
        }
        // The first visit ended a second before the closing's limit.
        closing.Close(4000 - 1);
        for (TVisitTable* table : {&plain, &closing})
            table->Add("h0", KeyHash("h0"), start + late, gap);
        EXPECT_EQ(VisitFigures(closing, 1), VisitFigures(plain, 1)) << late;
    }
}

// A table read back whose host claims more closed visits than its budget could hold as records
// (a merge or a halving takes them back so) is refused before any is taken back, a few bytes
// standing for four billion visits.
TEST(ClosedVisitsTest, ClosedVisitsPastTheBudgetAreRefusedWhenRead) {
    TDataWriter out;
    out.Unsigned(0);             // the sample's level
    out.Signed(1800);            // the session gap
    out.Unsigned(1);             // one host
    out.Text("h1");              // its name
    out.Unsigned(4'000'000'000); // its closed visits
    out.Unsigned(0);             // no earlier open visit
    out.Signed(3'900'000'000);   // its latest visit: begins, lasts 0 seconds
    out.Unsigned(0);
    out.Signed(0); // the closed visits: reopened below 0, their seconds, no day, no data
    out.Unsigned(0);
    out.Unsigned(0);
    out.Text("");
    TMemoryBudget budget(std::size_t{16} << 20);
    TVisitTable loaded;
    loaded.SetBudget(&budget);
    TDataReader in(out.Data());
    EXPECT_THROW(loaded.Load(in), EDataPastBudget);
}

// A long log in time order: the hits added a batch at a time close the visits a day old as
// they become many, so that the table holds its hosts and their open visits; every figure is
// that of a table that kept every visit, also after a hit from long before takes them back.
TEST(ClosedVisitsTest, ALongLogClosesItsOldVisitsAsItGoes) {
    constexpr int hosts = 50;
    constexpr std::int64_t gap = 1800;
    TMemoryBudget plainBudget(std::size_t{1} << 30), closingBudget(std::size_t{1} << 30);
    TVisitTable plain, closing;
    plain.SetBudget(&plainBudget);
    closing.SetBudget(&closingBudget);
    TVisitHits batch;
    std::int64_t now = 3'900'000'000;
    for (int hour = 0; hour < 26000; ++hour, now += 3600)
        for (int host = 0; host < hosts; ++host) {
            const std::string name = "h" + std::to_string(host);
            plain.Add(name, KeyHash(name), now + host, gap);
            batch.Add(name, KeyHash(name), now + host);
            if (batch.size() == 4096)
                batch.MoveTo(closing, gap);
        }
    batch.MoveTo(closing, gap);
    const std::string expected = VisitFigures(plain, hosts);
    EXPECT_EQ(VisitFigures(closing, hosts), expected);
    EXPECT_LT(closingBudget.Used() * 2, plainBudget.Used())
        << closingBudget.Used() << " of " << plainBudget.Used();
    plain.Add("h7", KeyHash("h7"), 3'900'000'000 + 1, gap);
    batch.Add("h7", KeyHash("h7"), 3'900'000'000 + 1);
    batch.MoveTo(closing, gap);
    EXPECT_EQ(VisitFigures(closing, hosts), VisitFigures(plain, hosts));
}

} // namespace
