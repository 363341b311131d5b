// Reading a file in steps, each one resuming where the one before stopped, while the file is
// written in appends, must give what one reading of the whole final file gives: every
// figure, every table, the visits, the summary, the lines left out and the file's tag, line
// by line and in chunks alike.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/FileReading.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "core/LogSource.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// One run's results, gathered over its readings of files as a run gathers them.
struct TRunOutcome {
    TAnalysisStruct Info;
    TDetailTables Tables;
    std::uint64_t Counted = 0;
    TLeftOutLines LeftOut;
    TFileAnalysis Last;

    TRunOutcome() { Info.SessionMinutes = 30; }

    const TFileAnalysis& Read(const std::string& path, unsigned threads, std::size_t chunkBytes,
                              std::optional<TTextPoint> resume) {
        TReadOptions options;
        options.Tables = &Tables;
        options.Threads = threads;
        options.ChunkBytes = chunkBytes;
        options.Resume = resume;
        Last = AnalyseLogFile(Info, path, options);
        Counted += Last.CountedLines;
        LeftOut.Take(Last.LeftOut, 0);
        return Last;
    }

    std::string Text() {
        Info.ReportDate.clear();
        std::string out;
        AppendResultsJson(out, Info);
        AppendDetailsJson(out, Tables);
        out += "\n" + Last.LogFormat + " counted " + std::to_string(Counted) + " " +
               Last.Error.value_or("(no error)") + (Last.Stopped ? " stopped" : "") + " left out " +
               std::to_string(LeftOut.Count);
        for (const TLeftOutLine& line : LeftOut.First)
            out += "\n  " + std::to_string(line.Number) + " " + line.Message + " " + line.Text;
        return out;
    }
};

struct TReadMode {
    const char* Name;
    unsigned Threads;
    std::size_t ChunkBytes;
};

constexpr TReadMode ReadModes[] = {
    {"LineByLine", 1, 1 << 20}, {"ChunksOf16", 3, 16}, {"ChunksOf100", 2, 100}};

void Append(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(), bytes.size());
}

// Where the text after the last line break of text[0, size) begins.
std::size_t AfterLastLf(std::string_view text, std::size_t size) {
    const std::size_t lf = text.substr(0, size).rfind('\n');
    return lf == std::string_view::npos ? 0 : lf + 1;
}

// Writes `text` to a new file of `dir` in appends that end at `cuts` (ascending, the last
// one the text's size), reads the file after each append from where the reading before
// stopped, and gives the run's outcome. Every step must end after the last line break
// written, or where the file stopped.
std::string SteppedOutcome(const TTempDir& dir, std::string_view text,
                           const std::vector<std::size_t>& cuts, const TReadMode& mode) {
    const std::string path = dir.Write("grown.log", "");
    TRunOutcome run;
    TTextPoint reached;
    std::size_t written = 0;
    for (const std::size_t cut : cuts) {
        Append(path, text.substr(written, cut - written));
        written = cut;
        const TTextPoint resume = reached;
        const TFileAnalysis& file = run.Read(path, mode.Threads, mode.ChunkBytes, resume);
        EXPECT_FALSE(file.ShortOfResume);
        if (!file.Reached) {
            ADD_FAILURE() << "no point reached at " << cut;
            break;
        }
        reached = *file.Reached;
        if (!resume.Format.empty()) {
            EXPECT_EQ(file.Error, std::nullopt) << "at " << cut;
        }
        if (!file.Stopped) {
            EXPECT_EQ(reached.Offset, AfterLastLf(text, cut)) << "at " << cut;
        }
        EXPECT_EQ(reached.LineBreaks, static_cast<std::uint64_t>(std::count(
                                          text.begin(), text.begin() + reached.Offset, '\n')));
    }
    return run.Text();
}

std::string WholeOutcome(const std::string& path, const TReadMode& mode) {
    TRunOutcome run;
    run.Read(path, mode.Threads, mode.ChunkBytes, std::nullopt);
    return run.Text();
}

// The ends of the lines of `text`: a step after every line.
std::vector<std::size_t> EveryLine(std::string_view text) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n')
            cuts.push_back(at + 1);
    return cuts;
}

// A few appends ending anywhere, in the middle of a line or of a CR LF too.
std::vector<std::size_t> RandomCuts(std::size_t size, std::mt19937& random) {
    std::vector<std::size_t> cuts;
    for (std::size_t n = 1 + random() % 6; n > 0; --n)
        cuts.push_back(1 + random() % size);
    cuts.push_back(size);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Common lines that count, of two days.
constexpr const char* Common[] = {
    R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /index.html HTTP/1.1" 200 512)",
    R"(10.0.0.2 - - [16/Dec/2026:11:00:00 +0000] "GET /logo.gif HTTP/1.1" 304 -)",
    R"(10.0.0.1 - - [17/Dec/2026:10:20:00 +0000] "GET /f.zip HTTP/1.1" 206 4000)"};
constexpr const char* BadTime =
    R"(10.0.0.3 - - [31/Feb/2026:10:00:00 +0000] "GET / HTTP/1.1" 200 1)";
constexpr const char* BadBytes =
    R"(10.0.0.3 - - [16/Dec/2026:12:00:00 +0000] "GET / HTTP/1.1" 200 12x)";
constexpr const char* Combined =
    R"(10.0.0.4 - - [16/Dec/2026:10:00:04 +0000] "GET /a.html HTTP/1.1" 200 300 "http://r.example/" "curl/8.5")";
constexpr const char* Combined2 =
    R"L(10.0.0.5 - - [16/Dec/2026:13:00:04 +0000] "GET /b.gif HTTP/1.1" 404 10 "-" "Mozilla/5.0 (X11)")L";
constexpr const char* Vhost =
    R"(www.example.com:80 10.0.0.2 - - [16/Dec/2026:10:00:02 +0000] "GET /a.html HTTP/1.1" 200 300 "-" "curl/8.5")";
constexpr const char* Vhost2 =
    R"(example.org 10.0.0.6 - - [16/Dec/2026:10:40:02 +0000] "GET /c.zip HTTP/1.1" 200 9000 "http://r.example/" "curl/8.5")";

struct TFixture {
    const char* Name;
    std::string Text; // ends with a line break
};

const TFixture Fixtures[] = {
    {"CommonWithCrLfBlankLinesAndLeftOutLines",
     std::string(Common[0]) + "\r\n\r\n  \t\r\n" + Common[1] + "\r\n" + BadTime + "\r\n   " +
         Common[2] + "\n\n\n" + BadBytes + "\r\n" + Common[0] + "\r\n"},
    {"CombinedAfterForeignLines", std::string("#Software: Example\n#Note: nothing\n") + Combined +
                                      "\n" + Combined2 + "\n" + BadBytes + "\n" + Combined + "\n"},
    {"VirtualHosts",
     std::string(Vhost) + "\n" + Vhost2 + "\n" + BadTime + "\n" + Vhost + "\n" + Vhost2 + "\n"},
    {"W3cWithFieldsChanges",
     "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n"
     "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\n"
     "2026-12-16 10:00:00 10.0.0.7 GET /f.zip 200 4000\n"
     "2026-12-16 10:00:01 10.0.0.7 GET /f.zip 206 1000\n"
     "2026-02-31 10:00:01 10.0.0.7 GET /bad.html 200 1\n"
     "#Date: 2026-12-17 00:00:00\n"
     "#Fields: time date sc-bytes cs-uri-stem c-ip sc-status cs(Referer)\n"
     "10:05:00 2026-12-17 250 /g.html 10.0.0.8 200 http://r.example/\r\n"
     "10:06:00 2026-12-17 50 /h.gif 10.0.0.8 404 -\n"
     "#Fields: date time c-ip sc-status\n"
     "2026-12-18 09:00:00 10.0.0.9 200\n"},
    {"EndMarkInTheMiddle",
     std::string(Common[0]) + "\n" + Common[1] + "\n\x1a" + Common[2] + "\n" + Common[0] + "\n"},
    {"MoreThanTenLeftOutLines",
     [] {
         std::string text;
         for (int i = 0; i < 14; ++i)
             text += std::string(i % 2 ? BadTime : BadBytes) + "\n" + Common[0] + "\n";
         return text;
     }()},
};

struct TResumeCase {
    const TFixture* Fixture;
    const TReadMode* Mode;
};

std::vector<TResumeCase> ResumeCases() {
    std::vector<TResumeCase> cases;
    for (const TFixture& fixture : Fixtures)
        for (const TReadMode& mode : ReadModes)
            cases.push_back({&fixture, &mode});
    return cases;
}

void PrintTo(const TResumeCase& c, std::ostream* out) {
    *out << c.Fixture->Name << " " << c.Mode->Name;
}

class ResumedReadingTest : public testing::TestWithParam<TResumeCase> {};

TEST_P(ResumedReadingTest, StepsGiveWhatOneReadingGives) {
    const TFixture& fixture = *GetParam().Fixture;
    const TReadMode& mode = *GetParam().Mode;
    TTempDir dir;
    const std::string whole = WholeOutcome(dir.Write("whole.log", fixture.Text), mode);
    EXPECT_EQ(SteppedOutcome(dir, fixture.Text, EveryLine(fixture.Text), mode), whole)
        << "a step after every line";
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::size_t> cuts = RandomCuts(fixture.Text.size(), random);
        ASSERT_EQ(SteppedOutcome(dir, fixture.Text, cuts, mode), whole)
            << "appends ending at " << testing::PrintToString(cuts);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ResumedReadingTest, testing::ValuesIn(ResumeCases()),
                         [](const auto& test) {
                             return std::string(test.param.Fixture->Name) + test.param.Mode->Name;
                         });

TEST(ResumedReadingTest, ARealLogInAppends) {
    TTempDir dir;
    const std::string text = ReadWholeFile(RealLog("elastic-apache_logs.log"));
    std::mt19937 random(20261217);
    for (const TReadMode& mode : {TReadMode{"LineByLine", 1, 1 << 20}, {"Chunks", 2, 64 << 10}}) {
        const std::string whole = WholeOutcome(RealLog("elastic-apache_logs.log"), mode);
        // One append ends right after a line break, the others anywhere.
        std::vector<std::size_t> cuts = RandomCuts(text.size(), random);
        const std::size_t lineEnd = AfterLastLf(text, text.size() / 3);
        cuts.insert(std::upper_bound(cuts.begin(), cuts.end(), lineEnd), lineEnd);
        EXPECT_EQ(SteppedOutcome(dir, text, cuts, mode), whole) << mode.Name;
    }
}

TEST(ResumedReadingTest, AByteTwentySixStopsTheFileForGood) {
    TTempDir dir;
    const std::string head = std::string(Common[0]) + "\n";
    const std::string path = dir.Write("ended.log", head + "\x1a" + Common[1] + "\n");
    for (const TReadMode& mode : ReadModes) {
        TRunOutcome run;
        const TFileAnalysis first = run.Read(path, mode.Threads, mode.ChunkBytes, TTextPoint{});
        EXPECT_TRUE(first.Stopped) << mode.Name;
        EXPECT_EQ(first.Error, std::nullopt) << mode.Name;
        ASSERT_TRUE(first.Reached) << mode.Name;
        EXPECT_EQ(first.Reached->Offset, head.size()) << mode.Name;
        // Going on from there meets the end mark again.
        Append(path, head);
        const TFileAnalysis again = run.Read(path, mode.Threads, mode.ChunkBytes, first.Reached);
        EXPECT_TRUE(again.Stopped) << mode.Name;
        EXPECT_EQ(again.CountedLines, 0u) << mode.Name;
        EXPECT_EQ(again.Reached->Offset, head.size()) << mode.Name;
    }
}

// Where nothing came since, nothing is read, and the tag in force stays with no error; a
// W3C log whose new lines are only "#" lines under its resumed format has none either.
TEST(ResumedReadingTest, NothingNewIsNoError) {
    TTempDir dir;
    const std::string w3c = "#Fields: date time c-ip\n2026-12-18 09:00:00 10.0.0.9\n";
    for (const std::string& text : {std::string(Common[0]) + "\n", w3c}) {
        const std::string path = dir.Write("quiet.log", text);
        TRunOutcome run;
        const TFileAnalysis first = run.Read(path, 1, 1 << 20, TTextPoint{});
        ASSERT_TRUE(first.Reached);
        for (const std::string_view more : {"", "  \n", "#Date: 2026-12-19 00:00:00\n"}) {
            Append(path, more);
            const TFileAnalysis again = run.Read(path, 1, 1 << 20, first.Reached);
            EXPECT_EQ(again.CountedLines, 0u) << text;
            EXPECT_EQ(again.Error, std::nullopt) << text;
            EXPECT_EQ(again.LogFormat, first.LogFormat) << text;
            EXPECT_FALSE(again.Stopped);
            if (more.empty()) {
                EXPECT_EQ(again.Reached->Offset, first.Reached->Offset);
            }
        }
    }
}

// A log compressed once written in full (as logs are when rotated) goes on from the point
// its plain text reached; compressed text is complete, so its unfinished last line counts.
TEST(ResumedReadingTest, CompressedTextGoesOnFromThePointAndToItsEnd) {
    TTempDir dir;
    const std::string text = ReadWholeFile(RealLog("logparser-hackers-access.log")) + Combined;
    const std::size_t first = AfterLastLf(text, text.size() / 2);
    const std::string plain = dir.Write("first.log", text.substr(0, first));
    for (const auto& [name, bytes] :
         {std::pair<const char*, std::string>{"one.gz", Gzip(text)},
          {"two.gz", Gzip(text.substr(0, 100000)) + Gzip(text.substr(100000))}}) {
        const std::string gz = dir.Write(name, bytes);
        for (const TReadMode& mode :
             {TReadMode{"LineByLine", 1, 1 << 20}, {"Chunks", 2, 16 << 10}}) {
            TRunOutcome run;
            const TFileAnalysis start =
                run.Read(plain, mode.Threads, mode.ChunkBytes, TTextPoint{});
            ASSERT_TRUE(start.Reached);
            EXPECT_EQ(start.Reached->Offset, first);
            const TFileAnalysis rest = run.Read(gz, mode.Threads, mode.ChunkBytes, start.Reached);
            ASSERT_TRUE(rest.Reached);
            EXPECT_EQ(rest.Reached->Offset, text.size());
            EXPECT_EQ(run.Text(), WholeOutcome(gz, mode)) << name << " " << mode.Name;
        }
    }
}

// Compressed text cut short stops the file after its last whole line, at the same point line
// by line and in chunks, blanks after that line or not.
TEST(ResumedReadingTest, CompressedTextCutShortStopsAtThePointEitherWay) {
    TTempDir dir;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::string(Common[0]) + "\n" + std::string(static_cast<std::size_t>(i % 50), ' ');
    const std::string gz = Gzip(text);
    for (const std::size_t cut : {gz.size() / 3, gz.size() / 2, gz.size() - 20}) {
        const std::string path = dir.Write("cut.gz", gz.substr(0, cut));
        std::vector<std::string> points;
        for (const TReadMode& mode : ReadModes) {
            TRunOutcome run;
            const TFileAnalysis file = run.Read(path, mode.Threads, mode.ChunkBytes, TTextPoint{});
            EXPECT_TRUE(file.Stopped);
            ASSERT_TRUE(file.Reached);
            points.push_back(std::to_string(file.Reached->Offset) + " after " +
                             std::to_string(file.Reached->LineBreaks) + " line breaks, " +
                             std::to_string(run.Counted) + " counted");
        }
        EXPECT_EQ(points[1], points[0]) << "cut at " << cut;
        EXPECT_EQ(points[2], points[0]) << "cut at " << cut;
    }
}

// A plain log cut while a resumed reading reads it (copied and emptied, in the middle of a
// line): the reading ends after the last whole line it was given, line by line and in chunks
// alike, and leaves the rest of the line it was cut in, as it leaves an unfinished last line.
TEST(ResumedReadingTest, ALogCutWhileItIsReadEndsAtALineEnd) {
    TTempDir dir;
    const std::string text = ReadWholeFile(RealLog("logparser-hackers-access.log"));
    for (const std::size_t cut : {text.size() / 3, text.size() / 2 + 7}) {
        ASSERT_NE(text[cut - 1], '\n');
        const std::size_t lineEnd = AfterLastLf(text, cut);
        TRunOutcome whole;
        whole.Read(dir.Write("whole.log", text.substr(0, lineEnd)), 1, 1 << 20, std::nullopt);
        for (const TReadMode& mode : ReadModes) {
            SCOPED_TRACE(testing::Message() << mode.Name << ", cut at " << cut);
            const std::string path = dir.Write("cut.log", text);
            TLogSource source(path);
            source.EndAtLastLineBreak();
            std::filesystem::resize_file(path, cut);
            TRunOutcome run;
            TFileAnalysis result;
            TReadEnd end;
            TReadOptions options;
            options.ChunkBytes = mode.ChunkBytes;
            if (mode.ChunkBytes > text.size())
                ReadLineByLine(run.Info, source, path, nullptr, result, end);
            else
                ReadInChunks(run.Info, source, path, options, mode.Threads, result, end);
            EXPECT_EQ(end.Point.Offset, lineEnd);
            EXPECT_EQ(end.Point.LineBreaks, static_cast<std::uint64_t>(std::count(
                                                text.begin(), text.begin() + lineEnd, '\n')));
            EXPECT_EQ(run.Info.TotalHits, whole.Info.TotalHits);
            EXPECT_EQ(result.LeftOut.Count, whole.LeftOut.Count);
        }
    }
}

TEST(ResumedReadingTest, TextShorterThanThePointIsNotRead) {
    TTempDir dir;
    const std::string text = std::string(Common[0]) + "\n" + Common[1] + "\n";
    for (const std::string& path :
         {dir.Write("short.log", text), dir.Write("short.gz", Gzip(text))}) {
        for (const TReadMode& mode : ReadModes) {
            TRunOutcome run;
            TTextPoint point;
            point.Offset = text.size() + 1;
            point.LineBreaks = 2;
            point.Format = TLogFormat(NcsaShortTag);
            const TFileAnalysis file = run.Read(path, mode.Threads, mode.ChunkBytes, point);
            EXPECT_TRUE(file.ShortOfResume) << path;
            EXPECT_FALSE(file.Reached) << path;
            EXPECT_FALSE(file.Stopped) << path;
            EXPECT_EQ(file.Error, std::nullopt) << path;
            EXPECT_EQ(run.Info.TotalHits, 0) << path;
        }
    }
}

} // namespace
