/*
 * Writes small logs into a temporary directory, runs AnalyseLogFile on them and compares what it
 * returns, and what it adds to a TAnalysisStruct, with figures worked out by hand. Lines joins log
 * lines into a file's text, Analyse runs it with default options, and ExpectSame compares two such
 * runs. Later tests set TReadOptions themselves and repeat one file with different thread counts
 * and chunk sizes, since the way of reading must not change the result. The shape tests turn a
 * whole run into one string, so a single comparison covers totals, left-out lines and detail
 * tables. The last tests cover the time shift and the report range, which are set on the
 * TAnalysisStruct before the reading starts.
 */
#include "analysis/LogReader.h"

#include "analysis/DetailTables.h"
#include "analysis/formats/LogFormats.h"
#include "core/DateTime.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The three lines are chosen so that their figures can be told apart: a page of 100 bytes, an
// image answered 304 without a byte count, and a partial download of 50 bytes on the next day.
// Together they make 3 hits, 150 bytes, 1 cached hit and 2 days, and many expectations below rest
// on these numbers.
constexpr const char* L1 =
    R"(a.example - - [10/Oct/2000:13:55:36 -0700] "GET /index.html HTTP/1.0" 200 100)";
constexpr const char* L2 =
    R"(b.example - - [10/Oct/2000:14:55:36 -0700] "GET /logo.gif HTTP/1.0" 304 -)";
constexpr const char* L3 =
    R"(c.example - - [11/Oct/2000:13:55:36 -0700] "GET /x.zip HTTP/1.0" 206 50)";

// The ending follows every line, the last one too, so a test that wants an unterminated last line
// must append it itself. An empty view gives a blank line. The views own nothing, but temporaries
// in a braced argument live until the full expression ends, which is long enough here.
std::string Lines(const std::vector<std::string_view>& lines, std::string_view end = "\n") {
    std::string text;
    for (const auto line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// A copy of the figures that stays valid after the run's directory and structures are gone.
// Analyse fills it by position, so the fields here and the values there must keep the same order;
// several share a type, and a swap would compile.
struct Figures {
    std::uint64_t Counted;
    std::int64_t Hits;
    std::int64_t Cached;
    std::int64_t Bytes;
    std::int64_t Pages;
    std::int64_t Images;
    std::int64_t Downloads;
    std::int64_t Days;
    bool Failed;
};

// Each call has its own directory and its own TAnalysisStruct. AnalyseLogFile adds to the
// structure it is given, so a shared one would carry the hits of one call into the next.
Figures Analyse(const std::string& content) {
    TTempDir dir;
    TAnalysisStruct info;
    const TFileAnalysis result = AnalyseLogFile(info, dir.Write("access.log", content));
    return {result.CountedLines, info.TotalHits,      info.CachedHits,
            info.TotalBytes,     info.TotalPageViews, info.TotalImages,
            info.TotalDownloads, info.TotalDays,      result.Error.has_value()};
}

// Non-fatal checks, so one failing run shows all the figures that differ and not just the first.
void ExpectSame(const Figures& a, const Figures& b) {
    EXPECT_EQ(a.Counted, b.Counted);
    EXPECT_EQ(a.Hits, b.Hits);
    EXPECT_EQ(a.Cached, b.Cached);
    EXPECT_EQ(a.Bytes, b.Bytes);
    EXPECT_EQ(a.Pages, b.Pages);
    EXPECT_EQ(a.Images, b.Images);
    EXPECT_EQ(a.Downloads, b.Downloads);
    EXPECT_EQ(a.Days, b.Days);
    EXPECT_EQ(a.Failed, b.Failed);
}

TEST(AnalyseLogFileTest, LineEndingsBlankLinesAndIndentationDoNotMatter) {
    // The plain file is first checked against fixed numbers. Without that, the comparisons below
    // would also pass if all the variants were wrong in the same way.
    const Figures clean = Analyse(Lines({L1, L2, L3}));
    EXPECT_EQ(clean.Counted, 3u);
    EXPECT_EQ(clean.Bytes, 150);
    EXPECT_EQ(clean.Cached, 1);
    EXPECT_EQ(clean.Days, 2);
    ExpectSame(Analyse(Lines({L1, L2, L3}, "\r\n")), clean);
    // Two blank lines, an indented first line, a blank line between the first two, a blank CRLF
    // line, then an indented last line without an ending: still the same three lines counted.
    ExpectSame(Analyse("\n\n  \t" + Lines({L1, "", L2}) + "\r\n   \t" + L3), clean);
    // The last line has no line ending at all and must still be counted.
    ExpectSame(Analyse(Lines({L1, L2}) + L3), clean);
}

TEST(AnalyseLogFileTest, ByteTwentySixWhereALineBeginsEndsTheFile) {
    // The byte is the first of the second line, so the reading ends after L1 and the count is 1,
    // not 3.
    EXPECT_EQ(Analyse(Lines({L1, "\x1a", L2, L3})).Counted, 1u);
    // Blanks in front of the byte do not protect it: indentation is skipped before the start of
    // the line is judged.
    EXPECT_EQ(Analyse(Lines({L1}) + "  \x1a" + Lines({L2})).Counted, 1u);
    // Inside a line it is an ordinary byte.
    EXPECT_EQ(Analyse(Lines({L1, std::string("x\x1a") + L2, L3})).Counted, 3u);
}

TEST(AnalyseLogFileTest, LinesBeforeTheFirstNcsaLineAreNotCounted) {
    TTempDir dir;
    TAnalysisStruct info;
    const TFileAnalysis result = AnalyseLogFile(
        info, dir.Write("iis.log", Lines({"#Software: Example 1.0", "#Fields: date time c-ip", L1,
                                          "#Comment after the tag", L2})));
    // The comment after the tag is split with empty fields: its time cannot be read.
    EXPECT_EQ(result.CountedLines, 2u);
    // The two header lines in front of L1 are neither counted nor left out. The comment line comes
    // after L1 has settled the format, so it is treated as a log line and becomes the one left
    // out.
    EXPECT_EQ(result.LeftOut.Count, 1u);
    EXPECT_FALSE(result.Error);
    // With headers alone no log line ever follows, and the count stays at zero.
    EXPECT_EQ(Analyse(Lines({"#Software: Example 1.0", "#Fields: date time c-ip"})).Counted, 0u);
}

TEST(AnalyseLogFileTest, EmptyFileRecomputesTheSummaryOfEarlierFiles) {
    TTempDir dir;
    TAnalysisStruct info;
    ASSERT_FALSE(AnalyseLogFile(info, dir.Write("a.log", Lines({L1, L3}))).Error);
    // The structure already holds two hits over two days, an average of one hit per day. The copy
    // keeps these figures for the comparison after the second file.
    const TAnalysisStruct before = info;
    // Cleared so that a filled date afterwards proves the summary was worked out again, and is not
    // simply left over from the first file.
    info.ReportDate.clear();
    const TFileAnalysis empty = AnalyseLogFile(info, dir.Write("empty.log", ""));
    EXPECT_FALSE(empty.Error);
    EXPECT_EQ(empty.CountedLines, 0u);
    EXPECT_FALSE(info.ReportDate.empty());
    EXPECT_EQ(info.TotalHits, before.TotalHits);
    EXPECT_EQ(info.TotalDays, before.TotalDays);
    // The average comes from the totals gathered over both files, so a file without lines must
    // leave it as it was.
    EXPECT_EQ(info.AvgHitsPerDay, before.AvgHitsPerDay);
}

TEST(AnalyseLogFileTest, MissingFileNamesTheFileAndCountsNothing) {
    TTempDir dir;
    TAnalysisStruct info;
    // The directory exists but nothing is written under this name, so opening the file is what
    // fails.
    const std::string path = (dir.Path() / "gone.log").string();
    const TFileAnalysis result = AnalyseLogFile(info, path);
    ASSERT_TRUE(result.Error);
    EXPECT_NE(result.Error->find("not found"), std::string::npos) << *result.Error;
    // The message must carry the full path as given, not just the file's name.
    EXPECT_NE(result.Error->find(path), std::string::npos) << *result.Error;
    EXPECT_EQ(info.TotalHits, 0);
}

// A file that stops keeps what it counted, the summary covers it, and the progress ends where
// the reading stopped; line by line and in chunks alike.
TEST(AnalyseLogFileTest, AFileThatStopsIsSummedUpAndItsProgressEndsWhereItStopped) {
    TTempDir dir;
    // Three members; the check sum of the second is wrong, so the reading stops at its end,
    // far from the end of the file.
    std::string second = Gzip(Lines({L1, L2, L3}));
    // A gzip member ends with a four-byte CRC and a four-byte length, so the eighth byte from the
    // end is the first of the CRC. Inverting it guarantees a different value, while the compressed
    // data in front still unpacks without error.
    second[second.size() - 8] = static_cast<char>(~second[second.size() - 8]);
    // The third member only supplies bulk. Its hosts jump about through the multiplication and the
    // remainder, which keeps it from compressing to almost nothing, so the damaged member ends
    // well before the middle of the file.
    std::string rest;
    for (int i = 0; i < 20000; ++i)
        rest += "r" + std::to_string(i * 7919 % 10007) +
                " - - [11/Oct/2000:13:55:36 -0700] "
                "\"GET /" +
                std::to_string(i) + ".html HTTP/1.0\" 200 " + std::to_string(i) + "\n";
    // Gzip members may simply stand one after the other in a file; a reader unpacks them as one
    // continuous text.
    const std::string gz = Gzip(Lines({L1, L2, L3})) + second + Gzip(rest);
    const std::string path = dir.Write("damaged.log.gz", gz);
    for (const unsigned threads : {1u, 2u}) {
        TAnalysisStruct info;
        TReadOptions options;
        options.Threads = threads;
        options.ChunkBytes = 4096;
        // Starts as two zeros and is overwritten by each call, so after the run it holds the last
        // progress told, or zeros if none was.
        std::pair<std::uint64_t, std::uint64_t> last;
        options.Progress = [&](std::uint64_t done, std::uint64_t total) { last = {done, total}; };
        const TFileAnalysis result = AnalyseLogFile(info, path, options);
        // Fatal on purpose: the next line dereferences the error and may only do so when there is
        // one.
        ASSERT_TRUE(result.Error) << threads;
        EXPECT_NE(result.Error->find("is damaged"), std::string::npos) << *result.Error;
        // The lines of the damaged member were handed out before its check sum was read.
        EXPECT_EQ(info.TotalHits, 6) << threads;
        // Both members hold the same three lines, so the days stay at 2 while the hits double to
        // 6.
        EXPECT_EQ(info.TotalDays, 2) << threads;
        // 6 hits over 2 days. The average is part of the summary, so this shows that the summary
        // is worked out even though the reading failed.
        EXPECT_EQ(info.AvgHitsPerDay, 3) << threads;
        EXPECT_FALSE(info.ReportDate.empty()) << threads;
        // The total is the size of the compressed file, not of the text unpacked from it.
        EXPECT_EQ(last.second, gz.size()) << threads;
        EXPECT_GT(last.first, 0u) << threads;
        // The reading ended in the small members at the front. A progress set to the full size on
        // failure would break this bound.
        EXPECT_LT(last.first, last.second / 2) << threads;
    }
}

// A compressed file's progress is told in the compressed bytes behind the text counted: as
// the chunks, of one size of text each, are counted one after the other, it rises through
// the file in step with them, never by a whole read of the file at once nor by its text.
TEST(AnalyseLogFileTest, ACompressedFilesProgressRisesEvenly) {
    TTempDir dir;
    // A fixed seed, so repeated runs work on the same text. Random fields spread evenly over the
    // file make each stretch compress about equally well; only then can the share of compressed
    // bytes be compared with the share of chunks.
    std::mt19937 random(5);
    std::string text;
    while (text.size() < (std::size_t{4} << 20))
        text += "h" + std::to_string(random() % 1000) +
                " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" + std::to_string(random()) +
                " HTTP/1.0\" 200 " + std::to_string(random() % 99999) + "\n";
    const std::string compressed = Gzip(text);
    const std::string path = dir.Write("access.log.gz", compressed);
    TAnalysisStruct info;
    TReadOptions options;
    options.Threads = 2;
    // 4 MiB of text in chunks of 16 KiB makes about 256 chunks, comfortably above the 64 progress
    // steps demanded below.
    options.ChunkBytes = 16 << 10;
    std::vector<std::uint64_t> shown;
    // The vector has no lock of its own, so the test relies on the progress calls coming one at a
    // time.
    options.Progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, compressed.size());
        shown.push_back(done);
    };
    ASSERT_FALSE(AnalyseLogFile(info, path, options).Error);
    // Fatal, because with few steps the comparison of shares below would say little, and with none
    // there would be no last element to look at.
    ASSERT_GT(shown.size(), 64u);
    EXPECT_EQ(shown.back(), compressed.size());
    // The farthest the progress strays from the share of the chunks counted.
    double farthest = 0;
    for (std::size_t step = 0; step < shown.size(); ++step) {
        // Standing still is allowed, going back is not; the first step is compared with zero
        // because nothing comes before it.
        ASSERT_GE(shown[step], step == 0 ? 0 : shown[step - 1]);
        const double share =
            static_cast<double>(shown[step]) / static_cast<double>(compressed.size());
        // The step just told is included, so the share runs up to exactly 1 at the last one. With
        // 256 steps, the 64th stands for 0.25 of the chunks.
        const double counted = static_cast<double>(step + 1) / static_cast<double>(shown.size());
        farthest = std::max(farthest, std::abs(share - counted));
    }
    // At that 64th of 256 steps the progress must lie between 0.125 and 0.375 of the file. A
    // progress that jumped to the end at the first step would be off by about 0.996.
    EXPECT_LT(farthest, 0.125) << shown.size() << " steps";
}

// A file none of whose lines is in a known format (here a comma-separated log) is not passed

// Read in chunks on many threads, the progress rises chunk by chunk to the file's size,
// also when chunks finish out of order and merge several at a time.
TEST(AnalyseLogFileTest, TheProgressRisesByAChunkAtATime) {
    TTempDir dir;
    std::string text;
    // At least 400000 bytes, which is about 98 chunks of 4096.
    while (text.size() < 400000)
        text += Lines({L1, L2, L3});
    const std::string path = dir.Write("access.log", text);
    constexpr std::size_t chunkBytes = 4096;
    // The order in which threads finish differs from run to run, so the same reading is repeated
    // to meet many orders.
    for (int round = 0; round < 20; ++round) {
        TAnalysisStruct info;
        TDetailTables tables;
        TReadOptions options;
        // Detail tables are asked for as well, so merging a chunk includes merging its table
        // entries.
        options.Tables = &tables;
        options.Threads = 8;
        options.ChunkBytes = chunkBytes;
        std::vector<std::uint64_t> shown;
        options.Progress = [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, text.size());
            shown.push_back(done);
        };
        AnalyseLogFile(info, path, options);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), text.size());
        std::uint64_t before = 0;
        for (const std::uint64_t done : shown) {
            // Must come before the next check: the values are unsigned, and a step back would wrap
            // round to a huge difference there.
            ASSERT_GE(done, before);
            // A single jump of more than 4096 bytes means that several chunks were told as one
            // step.
            ASSERT_LE(done - before, chunkBytes) << "round " << round << ", after " << before;
            before = done;
        }
    }
}
// off as read: it ends with a message, whatever the reading.
TEST(AnalyseLogFileTest, AFileWithNoLineInAKnownFormatSaysSo) {
    TTempDir dir;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "192.0.2.1, -, 12/01/26, 0:00:01, W3SVC1, WEB1, 10.0.0.1, 15, 120, 3200, 200, 0, "
                "GET, /index.html, -,\n";
    const std::string path = dir.Write("in261201.log", text);
    for (const unsigned threads : {1u, 2u}) {
        TAnalysisStruct info;
        TReadOptions options;
        options.Threads = threads;
        // A line here is 101 bytes, so the 50 lines spread over about twenty chunks. No chunk
        // finds a known format, and the message must still be about the whole file.
        options.ChunkBytes = 256;
        const TFileAnalysis result = AnalyseLogFile(info, path, options);
        // The error is optional, and comparing it directly with the text also fails when no error
        // was given at all.
        EXPECT_EQ(result.Error, NoKnownFormatText(path)) << threads;
        EXPECT_EQ(NoKnownFormatText("x.log"),
                  "No line of x.log is in a known log format; nothing of it was counted.");
        EXPECT_EQ(info.TotalHits, 0) << threads;
    }
    // A file with no line at all, such as a rotated log that stayed empty, is no such file.
    TAnalysisStruct info;
    // The unpacked text is two blank lines. There is no line that could be in an unknown format,
    // so this counts as an empty log and not as an error.
    EXPECT_FALSE(AnalyseLogFile(info, dir.Write("empty.log.gz", Gzip("\n\n"))).Error);
}

TEST(AnalyseLogFileTest, UnreadableLinesAreLeftOutAndTheReadingGoesOn) {
    TTempDir dir;
    // The 404 status and the date of 12 October are deliberate: if any part of this line were
    // counted, it would show as a failed request or as a third day.
    const std::string badBytes =
        R"(d.example - - [12/Oct/2000:13:55:36 -0700] "GET /a.gif HTTP/1.0" 404 12x)";
    const std::string badTime = R"(h - - [31/Feb/2000:10:00:00 -0700] "GET / HTTP/1.0" 404 1)";
    // The file's lines are numbered 1 to 6: L1, the bad byte count, the blank line, L2, the bad
    // date, L3. The bad ones are therefore 2 and 5.
    const std::string path =
        dir.Write("bad.log", Lines({L1, badBytes, "", L2, badTime, L3}, "\r\n"));
    TAnalysisStruct info;
    const TFileAnalysis result = AnalyseLogFile(info, path);
    EXPECT_FALSE(result.Error);
    // Nothing of the two lines counts, and both sides of them do.
    ExpectSame(Analyse(Lines({L1, badBytes, "", L2, badTime, L3})), Analyse(Lines({L1, L2, L3})));
    // Both bad lines have status 404, so a zero here shows that a line is dropped whole even when
    // the unreadable field comes after the status.
    EXPECT_EQ(info.FailedRequests, 0);
    EXPECT_EQ(info.TotalDays, 2) << "the summary is worked out";
    EXPECT_EQ(result.CountedLines, 3u);
    ASSERT_EQ(result.LeftOut.Count, 2u);
    // Fatal, since the checks below index the first two entries.
    ASSERT_EQ(result.LeftOut.First.size(), 2u);
    EXPECT_EQ(result.LeftOut.First[0].Number, 2u);
    EXPECT_EQ(result.LeftOut.First[0].Message, "'12x' is not a valid integer value");
    // The file was written with CRLF endings, so equality shows that the stored text leaves out
    // the line ending.
    EXPECT_EQ(result.LeftOut.First[0].Text, badBytes);
    EXPECT_EQ(result.LeftOut.First[1].Number, 5u) << "the blank line has its number";
    EXPECT_EQ(result.LeftOut.First[1].Message,
              "'02/31/2000 10:00:00' is not a valid date and time");
    // The message gives the full count but describes only the first of the lines left out.
    EXPECT_EQ(LeftOutMessage(path, result),
              "2 lines of " + path +
                  " could not be read and were left out. The first, line 2: '12x' is not a "
                  "valid integer value");
    // Without left-out lines the message is empty, so a caller can test for that. The structure
    // still holds the earlier file's totals, which play no part here.
    EXPECT_EQ(LeftOutMessage(path, AnalyseLogFile(info, dir.Write("good.log", L1))), "");
}

TEST(AnalyseLogFileTest, TheFirstTenLeftOutLinesAreKeptCutTo200Bytes) {
    // 15 unreadable lines of 300 bytes, a two-byte letter across byte 200.
    std::string bad = std::string(L1).substr(0, std::string(L1).rfind(' ') + 1) + "x";
    // Padded to 199 bytes, then a letter of two bytes at offsets 199 and 200, then 99 more: 300 in
    // all. The padding holds no blank, so it lengthens the unreadable byte count and adds no
    // field.
    bad += std::string(199 - bad.size(), 'a') + "\xC3\xA9" + std::string(99, 'b');
    // The views all point into the one string, which must stay unchanged until the file is
    // written. L1 comes first so that the format is known before the bad lines.
    std::vector<std::string_view> lines{L1};
    for (int i = 0; i < 15; ++i)
        lines.push_back(bad);
    TTempDir dir;
    TAnalysisStruct info;
    const TFileAnalysis result = AnalyseLogFile(info, dir.Write("many.log", Lines(lines)));
    EXPECT_EQ(result.LeftOut.Count, 15u);
    // The list stops at its limit while the count goes on to 15.
    ASSERT_EQ(result.LeftOut.First.size(), ListedLeftOutLines);
    for (std::size_t i = 0; i < ListedLeftOutLines; ++i) {
        EXPECT_EQ(result.LeftOut.First[i].Number, i + 2);
        EXPECT_EQ(result.LeftOut.First[i].Text, bad.substr(0, 199)) << "cut before the letter";
    }
}

TEST(AnalyseLogFileTest, RealLogsAreReadToTheirEnd) {
    TAnalysisStruct info;
    const TFileAnalysis elastic = AnalyseLogFile(info, RealLog("elastic-apache_logs.log"));
    // The error is dereferenced in the message part, which is evaluated only when the check fails,
    // and then there is an error to show.
    ASSERT_FALSE(elastic.Error) << *elastic.Error;
    EXPECT_EQ(elastic.LogFormat, "NCSA_LONG");
    EXPECT_EQ(elastic.CountedLines, 10000u);
    const TFileAnalysis hackers = AnalyseLogFile(info, RealLog("logparser-hackers-access.log"));
    ASSERT_FALSE(hackers.Error) << *hackers.Error;
    EXPECT_EQ(hackers.CountedLines, 3456u);
    // Both files went into the same structure, so the hits add up: 10000 + 3456.
    EXPECT_EQ(info.TotalHits, 13456);
}

// Files of each shape of log, and files that mix shapes after their format is set: those
// lines are read by field number as the format reads them.
struct ShapeFile {
    const char* Name;
    // The views refer to string literals, which live as long as the program, so entries can be
    // copied freely.
    std::vector<std::string_view> Lines;
    // Compared character by character with what ShapeOutcome builds, so blanks and separators
    // count too.
    std::string Outcome;
    const char* Format = "auto"; // as --log-format takes it
};

constexpr const char* VhostLine =
    R"(www.example.com:443 10.0.0.2 - - [16/Dec/2026:10:00:01 +0000] "GET /index.html HTTP/1.1" )"
    R"(200 300 "-" "curl/8.5")";
constexpr const char* CommonLine16 =
    R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /b.html HTTP/1.1" 200 512)";

// In NginxMain the bytes are 512 + 0 + 100 = 612; the "-" byte count makes the cached hit and the
// 404 the failed one. A "-" counts as cached whatever the status, so a line ending in 404 -
// appears under both. A partial (206) download adds to the incomplete ones. A referrer or agent of
// "-" does not appear in its table.
const ShapeFile ShapeFiles[] = {
    {"NginxMain",
     {R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 512 )"
      R"L("http://r.example/" "Mozilla/5.0 (X11; Linux)" "203.0.113.9")L",
      R"(10.0.0.2 - - [16/Dec/2026:10:00:05 +0000] "GET /b.gif HTTP/1.1" 304 - "-" "curl/8.5" "-")",
      R"(10.0.0.1 - - [16/Dec/2026:10:01:00 +0000] "GET /missing HTTP/1.1" 404 100 "-" )"
      R"("curl/8.5" "203.0.113.9, 10.0.0.7")"},
     "NCSA_LONG hits 3 bytes 612 cached 1 pages 1 downloads 0 images 1 failed 1 incomplete 0 "
     "left out 0 | hosts 10.0.0.1 2, 10.0.0.2 1 | virtual hosts | referrers http://r.example/ 1 "
     "| agents curl/8.5 2, Mozilla/5.0 (X11; Linux) 1"},
    {"CombinedWithARequestTime",
     {R"(h1.example - - [16/Dec/2026:10:00:00 +0000] "GET /c.zip HTTP/1.1" 206 2000 "-" )"
      R"("Wget/1.21" 0.250)",
      R"(h1.example - - [16/Dec/2026:10:00:01 +0000] "GET /c.zip HTTP/1.1" 200 3000 "-" )"
      R"("Wget/1.21" 1.500)"},
     "NCSA_LONG hits 2 bytes 5000 cached 0 pages 0 downloads 2 images 0 failed 0 incomplete 1 "
     "left out 0 | hosts h1.example 2 | virtual hosts | referrers | agents Wget/1.21 2"},
    {"VirtualHostsWithAndWithoutPort",
     {VhostLine,
      R"(www.example.com:80 10.0.0.3 - - [16/Dec/2026:10:00:02 +0000] "GET / HTTP/1.1" 301 20 )"
      R"("-" "curl/8.5")",
      R"(example.org 10.0.0.2 - - [16/Dec/2026:10:00:03 +0000] "GET /d.png HTTP/1.1" 200 50 )"
      R"("http://r.example/" "curl/8.5")"},
     "VHOST_LONG hits 3 bytes 370 cached 0 pages 2 downloads 0 images 1 failed 0 incomplete 0 "
     "left out 0 | hosts 10.0.0.2 2, 10.0.0.3 1 | virtual hosts www.example.com 2 320, "
     "example.org 1 50 | referrers http://r.example/ 1 | agents curl/8.5 3"},
    {"VirtualHostsOfCommonLines",
     {R"(example.org:8080 10.0.0.4 - - [16/Dec/2026:10:00:04 +0000] "GET /e.pdf HTTP/1.0" 200 1000)",
      R"(example.org:8080 10.0.0.4 - - [16/Dec/2026:10:00:05 +0000] "GET /e.pdf HTTP/1.0" 404 -)"},
     "VHOST_SHORT hits 2 bytes 1000 cached 1 pages 0 downloads 2 images 0 failed 1 incomplete 0 "
     "left out 0 | hosts 10.0.0.4 2 | virtual hosts example.org 2 1000 | referrers | agents"},
    {"W3cWithTheIisDefaultFields",
     {"#Software: Microsoft Internet Information Services 10.0", "#Version: 1.0",
      "#Date: 2026-12-16 10:00:00",
      "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
      "cs(User-Agent) cs(Referer) sc-status sc-substatus sc-win32-status time-taken",
      "2026-12-16 10:00:00 10.0.0.80 GET /default.htm - 80 - 10.0.0.5 "
      "Mozilla/5.0+(Windows+NT+10.0) - 200 0 0 15",
      "2026-12-16 10:00:02 10.0.0.80 GET /img/logo.png - 80 - 10.0.0.5 "
      "Mozilla/5.0+(Windows+NT+10.0) http://www.example.com/default.htm 200 0 0 3",
      "2026-12-16 11:30:00 10.0.0.80 GET /search.asp q=a.b 80 - 10.0.0.6 curl/8.5 - 404 0 2 1"},
     "W3C_EXTENDED hits 3 bytes 0 cached 0 pages 2 downloads 0 images 1 failed 1 incomplete 0 "
     "left out 0 | hosts 10.0.0.5 2, 10.0.0.6 1 | virtual hosts | referrers "
     "http://www.example.com/default.htm 1 | agents Mozilla/5.0+(Windows+NT+10.0) 2, curl/8.5 1"},
    // sc-bytes gives the bytes; the second "#Fields:" line puts the fields in another order.
    {"W3cWithBytesAndAFieldsChange",
     {"#Version: 1.0", "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes",
      "2026-12-16 10:00:00 10.0.0.7 GET /f.zip 200 4000",
      "2026-12-16 10:00:01 10.0.0.7 GET /f.zip 206 1000",
      "#Fields: time date sc-bytes cs-uri-stem c-ip sc-status cs(Referer)",
      "10:05:00 2026-12-17 250 /g.html 10.0.0.8 200 http://r.example/"},
     "W3C_EXTENDED hits 3 bytes 5250 cached 0 pages 1 downloads 2 images 0 failed 0 incomplete 1 "
     "left out 0 | hosts 10.0.0.7 2, 10.0.0.8 1 | virtual hosts | referrers http://r.example/ 1 "
     "| agents"},
    // Requests without a protocol are read, their targets as written.
    {"RequestsWithoutAProtocol",
     {R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /example/anything" 404 -)",
      R"(10.0.0.1 - - [16/Dec/2026:10:00:01 +0000] "GET /index.php" 200 10)"},
     "NCSA_SHORT hits 2 bytes 10 cached 1 pages 1 downloads 0 images 0 failed 1 incomplete 0 "
     "left out 0 | hosts 10.0.0.1 2 | virtual hosts | referrers | agents"},
    // A user with a blank in it gives the first line the shape of a virtual-host line; the
    // lines after it decide.
    {"ABlankInTheFirstLinesUser",
     {R"(10.0.0.2 - x y [16/Dec/2026:10:00:00 +0000] "GET / HTTP/1.1" 200 5 "-" "curl/8")",
      R"(10.0.0.3 - - [16/Dec/2026:10:00:01 +0000] "GET / HTTP/1.1" 200 6 "-" "curl/8")",
      R"(10.0.0.3 - - [16/Dec/2026:10:00:02 +0000] "GET /a.gif HTTP/1.1" 200 7 "-" "curl/8")"},
     "NCSA_LONG hits 2 bytes 13 cached 0 pages 1 downloads 0 images 1 failed 0 incomplete 0 "
     "left out 1, first line 1: not in the format combined | hosts 10.0.0.3 2 | virtual hosts | "
     "referrers | agents curl/8 2"},
    // An nginx layout of its own, a leading field empty ("-") in one line, and a junk line.
    {"AnNginxLayoutOfItsOwn",
     {R"(site.example 10.0.0.1 [16/Dec/2026:10:00:00 +0000] "GET /x.html HTTP/1.1" 200 7 0.003 )"
      R"("curl/8")",
      R"(- 10.0.0.2 [16/Dec/2026:10:00:01 +0000] "OPTIONS sip:nm SIP/2.0" 404 9 0.001 "-")",
      "xxxxxxxxxxxx"},
     "$host $remote_addr [$time_local] \"$request\" $status $body_bytes_sent $request_time "
     "\"$http_user_agent\" hits 2 bytes 16 cached 0 pages 1 downloads 0 images 0 failed 1 "
     "incomplete 0 left out 1, first line 3: not in the log format '$host $remote_addr "
     "[$time_local] ...' | hosts 10.0.0.1 1, "
     "10.0.0.2 1 | virtual hosts site.example 1 7 | referrers | agents curl/8 1",
     "$host $remote_addr [$time_local] \"$request\" $status $body_bytes_sent $request_time "
     "\"$http_user_agent\""},
    // A format named is the one messages name, though it shares its tag with another.
    {"NginxByItsName",
     {R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 512 "-" )"
      R"("curl/8" "203.0.113.9")",
      "xxxxxxxxxxxx"},
     "NCSA_LONG hits 1 bytes 512 cached 0 pages 1 downloads 0 images 0 failed 0 incomplete 0 "
     "left out 1, first line 2: not in the format nginx | hosts 10.0.0.1 1 | virtual hosts | "
     "referrers | agents curl/8 1",
     "nginx"},
    {"AnApacheLogFormat",
     {R"(www.example.com:443 10.0.0.5 - - [16/Dec/2026:10:00:00 +0000] "GET /a.zip HTTP/1.1" 206 )"
      R"(100 "http://r.example/" "Wget/1.21" 1500)"},
     "%v:%p %h %l %u %t \\\"%r\\\" %>s %O \\\"%{Referer}i\\\" \\\"%{User-Agent}i\\\" %D hits 1 "
     "bytes 100 cached 0 pages 0 downloads 1 images 0 failed 0 incomplete 1 left out 0 | hosts "
     "10.0.0.5 1 | virtual hosts www.example.com 1 100 | referrers http://r.example/ 1 | agents "
     "Wget/1.21 1",
     R"(%v:%p %h %l %u %t \"%r\" %>s %O \"%{Referer}i\" \"%{User-Agent}i\" %D)"},
    {"CombinedThenVirtualHostsCommonAndW3c",
     {VhostLine, CommonLine16, "#Fields: date time c-ip", "2026-12-16 10:00:00 10.0.0.9"},
     "VHOST_LONG hits 1 bytes 300 cached 0 pages 1 downloads 0 images 0 failed 0 incomplete 0 "
     "left out 3, first line 2: not in the format vhost_combined | hosts "
     "10.0.0.2 1 | virtual hosts www.example.com 1 300 | referrers | agents curl/8.5 1"},
    {"CommonThenAVirtualHost",
     {CommonLine16, VhostLine},
     "NCSA_SHORT hits 1 bytes 512 cached 0 pages 1 downloads 0 images 0 failed 0 incomplete 0 "
     "left out 1, first line 2: not in the format common | hosts 10.0.0.1 1 | "
     "virtual hosts | referrers | agents"},
    {"W3cThenCommon",
     {"#Fields: date time c-ip sc-status", "2026-12-16 10:00:00 10.0.0.9 200", CommonLine16},
     "W3C_EXTENDED hits 1 bytes 0 cached 0 pages 0 downloads 0 images 0 failed 0 incomplete 0 "
     "left out 1, first line 3: '10.0.0.1 -' is not a valid date and time | hosts 10.0.0.9 1 | "
     "virtual hosts | referrers | agents"},
};

// GoogleTest looks this function up in the namespace of ShapeFile, so it must stay beside the
// type. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const ShapeFile& c, std::ostream* out) {
    *out << c.Name;
}

std::string Keys(const TTrafficTable& table, bool withBytes = false) {
    std::string text;
    for (const auto& [key, traffic] : TopEntries(table, TopEntryCount)) {
        text += (text.empty() ? " " : ", ") + std::string(key) + " " + std::to_string(traffic.Hits);
        if (withBytes)
            text += " " + std::to_string(traffic.Bytes);
    }
    return text;
}

// What a run gives of the file, read line by line or in chunks of `chunkBytes` on 2 threads.
std::string ShapeOutcome(const std::string& path, unsigned threads, std::size_t chunkBytes,
                         const char* format) {
    // New structures for each run, so that the second and third reading of the same file do not
    // add to the figures of the first.
    TAnalysisStruct info;
    TDetailTables tables;
    // Designated initialisers must follow the order in which the options are declared, so a
    // reordering there has to be repeated here.
    const TFileAnalysis result =
        AnalyseLogFile(info, path,
                       {.Tables = &tables,
                        .Progress = {},
                        .Threads = threads,
                        .ChunkBytes = chunkBytes,
                        .Resume = std::nullopt,
                        .Format = std::get<TLogFormat>(LogFormatNamed(format))});
    // The words and their order are the format of the Outcome strings; a change here means
    // changing all of those.
    std::string out =
        result.LogFormat + " hits " + std::to_string(info.TotalHits) + " bytes " +
        std::to_string(info.TotalBytes) + " cached " + std::to_string(info.CachedHits) + " pages " +
        std::to_string(info.TotalPageViews) + " downloads " + std::to_string(info.TotalDownloads) +
        " images " + std::to_string(info.TotalImages) + " failed " +
        std::to_string(info.FailedRequests) + " incomplete " +
        std::to_string(info.IncompleteDownloads) + " left out " +
        std::to_string(result.LeftOut.Count);
    // The list is empty when all lines were read, so entry 0 may be looked at only after this
    // check.
    if (!result.LeftOut.First.empty())
        out += ", first line " + std::to_string(result.LeftOut.First[0].Number) + ": " +
               result.LeftOut.First[0].Message;
    return out + " | hosts" + Keys(tables.Hosts) + " | virtual hosts" +
           Keys(tables.VirtualHosts, true) + " | referrers" + Keys(tables.Referrers) + " | agents" +
           Keys(tables.Agents);
}

class LogShapeFileTest : public testing::TestWithParam<ShapeFile> {};

TEST_P(LogShapeFileTest, IsReadByItsFormatLineByLineAndInChunks) {
    TTempDir dir;
    const std::string path = dir.Write("access.log", Lines(GetParam().Lines));
    const char* format = GetParam().Format;
    // The reference run: one thread, and a chunk size of 1 MiB that is far larger than these
    // files.
    EXPECT_EQ(ShapeOutcome(path, 1, 1 << 20, format), GetParam().Outcome);
    // 16 bytes is shorter than almost all of the lines, so chunk boundaries fall inside lines and
    // between a "#Fields:" line and the lines it describes. 200 bytes gives chunks of about one or
    // two lines. Both must yield the same text as the single thread.
    for (const std::size_t chunk : {std::size_t{16}, std::size_t{200}})
        EXPECT_EQ(ShapeOutcome(path, 2, chunk, format), GetParam().Outcome)
            << "chunks of " << chunk;
}

INSTANTIATE_TEST_SUITE_P(Files, LogShapeFileTest, testing::ValuesIn(ShapeFiles), TCaseName());

} // namespace

namespace {

// The local time adjustment and the report range: a line counts with its time shifted, and
// only when that time lies in the range, both ends included; the others are read and left
// out without a word, whatever their bytes.
TEST(AnalyseLogFileTest, TimeShiftAndReportRange) {
    // The bytes are powers of two, so their sum tells which lines were counted: 15 is a to d, 12
    // is c and d, 3 is a and b. The last line has no readable byte count and lies one second after
    // d, so the left-out count tells whether the range reached it.
    const std::string log = Lines({
        R"(a - - [31/Oct/2000:23:30:00 +0000] "GET /a.html HTTP/1.0" 200 1)",
        R"(b - - [01/Nov/2000:09:59:59 +0000] "GET /b.html HTTP/1.0" 200 2)",
        R"(c - - [01/Nov/2000:10:00:00 +0000] "GET /c.html HTTP/1.0" 200 4)",
        R"(d - - [01/Nov/2000:11:00:00 +0000] "GET /d.html HTTP/1.0" 200 8)",
        R"(e - - [01/Nov/2000:11:00:01 +0000] "GET /e.html HTTP/1.0" 200 x)",
    });
    // Dates are all in the year 2000. The result is dereferenced unchecked, so a case may only
    // name a date that exists.
    const auto at = [](int month, int day, int hour, int minute, int second) {
        return *EncodeSeconds({2000, month, day, hour, minute, second});
    };
    struct TCase {
        const char* Name;
        const char* TimeZone;
        std::optional<TTimeRange> Range;
        int Hits;
        std::int64_t Bytes;
        std::uint64_t LeftOut;
        // First and Last are the shifted times of the earliest and latest line counted, and 0 when
        // none was.
        std::int64_t First;
        std::int64_t Last;
    };
    // RangeAfterTheShift, traced: one hour on, a is at 00:30:00, b at 10:59:59 and c at 11:00:00.
    // The range ends at 10:59:59, so b is just in and c just out, giving 2 hits and 1 + 2 = 3
    // bytes. In OpenEnd there is no upper limit, so the unreadable line falls in the range and is
    // reported, unlike in BothEndsIncluded.
    const TCase cases[] = {
        {"WholeLog", "0", std::nullopt, 4, 15, 1, at(10, 31, 23, 30, 0), at(11, 1, 11, 0, 0)},
        // One hour on: the first line moves past midnight and the month's end.
        {"ShiftedAcrossMidnight", "1", std::nullopt, 4, 15, 1, at(11, 1, 0, 30, 0),
         at(11, 1, 12, 0, 0)},
        {"ShiftedBack", "-2", std::nullopt, 4, 15, 1, at(10, 31, 21, 30, 0), at(11, 1, 9, 0, 0)},
        {"NotANumberShiftsNothing", "one", std::nullopt, 4, 15, 1, at(10, 31, 23, 30, 0),
         at(11, 1, 11, 0, 0)},
        {"BothEndsIncluded", "0", TTimeRange{at(11, 1, 10, 0, 0), at(11, 1, 11, 0, 0)}, 2, 12, 0,
         at(11, 1, 10, 0, 0), at(11, 1, 11, 0, 0)},
        {"RangeAfterTheShift", "1", TTimeRange{at(11, 1, 0, 0, 0), at(11, 1, 10, 59, 59)}, 2, 3, 0,
         at(11, 1, 0, 30, 0), at(11, 1, 10, 59, 59)},
        {"OpenEnd", "0", TTimeRange{at(11, 1, 10, 0, 0), std::nullopt}, 2, 12, 1,
         at(11, 1, 10, 0, 0), at(11, 1, 11, 0, 0)},
        {"NothingInRange", "0", TTimeRange{at(12, 1, 0, 0, 0), at(12, 2, 0, 0, 0)}, 0, 0, 0, 0, 0},
    };
    TTempDir dir;
    const std::string path = dir.Write("range.log", log);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const unsigned threads : {1u, 2u}) {
            TAnalysisStruct info;
            // Shift and range have to be in place before the file is read, because they decide
            // line by line what is counted.
            SetTimeZone(info, c.TimeZone);
            info.Range = c.Range;
            TReadOptions options;
            options.Threads = threads;
            // Each line of this log is 63 characters and a newline, so chunks of 64 bytes meet
            // exactly at the line ends, a boundary where a line could easily be lost or counted
            // twice.
            options.ChunkBytes = 64;
            const TFileAnalysis result = AnalyseLogFile(info, path, options);
            EXPECT_FALSE(result.Error);
            EXPECT_EQ(info.TotalHits, c.Hits);
            EXPECT_EQ(info.TotalBytes, c.Bytes);
            EXPECT_EQ(result.LeftOut.Count, c.LeftOut);
            // A time of 0.0 means that no line was counted. It is turned into the expected 0
            // directly, since converting it would treat it as a real date.
            EXPECT_EQ(info.FirstTime == 0.0 ? 0 : DateTimeToSeconds(info.FirstTime), c.First);
            EXPECT_EQ(info.LastTime == 0.0 ? 0 : DateTimeToSeconds(info.LastTime), c.Last);
        }
    }
}

TEST(SetTimeZoneTest, WholeHoursElseNothing) {
    // 24 hours is the largest shift taken and 25 already gives none. Fractions, empty text,
    // letters and a number too large for 32 bits all give zero as well, without an error.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"3", 3 * 3600}, {"-8", -8 * 3600}, {"+2", 2 * 3600}, {"24", 24 * 3600}, {"25", 0},
        {"1.5", 0},      {"", 0},           {"x", 0},         {"99999999999", 0}};
    for (const auto& [text, seconds] : cases) {
        TAnalysisStruct info;
        SetTimeZone(info, text);
        EXPECT_EQ(info.TimeShiftSeconds, seconds) << text;
        // The text is kept as it was given, even when it leads to no shift.
        EXPECT_EQ(info.TimeZone, text);
    }
}

} // namespace
