// report-data.js, the figures and detail tables that the detail pages draw: its exact
// form, read back by a JSON reader of its own, and a hostile log line through the shipped
// pages in a real browser.

#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "analysis/formats/LogFormats.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "report/CsvReport.h"
#include "report/ReportBuilder.h"
#include "run/AnalysisRun.h"
#include "run/PartialResult.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string ShippedTemplates = QUORVANE_TEMPLATES;

// A line to fix the format, then one whose path, referrer and agent try to end the data
// script and open one of their own, with quotes and bytes that are not UTF-8 (a lone
// 0xFF 0xFE, a cut two-byte sequence, an encoded surrogate) and a U+2028 line separator.
constexpr const char* HostileLog =
    "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /index.html HTTP/1.0\" 200 2326 \"-\" "
    "\"Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0\"\n"
    "10.0.0.2 - - [10/Oct/2000:13:56:00 -0700] "
    "\"GET /a</script><script>alert(1)</script>'x\\\"q\\\"\xff\xfe.html HTTP/1.0\" 404 100 "
    "\"http://e.example/</script><script>alert(1)</script>\\\"r\xc3\x28\" "
    "\"Bot</script><script>alert(1)</script>\\\"a\xe2\x80\xa8\xed\xa0\x80\"\n";

// The three texts as the pages must show them: escaped quotes stay with their backslashes,
// every byte that is not UTF-8 is U+FFFD.
constexpr const char* HostilePath =
    "/a</script><script>alert(1)</script>'x\\\"q\\\"\xef\xbf\xbd\xef\xbf\xbd.html";
constexpr const char* HostileReferrer =
    "http://e.example/</script><script>alert(1)</script>\\\"r\xef\xbf\xbd(";
constexpr const char* HostileAgent = "Bot</script><script>alert(1)</script>\\\"a\xe2\x80\xa8"
                                     "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd";

struct TBuiltReport {
    TTempDir Report;
    TAnalysisStruct Info;
    TDetailTables Tables;
};

void BuildFromLog(TBuiltReport& built, const std::string& log, TMemoryBudget* budget = nullptr) {
    TTempDir logs;
    built.Tables.SetBudget(budget);
    TReadOptions reading;
    reading.Tables = &built.Tables;
    const TFileAnalysis analysis =
        AnalyseLogFile(built.Info, logs.Write("access.log", log), reading);
    ASSERT_FALSE(analysis.Error) << *analysis.Error;
    TReportBuild(ShippedTemplates, built.Report.Path().string(), built.Info, "", {}, &built.Tables)
        .Run();
}

// `rows`: the data file's member "rows" as written, when some table has a rows file.
std::string ExpectedData(const TAnalysisStruct& info, const TDetailTables& tables,
                         const std::string& rows = "") {
    std::string json = "{\"results\": ";
    AppendResultsJson(json, info);
    json += ", \"details\": ";
    AppendDetailsJson(json, tables);
    if (!rows.empty())
        json += ", \"rows\": " + rows;
    return std::string(ReportDataPrefix) + json + "};\r\n";
}

// A key that tries to end the rows script and open markup of its own, with quotes and a
// U+2028 line separator.
constexpr const char* HostileKey = "</script><img src=x onerror=alert(1)>'\"\xe2\x80\xa8";

// 5,100 referrers beside the hostile key, which has the fewest hits: more than the data
// file holds of a table and more than the pages draw of a rows file at once, so the hostile
// key is the last row of the rows file.
void BuildWithManyReferrers(TBuiltReport& built, unsigned threads = 1) {
    built.Info.TotalHits = 1;
    for (int i = 0; i < 5100; ++i) {
        built.Tables.Referrers.Add("https://r" + std::to_string(i) + ".example/", {i + 2, 0, 0});
        built.Info.TotalHits += i + 2;
    }
    built.Tables.Referrers.Add(HostileKey, {1, 0, 0});
    TReportBuild build(ShippedTemplates, built.Report.Path().string(), built.Info, "", {},
                       &built.Tables);
    build.Threads = threads;
    build.Run();
}

// Every file of a folder by its name.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    return files;
}

TEST(ReportDataTest, HoldsTheResultsAndTablesAndReadsBackAsJson) {
    TBuiltReport built;
    BuildFromLog(built, HostileLog);
    const fs::path data = built.Report.Path() / ReportDataFile;
    ASSERT_EQ(ReadWholeFile(data), ExpectedData(built.Info, built.Tables));
    EXPECT_EQ(ReadWholeFile(built.Report.Path() / ReportScriptFile),
              ReadWholeFile(ShippedTemplates + ReportScriptFile));

    // A reader other than ours: strict UTF-8, the prefix, one JSON value, the ending.
    const TProgramRun read = RunProgram({"python3", "-c", R"(
import json, sys
sys.stdout.reconfigure(encoding="utf-8")
text = open(sys.argv[1], encoding="utf-8", errors="strict", newline="").read()
prefix = "window.QuorvaneData = "
assert text.startswith(prefix) and text.endswith(";\r\n"), "framing"
data = json.loads(text[len(prefix):-3])
details = data["details"]
texts = [data["results"]["TotalHits"], data["results"]["FailedRequests"]]
texts += [entry["key"] for entry in details["notFound"]["top"]]
texts += [entry["key"] for entry in details["referrers"]["top"]]
texts += [entry["key"] for entry in details["agents"]["top"]]
texts += [entry["key"] for entry in details["robots"]["top"]]
texts += [day["date"] for day in details["days"]]
print("\n".join(str(text) for text in texts))
)",
                                         data.string()});
    EXPECT_EQ(read.Status, 0) << read.Output;
    std::istringstream lines(read.Output);
    std::string line;
    for (const std::string expected :
         {"2", "1", HostilePath, HostileReferrer, HostileAgent,
          "Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0", "Other robot", "2000-10-10"}) {
        ASSERT_TRUE(std::getline(lines, line)) << read.Output;
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

TEST(ReportDataTest, BuildWithoutTablesReplacesAnEarlierDataFileWithEmptyTables) {
    TTempDir report;
    report.Write(ReportDataFile, "window.QuorvaneData = {\"from\": \"an earlier report\"};");
    TAnalysisStruct info;
    info.TotalHits = 7;

    TReportBuild(ShippedTemplates, report.Path().string(), info, "").Run();

    EXPECT_EQ(ReadWholeFile(report.Path() / ReportDataFile), ExpectedData(info, TDetailTables{}));
}

TEST(ReportDataTest, DataFileThatCannotBeWrittenStopsTheBuildAndLeavesNoPart) {
    TTempDir report;
    fs::create_directory(report.Path() / ReportDataFile); // not a file: root cannot replace it
    TAnalysisStruct info;
    TReportBuild build(ShippedTemplates, report.Path().string(), info, "");
    try {
        build.Run();
        FAIL() << "the build went through";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find(ReportDataFile), std::string::npos)
            << error.what();
    }
    for (const auto& entry : fs::directory_iterator(report.Path()))
        EXPECT_EQ(entry.path().filename().string().find(ReportDataFile + std::string(".")),
                  std::string::npos)
            << entry.path();
}

// A table of more rows than the data file holds gets a rows file with every row, which the
// data file names with its number of rows; the hostile key in it stays a string of the
// script, and tables of fewer rows get none.
TEST(ReportDataTest, ATableOfMoreRowsThanTheDataHoldsGetsARowsFile) {
    TBuiltReport built;
    BuildWithManyReferrers(built);
    EXPECT_EQ(ReadWholeFile(built.Report.Path() / ReportDataFile),
              ExpectedData(built.Info, built.Tables, "{\"referrers\": 5101}"));
    const fs::path rows = built.Report.Path() / ReportRowsFile("referrers");
    const std::string text = ReadWholeFile(rows);
    for (const char* inert : {"</", "<img", "\xe2\x80\xa8"})
        EXPECT_EQ(CountOf(text, inert), 0u) << inert;
    for (const char* other : {"hosts", "pages", "agents"})
        EXPECT_FALSE(fs::exists(built.Report.Path() / ReportRowsFile(other))) << other;

    const TProgramRun read = RunProgram({"python3", "-c", R"(
import json, sys
sys.stdout.reconfigure(encoding="utf-8")
text = open(sys.argv[1], encoding="utf-8", errors="strict", newline="").read()
prefix = "window.QuorvaneRows = window.QuorvaneRows || {};\r\nwindow.QuorvaneRows[\"referrers\"] = "
assert text.startswith(prefix) and text.endswith(";\r\n"), "framing"
rows = json.loads(text[len(prefix):-3])
print(len(rows), rows[0]["key"], rows[0]["hits"])
print(rows[-1]["key"].replace("\u2028", "<U+2028>"), rows[-1]["hits"])
)",
                                         rows.string()});
    EXPECT_EQ(read.Status, 0) << read.Output;
    EXPECT_EQ(read.Output, "5101 https://r5099.example/ 5101\n"
                           "</script><img src=x onerror=alert(1)>'\"<U+2028> 1\n");
}

// The rows files replace an older report together with its other files: one that cannot be
// written leaves the older data file as it was, however many threads make them.
TEST(ReportDataTest, ARowsFileThatCannotBeWrittenLeavesTheOlderReport) {
    for (const unsigned threads : {1u, 2u, 16u}) {
        TBuiltReport built;
        const std::string older = "window.QuorvaneData = {\"from\": \"an earlier report\"};";
        built.Report.Write(ReportDataFile, older);
        fs::create_directory(built.Report.Path() / ReportRowsFile("referrers"));
        EXPECT_THROW(BuildWithManyReferrers(built, threads), EInOutError) << threads;
        EXPECT_EQ(ReadWholeFile(built.Report.Path() / ReportDataFile), older) << threads;
        EXPECT_FALSE(fs::exists(built.Report.Path() / "r08.htm")) << threads;
    }
}

// The files of a report, HTML with rows files or CSV, are the same whatever the number of
// threads that make them.
TEST(ReportDataTest, EveryFileIsTheSameWhateverTheThreadsThatMakeIt) {
    std::map<std::string, std::string> html;
    std::map<std::string, std::string> csv;
    for (const unsigned threads : {1u, 2u, 3u, 16u}) {
        TBuiltReport built;
        for (int i = 0; i < 300; ++i) {
            built.Tables.Hosts.Add("192.0.2." + std::to_string(i), {i % 7 + 1, i % 2, i});
            built.Tables.Agents.Add("Agent/" + std::to_string(i), {i % 5 + 1, 0, 0});
        }
        BuildWithManyReferrers(built, threads);
        TTempDir csvFolder;
        WriteCsvReport(csvFolder.Path().string(), built.Info, built.Tables, {}, threads);
        const auto builtHtml = FilesOf(built.Report.Path());
        const auto builtCsv = FilesOf(csvFolder.Path());
        for (const char* rows : {"referrers", "hosts", "agents"})
            EXPECT_EQ(builtHtml.count(ReportRowsFile(rows)), 1u) << rows;
        if (html.empty()) {
            html = builtHtml;
            csv = builtCsv;
            continue;
        }
        EXPECT_TRUE(builtHtml == html) << threads;
        EXPECT_TRUE(builtCsv == csv) << threads;
    }
}

// The browser, when there is one: the program's own name on Debian.
std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/chromium").c_str(), X_OK) == 0)
            return folder + "/chromium";
    return {};
}

// The page as headless Chromium leaves it after its scripts ran: its DOM, serialised.
std::string LoadedPage(const std::string& chromium, const fs::path& page) {
    TTempDir profile;
    const TProgramRun run = RunProgram(
        {"timeout", "120", chromium, "--headless", "--no-sandbox", "--disable-gpu",
         "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + profile.Path().string(), "--dump-dom", "file://" + page.string()},
        false);
    EXPECT_EQ(run.Status, 0) << page;
    return run.Output;
}

// Text as the serialised DOM writes it in an element.
std::string AsDomText(std::string text) {
    for (const auto& [raw, escaped] :
         {std::pair<std::string, std::string>{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}}) {
        for (std::size_t at = text.find(raw); at != std::string::npos;
             at = text.find(raw, at + escaped.size()))
            text.replace(at, raw.size(), escaped);
    }
    return text;
}

TEST(ReportDataTest, HostileLogTextsShowAsTextInTheBrowser) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport built;
    BuildFromLog(built, HostileLog);

    // The hostile path is a page, and the entry and exit page of its host's visit too.
    const std::tuple<const char*, const char*, std::size_t> pages[] = {
        {"r04.htm", HostilePath, 3},
        {"r06.htm", HostilePath, 1},
        {"r08.htm", HostileReferrer, 1},
        {"r09.htm", HostileAgent, 1}};
    for (const auto& [name, text, cells] : pages) {
        const std::string dom = LoadedPage(chromium, built.Report.Path() / name);
        // The data was read and drawn, and the page holds its own two scripts only.
        EXPECT_NE(dom.find("data-report=\"drawn\""), std::string::npos) << name << "\n" << dom;
        EXPECT_EQ(CountOf(dom, "<script"), 2u) << name << "\n" << dom;
        EXPECT_EQ(CountOf(dom, "alert(1)</script>"), 0u) << name;
        EXPECT_EQ(CountOf(dom, "<td class=\"log-text\">" + AsDomText(text) + "</td>"), cells)
            << name << "\n"
            << dom;
    }
}

} // namespace

namespace {

// The summary page tells the lines left out, and the hits that filters left out, only when
// there are some; the robots page tells the robots' hits left out.
TEST(ReportDataTest, TheSummaryPageTellsTheLinesLeftOut) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    const std::string good =
        "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /index.html HTTP/1.0\" 200 2326\n";
    TBuiltReport clean;
    BuildFromLog(clean, good);
    TBuiltReport leftOut;
    BuildFromLog(leftOut,
                 good + "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 x\n" +
                     "#Fields: date time\n" + good);
    ASSERT_EQ(leftOut.Info.LeftOutLines, 2);

    const std::string told = LoadedPage(chromium, leftOut.Report.Path() / "r01.htm");
    EXPECT_NE(told.find("data-report=\"drawn\""), std::string::npos) << told;
    EXPECT_EQ(CountOf(told, ">2 lines of the logs could not be read (a time or a byte count that "
                            "is not one) and were left out of every figure of this report.</p>"),
              1u)
        << told;
    TBuiltReport filtered;
    filtered.Info.Filters = {{"10.0.0.2"}, true};
    BuildFromLog(filtered,
                 good + "10.0.0.2 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1\n"
                        "10.0.0.3 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1 "
                        "\"-\" \"Googlebot/2.1\"\n");
    EXPECT_EQ(CountOf(LoadedPage(chromium, filtered.Report.Path() / "r01.htm"),
                      ">The analysis filters left 1 hit of excluded hosts and 1 hit of robots out "
                      "of every figure and table of this report.</p>"),
              1u);
    EXPECT_EQ(CountOf(LoadedPage(chromium, filtered.Report.Path() / "r09.htm"),
                      ">The analysis left the hits of robots out: 1 hit, counted apart, which this "
                      "table does not list.</p>"),
              1u);
    const std::string quiet = LoadedPage(chromium, clean.Report.Path() / "r01.htm");
    EXPECT_NE(quiet.find("data-report=\"drawn\""), std::string::npos) << quiet;
    for (const char* note : {"leftOut", "filteredOut", "tablesEstimate", "visitsEstimate"})
        EXPECT_NE(quiet.find("data-note=\"" + std::string(note) + "\" hidden=\"\"></p>"),
                  std::string::npos)
            << note << "\n"
            << quiet;
}

// The summary's tiles group their whole numbers as the tables do: 1,200 hits in both.
TEST(ReportDataTest, TheSummaryTilesGroupNumbersAsTheTablesDo) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    std::string log;
    for (int i = 0; i < 1200; ++i)
        log += "10.0.0." + std::to_string(i % 200) +
               " - - [10/Oct/2000:13:" + std::to_string(10 + i / 60) + ":" +
               std::to_string(10 + i % 50) + " -0700] \"GET /index.html HTTP/1.0\" 200 2326\n";
    TBuiltReport built;
    BuildFromLog(built, log);
    const std::string summary = LoadedPage(chromium, built.Report.Path() / "r01.htm");
    EXPECT_NE(summary.find("Total hits</div>\n<div class=\"value\">1,200</div>"), std::string::npos)
        << summary;
    const std::string pages = LoadedPage(chromium, built.Report.Path() / "r04.htm");
    EXPECT_NE(pages.find(">1,200<"), std::string::npos) << pages;
}

// Past the memory budget the summary page tells which figures are estimates, the tables
// that became estimates say so with their bounds, and each day's visits show theirs.
TEST(ReportDataTest, PastTheMemoryBudgetThePagesMarkTheEstimates) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    std::string flood;
    for (int host = 0; host < 40000; ++host)
        flood += "h" + std::to_string(host) + " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" +
                 std::to_string(host) + ".html HTTP/1.0\" 200 100\n";
    TMemoryBudget budget(1 << 20);
    TBuiltReport built;
    BuildFromLog(built, flood, &budget);
    ASSERT_TRUE(built.Tables.Hosts.Estimated());
    ASSERT_GT(built.Info.VisitsError, 0.0);

    const std::string summary = LoadedPage(chromium, built.Report.Path() / "r01.htm");
    EXPECT_NE(summary.find("data-report=\"drawn\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("data-note=\"visitsEstimate\">Estimates: the analysis reached its "
                           "memory budget"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("data-note=\"tablesEstimate\">The analysis reached its memory budget"),
              std::string::npos)
        << summary;
    const std::string hosts = LoadedPage(chromium, built.Report.Path() / "r07.htm");
    EXPECT_NE(hosts.find("<p class=\"table-caption estimate\">Estimate: the analysis reached its "
                         "memory budget. The "),
              std::string::npos)
        << hosts;
    EXPECT_NE(hosts.find("too low, and each amount of data up to "), std::string::npos) << hosts;
    const std::string days = LoadedPage(chromium, built.Report.Path() / "r02.htm");
    EXPECT_TRUE(std::regex_search(days, std::regex("<td class=\"num\">[0-9,]+ \u00b1[0-9,]+</td>")))
        << days;
}

// The hosts page shows the virtual hosts of a log that names them, and no such section for
// a log that does not.
TEST(ReportDataTest, TheHostsPageShowsVirtualHostsWhereTheLogHasThem) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    const std::string line = "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n";
    TBuiltReport vhosts;
    BuildFromLog(vhosts, "www.example.com:443 " + line + "example.org " + line);
    const std::string shown = LoadedPage(chromium, vhosts.Report.Path() / "r07.htm");
    EXPECT_NE(shown.find("data-report=\"drawn\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("data-only-with=\"virtualHosts\">"), std::string::npos) << shown;
    EXPECT_EQ(CountOf(shown, "<td class=\"log-text\">www.example.com</td>"), 1u) << shown;
    TBuiltReport plain;
    BuildFromLog(plain, line);
    const std::string none = LoadedPage(chromium, plain.Report.Path() / "r07.htm");
    EXPECT_NE(none.find("data-only-with=\"virtualHosts\" hidden=\"\">"), std::string::npos) << none;
}

// A log with response times shows their card on the summary page and the pages' times on
// the pages page; a log without them shows neither.
TEST(ReportDataTest, ResponseTimesShowWhereTheLogHasThem) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport timed;
    BuildFromLog(timed, "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes time-taken\n"
                        "2026-12-16 10:00:00 10.0.0.1 /a.html 200 100 15\n"
                        "2026-12-16 10:00:01 10.0.0.1 /a.html 200 100 4\n"
                        "2026-12-16 10:00:02 10.0.0.1 /b.gif 200 100 1250\n");
    const std::string card = "\n<div class=\"card-head\"><h2>Response times</h2>";
    const std::string summary = LoadedPage(chromium, timed.Report.Path() / "r01.htm");
    EXPECT_NE(summary.find("<section class=\"card\">" + card), std::string::npos) << summary;
    EXPECT_NE(summary.find("<div class=\"value\">1,269.000 ms</div>"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("<div class=\"value\">1,250.000 ms</div>"), std::string::npos)
        << summary;
    const std::string pages = LoadedPage(chromium, timed.Report.Path() / "r04.htm");
    EXPECT_NE(pages.find("data-only-with=\"pageTimes\">"), std::string::npos) << pages;
    EXPECT_NE(pages.find("<td class=\"log-text\">/a.html</td><td class=\"num\">2</td>"),
              std::string::npos)
        << pages;
    for (const char* time : {">19.000 ms<", ">9.500 ms<", ">15.000 ms<"})
        EXPECT_NE(pages.find(time), std::string::npos) << time << pages;

    TBuiltReport plain;
    BuildFromLog(plain, "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n");
    const std::string quiet = LoadedPage(chromium, plain.Report.Path() / "r01.htm");
    EXPECT_NE(quiet.find("<section class=\"card\" hidden=\"\">" + card), std::string::npos)
        << quiet;
    const std::string none = LoadedPage(chromium, plain.Report.Path() / "r04.htm");
    EXPECT_NE(none.find("data-only-with=\"pageTimes\" hidden=\"\">"), std::string::npos) << none;
}

// The pages page shows the entry and exit pages of visits with page views, and leaves their
// card out for visits of images alone.
TEST(ReportDataTest, ThePagesPageShowsEntryAndExitPagesOfVisitsWithPageViews) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    const auto line = [](const char* path) {
        return std::string("10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET ") + path +
               " HTTP/1.0\" 200 5\n";
    };
    TBuiltReport viewed;
    BuildFromLog(viewed, line("/in.html") + line("/logo.png") + line("/out.html"));
    const std::string shown = LoadedPage(chromium, viewed.Report.Path() / "r04.htm");
    EXPECT_NE(shown.find("data-report=\"drawn\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("data-only-with=\"entryPages\">"), std::string::npos) << shown;
    // Each page in the pages table, then the one in the entry and the other in the exit table.
    EXPECT_EQ(CountOf(shown, "<td class=\"log-text\">/in.html</td>"), 2u) << shown;
    EXPECT_EQ(CountOf(shown, "<td class=\"log-text\">/out.html</td>"), 2u) << shown;
    TBuiltReport images;
    BuildFromLog(images, line("/logo.png"));
    const std::string none = LoadedPage(chromium, images.Report.Path() / "r04.htm");
    EXPECT_NE(none.find("data-only-with=\"entryPages\" hidden=\"\">"), std::string::npos) << none;
}

// The hosts page draws the countries' chart and the tables of countries and continents when
// the run has them, and leaves their card out when it has none (no country database).
TEST(ReportDataTest, TheHostsPageShowsTheCountriesWhereTheRunHasThem) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport placed;
    placed.Info.TotalHits = 5;
    placed.Tables.Countries.Add("DE", {3, 1, 300});
    placed.Tables.Countries.Add("Unknown", {2, 0, 20});
    placed.Tables.Continents.Add("Europe", {3, 1, 300});
    placed.Tables.Continents.Add("Unknown", {2, 0, 20});
    TReportBuild(ShippedTemplates, placed.Report.Path().string(), placed.Info, "", {},
                 &placed.Tables)
        .Run();
    const std::string shown = LoadedPage(chromium, placed.Report.Path() / "r07.htm");
    EXPECT_NE(shown.find("data-report=\"drawn\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("data-only-with=\"countries\">"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Hits by country"), std::string::npos) << shown;
    for (const char* cell : {">DE</td>", ">Europe</td>"})
        EXPECT_EQ(CountOf(shown, cell), 1u) << cell << "\n" << shown;
    EXPECT_EQ(CountOf(shown, ">Unknown</td>"), 2u) << shown;
    TBuiltReport plain;
    BuildFromLog(plain, "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n");
    const std::string none = LoadedPage(chromium, plain.Report.Path() / "r07.htm");
    EXPECT_NE(none.find("data-only-with=\"countries\" hidden=\"\">"), std::string::npos) << none;
}

// The referrers page draws the referring sites without the run's own, whose hits it tells
// apart, the search engines with their chart and the phrases, a hostile one as text; their
// cards are left out for a log without referrers.
TEST(ReportDataTest, TheReferrersPageShowsReferringSitesSearchEnginesAndPhrases) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport referred;
    referred.Info.DomainName = "www.example.com";
    BuildFromLog(referred, ReadWholeFile(TestDataFile("referrers.log")));
    const std::string shown = LoadedPage(chromium, referred.Report.Path() / "r08.htm");
    EXPECT_NE(shown.find("data-report=\"drawn\""), std::string::npos) << shown;
    for (const char* card : {"referringSites internalReferrers", "searchEngines", "searchPhrases"})
        EXPECT_NE(shown.find("data-only-with=\"" + std::string(card) + "\">"), std::string::npos)
            << card << "\n"
            << shown;
    EXPECT_NE(shown.find("3 hits came from the site's own pages"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Hits by search engine"), std::string::npos) << shown;
    for (const char* cell : {">partner.org</td>", ">www.google.de</td>", ">Google</td>",
                             ">quorvane logs</td>", ">&lt;/script&gt;</td>"})
        EXPECT_EQ(CountOf(shown, cell), 1u) << cell << "\n" << shown;
    EXPECT_EQ(CountOf(shown, ">blog.example.com</td>"), 0u) << shown;
    TBuiltReport plain;
    BuildFromLog(plain, "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n");
    const std::string none = LoadedPage(chromium, plain.Report.Path() / "r08.htm");
    for (const char* card : {"referringSites internalReferrers", "searchEngines", "searchPhrases"})
        EXPECT_NE(none.find("data-only-with=\"" + std::string(card) + "\" hidden=\"\">"),
                  std::string::npos)
            << card << "\n"
            << none;
}

// The daily page draws the days of the week and the months, each with its chart and table.
TEST(ReportDataTest, TheDailyPageShowsTheDaysOfTheWeekAndTheMonths) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport built;
    BuildFromLog(built, "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n"
                        "10.0.0.1 - - [02/Nov/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n");
    const std::string shown = LoadedPage(chromium, built.Report.Path() / "r02.htm");
    EXPECT_NE(shown.find("data-report=\"drawn\""), std::string::npos) << shown;
    for (const char* drawn :
         {"Hits and page views by day of the week", "Hits and page views per month",
          ">Tuesday</td>", ">Sunday</td>", ">2000-10</td>", ">2000-11</td>"})
        EXPECT_EQ(CountOf(shown, drawn), 1u) << drawn << "\n" << shown;
}

// A table with a rows file offers its rows under it, and shows them once they are asked
// for, 5,000 at a time, the hostile key as text: copies of the page whose last script
// presses the control, once, or again when the rows are drawn.
TEST(ReportDataTest, ATableShowsAllItsRowsOnDemand) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport built;
    BuildWithManyReferrers(built);
    const fs::path folder = built.Report.Path();
    const std::string offered = LoadedPage(chromium, folder / "r08.htm");
    EXPECT_NE(offered.find("data-report=\"drawn\""), std::string::npos) << offered;
    for (const char* control : {">Show the top 100</button>", ">Show all 5,101 rows</button>"})
        EXPECT_EQ(CountOf(offered, control), 1u) << control << "\n" << offered;
    EXPECT_EQ(CountOf(offered, "The 100 with the most hits of 5,101 referrers."), 1u) << offered;

    const std::string page = ReadWholeFile(folder / "r08.htm");
    const std::string script = "<script src=\"report.js\" defer></script>";
    ASSERT_NE(page.find(script), std::string::npos);
    const std::string press = "document.querySelector(\"button.whole-rows\").click();\n";
    const struct {
        const char* Script;
        std::string Text;
        std::size_t Rows;
        const char* Control;
    } presses[] = {{"once.js", press, 5000, "type=\"button\">Show 101 more rows</button>"},
                   {"twice.js",
                    press + "window.addEventListener(\"load\", function () {\n  " + press + "});\n",
                    5101, "type=\"button\" hidden=\"\">Show 0 more rows</button>"}};
    for (const auto& [name, text, rows, control] : presses) {
        std::string pressed = page;
        pressed.insert(pressed.find(script) + script.size(),
                       "<script src=\"" + std::string(name) + "\" defer></script>");
        built.Report.Write(std::string(name) + ".htm", pressed);
        built.Report.Write(name, text);
        const std::string shown = LoadedPage(chromium, folder / (std::string(name) + ".htm"));
        EXPECT_EQ(CountOf(shown, "All 5,101 referrers."), 1u) << name;
        EXPECT_EQ(CountOf(shown, control), 1u) << name;
        EXPECT_EQ(CountOf(shown, "<td class=\"log-text\">"), rows) << name;
        EXPECT_EQ(CountOf(shown, "<img"), 0u) << name;
        EXPECT_EQ(CountOf(shown, "<td class=\"log-text\">" + AsDomText(HostileKey) + "</td>"),
                  rows == 5101 ? 1u : 0u)
            << name;
    }
}

// A log of 300,000 distinct days: the daily page draws its chart and its table, where a
// spread of the whole array into one call used to overflow the stack.
TEST(ReportDataTest, ThePagesStayDrawnForAnyTableSize) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TBuiltReport built;
    built.Info.TotalHits = 300000;
    for (std::int64_t day = 0; day < 300000; ++day)
        built.Tables.Days[day] = TTraffic{1 + day % 7, day % 3, 100};
    TReportBuild(ShippedTemplates, built.Report.Path().string(), built.Info, "", {}, &built.Tables)
        .Run();

    const std::string dom = LoadedPage(chromium, built.Report.Path() / "r02.htm");
    EXPECT_NE(dom.find("data-report=\"drawn\""), std::string::npos) << dom.substr(0, 2000);
    EXPECT_EQ(CountOf(dom, "RangeError"), 0u);
    EXPECT_NE(dom.find("<svg class=\"chart\""), std::string::npos);
    EXPECT_NE(dom.find("All 300,000 days with hits."), std::string::npos);
}

} // namespace

namespace {

constexpr const char* CombinedLine = "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /index.html "
                                     "HTTP/1.0\" 200 2326 \"-\" \"curl/8\"";
constexpr const char* W3cLog = "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes\n"
                               "2000-10-10 13:55:37 10.0.0.2 /x.html 200 15\n";

// The run's report, built into `report`: its data file.
std::string BuildRunReport(TAnalysisRun& run, const TTempDir& report) {
    run.Templates = ShippedTemplates;
    run.Info.ReportDir = report.Path().string();
    run.BuildReport();
    return ReadWholeFile(report.Path() / ReportDataFile);
}

// The end of a data file whose "reading" holds `formats`, `withoutFormat` and `lists`.
std::string ReadingMember(const std::string& formats, int withoutFormat,
                          const TExtensionLists& lists = {}) {
    return ", \"reading\": {\"formats\": [" + formats +
           "], \"withoutFormat\": " + std::to_string(withoutFormat) +
           ", \"extensions\": {\"page\": " + JsonString(lists.Page) +
           ", \"download\": " + JsonString(lists.Download) +
           ", \"image\": " + JsonString(lists.Image) + "}}};\r\n";
}

// The report of a run names the formats its files were read in: by their names, the one the
// user chose for a tag that formats share, a format string as text; a merged run those its
// partial results recorded.
TEST(ReportDataTest, TheReportNamesTheFormatsItsFilesWereReadIn) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    TTempDir logs;
    const std::string combined = logs.Write("a.log", CombinedLine + std::string("\n"));
    const std::string w3c = logs.Write("b.log", W3cLog);
    const std::string again = logs.Write("c.log", CombinedLine + std::string("\n"));
    const std::string none = logs.Write("none.log", "no log at all\n");
    const std::string nginx =
        logs.Write("nginx.log", CombinedLine + std::string(" \"203.0.113.9\"\n"));
    const std::string hostileFormat =
        "%h %l %u %t \"%r\" %>s %b </script><script>alert(1)</script>";
    const std::string hostile =
        logs.Write("hostile.log", "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" "
                                  "200 5 </script><script>alert(1)</script>\n");
    const auto format = [](const std::string& text) {
        return std::get<TLogFormat>(LogFormatNamed(text));
    };
    const auto merged = [&](TAnalysisRun& run) {
        for (const std::string& log : {combined, w3c}) {
            TAnalysisRun piece;
            piece.ReadFile(log);
            MergePartialResult(run, logs.Write(log + ".qvp", PartialResultData(piece)),
                               log == combined);
        }
    };
    const struct {
        const char* Name;
        std::function<void(TAnalysisRun&)> Read;
        std::string Formats;
        int WithoutFormat;
        std::string Told; // as the page's DOM holds it
    } cases[] = {
        {"two formats",
         [&](TAnalysisRun& run) {
             for (const std::string& log : {combined, w3c, none, again})
                 run.ReadFile(log);
         },
         R"({"name": "combined", "files": 2}, {"name": "w3c", "files": 1})", 1,
         "This report read 2 files in the format combined and 1 in the format w3c. 1 file added "
         "nothing: no line of it was in a known log format, or it could not be read."},
        {"merged", merged, R"({"name": "combined", "files": 1}, {"name": "w3c", "files": 1})", 0,
         "This report read 1 file in the format combined and 1 in the format w3c."},
        {"named",
         [&](TAnalysisRun& run) {
             run.LogFormat = format("nginx");
             run.ReadFile(nginx);
         },
         R"({"name": "nginx", "files": 1})", 0, "This report read 1 file in the format nginx."},
        {"format string",
         [&](TAnalysisRun& run) {
             run.LogFormat = format(hostileFormat);
             run.ReadFile(hostile);
         },
         R"({"formatString": )" + JsonString(hostileFormat) + R"(, "files": 1})", 0,
         "This report read 1 file in the log format '" + AsDomText(hostileFormat) + "'."},
    };
    for (const auto& [name, read, formats, withoutFormat, told] : cases) {
        TAnalysisRun run;
        read(run);
        TTempDir report;
        const std::string data = BuildRunReport(run, report);
        EXPECT_TRUE(data.ends_with(ReadingMember(formats, withoutFormat)))
            << name << "\n"
            << data.substr(data.rfind("\"reading\"") - 2);
        for (const char* page : {"r02.htm", "r08.htm"}) {
            const std::string dom = LoadedPage(chromium, report.Path() / page);
            EXPECT_NE(dom.find("data-report=\"drawn\""), std::string::npos) << name << page;
            EXPECT_EQ(CountOf(dom, "<script"), 2u) << name << page;
            EXPECT_EQ(CountOf(dom, "data-note=\"formatsRead\">" + told + "</p>"), 1u)
                << name << page << "\n"
                << dom;
        }
    }
}

// The pages of the extensions show the lists the run counted by, and say so when they are
// not the lists by default; with those the pages stay as their templates hold them.
TEST(ReportDataTest, TheExtensionPagesShowTheListsOfTheRun) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/test.sh installs it)";
    struct TListsAgain {
        ~TListsAgain() { UseExtensionLists({}); }
    } listsAgain;
    TTempDir logs;
    const std::string log = logs.Write("a.log", CombinedLine + std::string("\n"));
    const auto note = [](const std::string& defaults) {
        return "data-note=\"ownLists\">This report counted by extension lists of its own settings "
               "(PageExtensions, DownloadExtensions, ImageExtensions), shown above; the examples "
               "on this page are those of the lists by default (" +
               defaults + ").</p>";
    };
    const std::string defaults[] = {"pages: " + std::string(PageExtensions),
                                    "downloads: " + std::string(DownloadExtensions) +
                                        "; images: " + std::string(ImageExtensions)};
    const TExtensionLists own{"", "iso <b>x</b>", "webp svg"};
    const struct {
        TExtensionLists Lists;
        std::string Page, Download, Image;
        bool Told;
    } cases[] = {
        {{},
         std::string(PageExtensions),
         std::string(DownloadExtensions),
         std::string(ImageExtensions),
         false},
        {own, "(empty: no extension is in it)", "iso &lt;b&gt;x&lt;/b&gt;", "webp svg", true},
    };
    for (const auto& [lists, page, download, image, told] : cases) {
        UseExtensionLists(lists);
        TAnalysisRun run;
        run.ReadFile(log);
        TTempDir report;
        EXPECT_TRUE(BuildRunReport(run, report)
                        .ends_with(ReadingMember(R"({"name": "combined", "files": 1})", 0, lists)));
        const std::string pages = LoadedPage(chromium, report.Path() / "r04.htm");
        const std::string others = LoadedPage(chromium, report.Path() / "r05.htm");
        EXPECT_EQ(CountOf(pages, "data-extensions=\"page\">" + page + "</code>"), 1u) << pages;
        EXPECT_EQ(CountOf(others, "data-extensions=\"download\">" + download + "</code>"), 1u)
            << others;
        EXPECT_EQ(CountOf(others, "data-extensions=\"image\">" + image + "</code>"), 1u) << others;
        for (int shown = 0; const std::string* dom : {&pages, &others}) {
            EXPECT_EQ(CountOf(*dom, note(defaults[shown++])), told ? 1u : 0u) << *dom;
            EXPECT_EQ(CountOf(*dom, "data-note=\"ownLists\" hidden=\"\"></p>"), told ? 0u : 1u);
        }
    }
}

// A report with fewer tables of rows files than the one before it in the folder removes the
// older rows files with the rest of the replacement: a build that fails keeps them with the
// older report, and nothing at such a name but a regular file is touched, nor a file of
// another name.
TEST(ReportDataTest, ARowsFileOfAnEarlierReportGoesWithIt) {
    TBuiltReport larger;
    BuildWithManyReferrers(larger);
    const fs::path folder = larger.Report.Path();
    const fs::path referrers = folder / ReportRowsFile("referrers");
    ASSERT_TRUE(fs::is_regular_file(referrers));
    const std::string hosts = larger.Report.Write(ReportRowsFile("hosts"), "stale");
    const std::string other = larger.Report.Write("rows-other.js", "not a table's");
    TTempDir elsewhere;
    const std::string target = elsewhere.Write("kept.js", "kept");
    fs::create_symlink(target, folder / ReportRowsFile("agents"));
    fs::create_directory(folder / ReportRowsFile("pages"));

    TAnalysisStruct info;
    fs::remove(folder / "r03.htm");
    fs::create_directory(folder / "r03.htm"); // a page that cannot be written
    EXPECT_THROW(TReportBuild(ShippedTemplates, folder.string(), info, "").Run(), EInOutError);
    EXPECT_TRUE(fs::is_regular_file(referrers));
    EXPECT_TRUE(fs::is_regular_file(hosts));

    fs::remove(folder / "r03.htm");
    TReportBuild(ShippedTemplates, folder.string(), info, "").Run();
    EXPECT_FALSE(fs::exists(fs::symlink_status(referrers)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(hosts)));
    EXPECT_EQ(ReadWholeFile(other), "not a table's");
    EXPECT_TRUE(fs::is_symlink(folder / ReportRowsFile("agents")));
    EXPECT_EQ(ReadWholeFile(target), "kept");
    EXPECT_TRUE(fs::is_directory(folder / ReportRowsFile("pages")));
}

} // namespace
