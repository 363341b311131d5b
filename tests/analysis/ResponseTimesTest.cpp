// Response times: read from each format that has them, counted into the run's figures and the
// table of the pages' times, worked out by hand here; the same however the file is read.
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "analysis/formats/LogFormats.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

// A page's entry: its hits with a time, their total, mean and longest, in microseconds.
struct TPageTimes {
    std::string Page;
    std::int64_t Hits = 0;
    std::int64_t Total = 0;
    std::int64_t Avg = 0;
    std::int64_t Max = 0;
};

struct TTimesCase {
    const char* Name;
    const char* Format; // as --log-format takes it
    std::string Log;
    std::int64_t TimedHits = 0;
    std::int64_t Total = 0;
    std::int64_t Avg = 0;
    std::int64_t Max = 0;
    std::vector<TPageTimes> Pages; // most hits first
};

const TTimesCase Cases[] = {
    // Milliseconds; an image's time counts for the run alone, a "-" for nothing.
    {"w3c",
     "auto",
     "#Software: Microsoft Internet Information Services 10.0\n"
     "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes time-taken\n"
     "2026-12-16 10:00:00 10.0.0.1 GET /a.html 200 100 15\n"
     "2026-12-16 10:00:01 10.0.0.1 GET /a.html 200 100 4\n"
     "2026-12-16 10:00:02 10.0.0.2 GET /b.gif 200 100 40\n"
     "2026-12-16 10:00:03 10.0.0.2 GET /c.php 200 100 -\n"
     "2026-12-16 10:00:04 10.0.0.3 GET /c.php 200 100 2\n",
     4,
     61000,
     15250,
     40000,
     {{"/a.html", 2, 19000, 9500, 15000}, {"/c.php", 1, 2000, 2000, 2000}}},
    // Microseconds; a mean of a half goes to the even neighbour; a page whose one hit has
    // no time has no entry.
    {"apache %D",
     R"(%h %l %u %t "%r" %>s %b %D)",
     "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 100 1500\n"
     "10.0.0.1 - - [16/Dec/2026:10:00:01 +0000] \"GET /a.html?x=1 HTTP/1.1\" 200 100 2501\n"
     "10.0.0.2 - - [16/Dec/2026:10:00:02 +0000] \"GET /b.gif HTTP/1.1\" 200 100 9000\n"
     "10.0.0.2 - - [16/Dec/2026:10:00:03 +0000] \"GET /c.php HTTP/1.1\" 200 100 -\n",
     3,
     13001,
     4334,
     9000,
     {{"/a.html", 2, 4001, 2000, 2501}}},
    // Seconds with their fraction; a time of 0 is a time.
    {"nginx $request_time",
     R"($remote_addr - $remote_user [$time_local] "$request" $status $body_bytes_sent )"
     R"($request_time)",
     "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET / HTTP/1.1\" 200 100 0.120\n"
     "10.0.0.1 - - [16/Dec/2026:10:00:01 +0000] \"GET / HTTP/1.1\" 200 100 1.005\n"
     "10.0.0.2 - - [16/Dec/2026:10:00:02 +0000] \"GET /b.gif HTTP/1.1\" 200 100 -\n"
     "10.0.0.2 - - [16/Dec/2026:10:00:03 +0000] \"GET /d.html HTTP/1.1\" 200 100 0.000\n",
     3,
     1125000,
     375000,
     1005000,
     {{"/", 2, 1125000, 562500, 1005000}, {"/d.html", 1, 0, 0, 0}}},
    // A format without times: nothing of them.
    {"combined",
     "auto",
     "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 100 \"-\" \"x\"\n"
     "10.0.0.1 - - [16/Dec/2026:10:00:01 +0000] \"GET /a.html HTTP/1.1\" 200 100 \"-\" \"x\" 5\n",
     0,
     0,
     0,
     0,
     {}},
};

struct TOutcome {
    TAnalysisStruct Info;
    TDetailTables Tables;
    std::string Json;
};

void Read(TOutcome& outcome, const std::string& path, const char* format, unsigned threads,
          std::size_t chunkBytes) {
    TReadOptions options;
    options.Tables = &outcome.Tables;
    options.Threads = threads;
    options.ChunkBytes = chunkBytes;
    options.Format = std::get<TLogFormat>(LogFormatNamed(format));
    ASSERT_FALSE(AnalyseLogFile(outcome.Info, path, options).Error);
    outcome.Info.ReportDate.clear();
    AppendResultsJson(outcome.Json, outcome.Info);
    AppendDetailsJson(outcome.Json, outcome.Tables);
}

TEST(ResponseTimesTest, EachFormatGivesTheTimesWorkedOutByHand) {
    TTempDir dir;
    for (const TTimesCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Write("times.log", c.Log);
        TOutcome lineByLine;
        Read(lineByLine, path, c.Format, 1, std::size_t{1} << 20);
        const TAnalysisStruct& info = lineByLine.Info;
        EXPECT_EQ(info.LeftOutLines, 0);
        EXPECT_EQ(info.TimedHits, c.TimedHits);
        EXPECT_EQ(info.TotalResponseMicroseconds, c.Total);
        EXPECT_EQ(info.AvgResponseMicroseconds, c.Avg);
        EXPECT_EQ(info.MaxResponseMicroseconds, c.Max);
        const TTrafficTable& times = lineByLine.Tables.PageTimes;
        ASSERT_EQ(times.size(), c.Pages.size());
        const auto top = TopEntries(times, TopEntryCount);
        for (std::size_t i = 0; i < top.size(); ++i) {
            const auto& [page, entry] = top[i];
            EXPECT_EQ(page, c.Pages[i].Page);
            EXPECT_EQ(entry.Hits, c.Pages[i].Hits) << page;
            EXPECT_EQ(entry.Bytes, c.Pages[i].Total) << page;
            EXPECT_EQ(AvgMicroseconds(entry), c.Pages[i].Avg) << page;
            EXPECT_EQ(entry.PageViews, c.Pages[i].Max) << page;
        }
        // In chunks a few lines long, at every worker count: the same to the byte.
        for (const std::size_t chunk : {std::size_t{64}, std::size_t{150}})
            for (const unsigned threads : WorkerCounts) {
                TOutcome chunked;
                Read(chunked, path, c.Format, threads, chunk);
                EXPECT_EQ(chunked.Json, lineByLine.Json) << chunk << " bytes, " << threads;
            }
    }
}

} // namespace
