// One analysis run as both programs drive it: admission by the log list's rules, reading,
// the outcome of each file, reset, the report and the JSON.

#include "run/AnalysisRun.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Line1 brings 100 bytes and a success, Line2 below 20 bytes and a 404. The totals expected in the
// tests are sums of these, so a change to either line changes them.
constexpr const char* Line1 =
    "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.html HTTP/1.0\" 200 100\n";
constexpr const char* Line2 =
    "10.0.0.2 - - [11/Oct/2000:08:00:00 -0700] \"GET /b.gif HTTP/1.0\" 404 20\n";
constexpr const char* BadBytes =
    "10.0.0.3 - - [11/Oct/2000:09:00:00 -0700] \"GET /c.html HTTP/1.0\" 200 12ab\n";

// GoogleTest builds a new fixture for each test, so no test sees the counts or files of another.
class AnalysisRunTest : public testing::Test {
  protected:
    TTempDir folder_;
    TAnalysisRun run_;
};

TEST_F(AnalysisRunTest, AdmitsByTheListsRulesAndReadsEachFileInOrder) {
    const std::string good = folder_.Write("Good.log", std::string(Line1) + Line2);
    // A compressed log cut short in its trailer: its text is whole, then it stops.
    const std::string compressed = Gzip(std::string(Line2) + BadBytes + Line1);
    // A gzip trailer is eight bytes long, a checksum and then the length. Dropping the last four
    // loses only the length, so all three lines can still be unpacked before the error.
    const std::string stops =
        folder_.Write("stops.log.gz", compressed.substr(0, compressed.size() - 4));
    // The name ends in .log just as the admitted Good.log does, so it is the text that makes this
    // file unsupported.
    const std::string notALog = folder_.Write("notes.log", "just some words\n");

    EXPECT_EQ(run_.Admit(good), TAdmission::Added);
    EXPECT_EQ(run_.Admit(notALog), TAdmission::Unsupported);
    EXPECT_EQ(run_.Admit(stops), TAdmission::Added);
    // The same file by another spelling.
    EXPECT_EQ(run_.Admit((folder_.Path() / "." / "Good.log").string()), TAdmission::Duplicate);
    // The list keeps the order of admission and the first spelling of a path; the refused file and
    // the duplicate leave no entry.
    ASSERT_EQ(run_.Files().Paths(), (std::vector<std::string>{good, stops}));

    for (const std::string& path : run_.Files().Paths())
        run_.ReadFile(path);
    // An assertion that stops the test, since the lines below index both outcomes.
    ASSERT_EQ(run_.Outcomes().size(), 2u);
    EXPECT_EQ(run_.Outcomes()[0].Path, good);
    EXPECT_EQ(run_.Outcomes()[0].Analysis.CountedLines, 2u);
    EXPECT_FALSE(run_.Outcomes()[0].Analysis.Error);
    // The bad line is left out; the lines after it count up to the cut.
    const std::string cut =
        "The compressed file \"" + stops + "\" ends too soon; it was cut short.";
    EXPECT_EQ(run_.Outcomes()[1].Analysis.CountedLines, 2u);
    EXPECT_EQ(run_.Outcomes()[1].Analysis.LeftOut.Count, 1u);
    EXPECT_EQ(run_.Outcomes()[1].Analysis.Error, cut);
    // Two lines counted from each file: 100 + 20 from the first and 20 + 100 from the second make
    // 240 bytes. The two failed requests are the 404 of Line2, read once in each file; the cut
    // file itself is not one of them.
    EXPECT_EQ(run_.Info.TotalHits, 4);
    EXPECT_EQ(run_.Info.TotalBytes, 240);
    EXPECT_EQ(run_.Info.FailedRequests, 2);
    EXPECT_EQ(run_.Details.Hosts.size(), 2u);
    EXPECT_EQ(run_.Info.LeftOutLines, 1);
    // With several files read, the name kept is that of the last one.
    EXPECT_EQ(run_.Info.LogFileName, stops);

    const std::string json = run_.Json();
    EXPECT_TRUE(json.starts_with("{\"results\": {\"FirstTime\": ")) << json;
    EXPECT_NE(json.find("\"TotalHits\": 4, "), std::string::npos) << json;
    EXPECT_NE(json.find(", \"details\": {\"days\": [{\"day\": "), std::string::npos) << json;
    // The whole end of the JSON is compared, so the order of the keys counts too. The left-out
    // line is number 2 because lines are numbered from 1, and quotes within the text and the error
    // come out escaped.
    EXPECT_TRUE(json.ends_with(
        ", \"files\": [{\"path\": \"" + good +
        "\", \"countedLines\": 2, \"logFormat\": \"NCSA_SHORT\", \"leftOutLines\": 0, "
        "\"firstLeftOut\": [], \"error\": null}, "
        "{\"path\": \"" +
        stops +
        "\", \"countedLines\": 2, \"logFormat\": \"NCSA_SHORT\", \"leftOutLines\": 1, "
        "\"firstLeftOut\": [{\"line\": 2, "
        "\"message\": \"'12ab' is not a valid integer value\", \"text\": \"" +
        R"(10.0.0.3 - - [11/Oct/2000:09:00:00 -0700] \"GET /c.html HTTP/1.0\" 200 12ab)" +
        "\"}], \"error\": \"The compressed file \\\"" + stops +
        "\\\" ends too soon; it was cut short.\"}]}\n"))
        << json;
}

TEST_F(AnalysisRunTest, ResetClearsWhatWasCountedAndKeepsChoicesAndFiles) {
    const std::string log = folder_.Write("one.log", std::string(Line1) + Line2);
    run_.Info.DomainName = "www.site.example";
    run_.Info.ReportDir = folder_.Path().string();
    run_.Info.SessionMinutes = 45;
    ASSERT_EQ(run_.Admit(log), TAdmission::Added);
    run_.ReadFile(log);
    // A copy, because Reset clears the figures in the run itself.
    const TAnalysisStruct first = run_.Info;
    // Cancelled only after the reading, so that the figures in the copy are complete.
    run_.Cancel();
    ASSERT_TRUE(run_.Cancelled());

    run_.Reset();
    EXPECT_EQ(run_.Info.TotalHits, 0);
    EXPECT_EQ(run_.Info.FirstTime, 0.0);
    EXPECT_TRUE(run_.Details.Days.empty());
    EXPECT_EQ(run_.Details.Hosts.size(), 0u);
    EXPECT_TRUE(run_.Outcomes().empty());
    EXPECT_FALSE(run_.Cancelled());
    EXPECT_EQ(run_.Info.DomainName, "www.site.example");
    EXPECT_EQ(run_.Info.ReportDir, folder_.Path().string());
    EXPECT_EQ(run_.Info.SessionMinutes, 45);
    EXPECT_EQ(run_.Files().Paths(), std::vector<std::string>{log});

    // Read again from cleared figures: the same figures as the first time.
    run_.ReadFile(log);
    // Figures that survived Reset would show here as 4 hits instead of 2.
    EXPECT_EQ(run_.Info.TotalHits, first.TotalHits);
    EXPECT_EQ(run_.Info.FirstTime, first.FirstTime);
    EXPECT_EQ(run_.Info.AvgBytesPerHit, first.AvgBytesPerHit);
}

TEST_F(AnalysisRunTest, CountingAloneGathersNoDetailTables) {
    const std::string log = folder_.Write("one.log", std::string(Line1) + Line2);
    // Must be set before the reading, which is when the tables are filled.
    run_.GatherDetails = false;
    // The path was never admitted: ReadFile does not need it to be in the list.
    run_.ReadFile(log);
    EXPECT_EQ(run_.Info.TotalHits, 2);
    EXPECT_TRUE(run_.Details.Days.empty());
    EXPECT_EQ(run_.Details.Hosts.size(), 0u);
}

TEST_F(AnalysisRunTest, TheReportTakesTheRunsChoicesFiguresAndTables) {
    // A folder apart from the log's, removed at the end of the test.
    const TTempDir report;
    const std::string log = folder_.Write("one.log", std::string(Line1) + Line2);
    run_.Info.DomainName = "www.site.example";
    run_.Info.ReportDir = report.Path().string();
    run_.Templates = QUORVANE_TEMPLATES;
    run_.ReadFile(log);
    std::vector<std::int32_t> progress;
    run_.BuildReport([&](std::int32_t percent) { progress.push_back(percent); });

    EXPECT_NE(ReadWholeFile(report.Path() / "r01.htm").find("www.site.example"), std::string::npos);
    const std::string data = ReadWholeFile(report.Path() / ReportDataFile);
    EXPECT_NE(data.find("\"TotalHits\": 2"), std::string::npos);
    // This host comes from Line2 alone, so finding it shows that the tables, and not just the
    // totals, reached the report's data.
    EXPECT_NE(data.find("{\"key\": \"10.0.0.2\""), std::string::npos);
    // Calling back() on an empty vector is undefined, so the test must stop here if no progress
    // was told.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(AnalysisRunTest, AFileThatCannotBeOpenedEndsWithItsMessage) {
    const std::string gone = (folder_.Path() / "gone.log").string();
    // A failed opening is told in the outcome, not thrown, so a caller has to look at Error.
    const TFileOutcome& outcome = run_.ReadFile(gone);
    // Stops the test when there is no message, as the next line dereferences it.
    ASSERT_TRUE(outcome.Analysis.Error);
    EXPECT_NE(outcome.Analysis.Error->find("gone.log"), std::string::npos);
    EXPECT_EQ(outcome.Analysis.CountedLines, 0u);
}

} // namespace
