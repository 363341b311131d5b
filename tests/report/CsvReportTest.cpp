// The report as CSV files, built from a log with hostile texts and read back by Python's
// csv module: the files and nothing else, framing, headers, every row of a large table in
// order, formula cells made inert, quoting, and bytes that are not UTF-8.

#include "report/CsvReport.h"
#include "core/Helpers.h"
#include "run/AnalysisRun.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string LogLine(const std::string& host, const std::string& request, int status, int bytes,
                    const std::string& referrer, const std::string& agent) {
    return host + " - - [10/Oct/2000:13:55:36 -0700] \"" + request + "\" " +
           std::to_string(status) + " " + std::to_string(bytes) + " \"" + referrer + "\" \"" +
           agent + "\"\n";
}

// An agent with a comma and no quote.
constexpr const char* KhtmlAgent = "Mozilla/5.0 (X11) AppleWebKit/537.36 (KHTML, like Gecko)";

// 150 hosts with one page each, a second and third page for 10.0.0.7, then lines whose
// request, referrer and agent begin like formulas, hold quotes and commas, and bytes that
// are not UTF-8, and an agent of the usual kind that holds a comma.
std::string HostileLog() {
    std::string log;
    for (int host = 0; host < 150; ++host)
        log +=
            LogLine("10.0.0." + std::to_string(host), "GET /h.html HTTP/1.0", 200, 1000, "-", "-");
    log += LogLine("10.0.0.7", "GET /h.html HTTP/1.0", 200, 1000, "-", "-");
    log += LogLine("10.0.0.7", "GET /h.html HTTP/1.0", 200, 1000, "-", "-");
    log += LogLine("192.0.2.1", "=HYPERLINK(1) HTTP/1.0", 404, 10, "+cmd|x", "-2+3");
    log += LogLine("192.0.2.1", "GET /b.html HTTP/1.0", 200, 5, "@SUM(1)", "\t=cmd");
    log +=
        LogLine("192.0.2.1", "GET /a\xff\xfe.html HTTP/1.0", 200, 0, "-", "Mozilla \\\"x\\\", y");
    log += LogLine("192.0.2.2", "GET /k.html HTTP/1.0", 200, 1, "-", KhtmlAgent);
    return log;
}

// A row the file must hold, by its first cells, as the csv module reads them back.
struct TExpectedRow {
    std::string File;
    std::vector<std::string> Cells;
};

TEST(CsvReportTest, EveryFileReadsBackWithItsRowsAndInertCells) {
    TTempDir logs;
    TTempDir report;
    TAnalysisRun run;
    run.Info.ReportDir = report.Path().string();
    run.Info.ReportFormat = TReportFormat::Csv;
    // With the templates at hand, an HTML build would write its pages beside the files.
    run.Templates = QUORVANE_TEMPLATES;
    const std::string log = logs.Write("access.log", HostileLog());
    ASSERT_EQ(run.Admit(log), TAdmission::Added);
    ASSERT_FALSE(run.ReadFile(log).Analysis.Error);
    // A CR or a line break never reaches a key through a log line, which ends there; the
    // files must keep them inert all the same.
    run.Details.Agents["\r=cmd"] = {1, 0, 0};
    run.Details.Referrers["two\nlines, \"q\""] = {1, 0, 0};
    run.Details.Users["=1+1"] = {1, 0, 0};
    // The run's own site is marked among the referring sites.
    run.Info.DomainName = "www.example.com";
    run.Details.ReferringSites["blog.example.com"] = {2, 0, 0};
    run.Details.ReferringSites["partner.example"] = {1, 0, 0};
    std::vector<std::int32_t> figures;
    run.BuildReport([&](std::int32_t percent) { figures.push_back(percent); });
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures.back(), 100);
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()));

    const std::vector<TExpectedRow> expected = {
        {"summary.csv", {"TOTAL_HITS", "156", "156"}},
        // Every line comes at the same second: one visit a host.
        {"summary.csv", {"TOTAL_VISITORS", "152", "152"}},
        {"summary.csv", {"AVG_VISITORS_TIME", "0", "0:00:00"}},
        {"summary.csv", {"TOTAL_DATA_TRANSFERRED", "152016", FormatByteSize(152016)}},
        {"daily.csv", {"2000-10-10", "156", "155", "152016", "152"}},
        {"weekdays.csv", {"Tuesday", "156", "155", "152016", "152"}},
        {"weekdays.csv", {"Monday", "0", "0", "0", "0"}},
        {"monthly.csv", {"2000-10", "156", "155", "152016", "152"}},
        {"hourly.csv", {"13", "156"}},
        {"hourly.csv", {"0", "0"}},
        {"statuses.csv", {"200", "155"}},
        {"hosts.csv", {"10.0.0.7", "3", "3", "3000", "1"}},
        {"not-found.csv", {"'=HYPERLINK(1)", "1"}},
        {"referrers.csv", {"'+cmd|x", "1"}},
        {"referrers.csv", {"'@SUM(1)", "1"}},
        {"referrers.csv", {"two\nlines, \"q\"", "1"}},
        {"agents.csv", {"'-2+3", "1"}},
        {"agents.csv", {"'\t=cmd", "1"}},
        {"agents.csv", {"'\r=cmd", "1"}},
        {"agents.csv", {"Mozilla \\\"x\\\", y", "1"}},
        {"agents.csv", {KhtmlAgent, "1"}},
        {"pages.csv", {"/a\xEF\xBF\xBD\xEF\xBF\xBD.html", "1"}},
        {"methods.csv", {"GET", "155"}},
        {"methods.csv", {"none", "1"}},
        {"page-methods.csv", {"GET /h.html", "152", "152", "152000"}},
        {"users.csv", {"'=1+1", "1"}},
        {"referring-sites.csv", {"blog.example.com", "2", "0", "0", "1"}},
        {"referring-sites.csv", {"partner.example", "1", "0", "0", "0"}},
    };
    std::vector<std::string> args = {"python3", "-c", R"(
import csv, io, os, re, sys
folder = sys.argv[1]
headers = {"summary.csv": ["name", "number", "shown"], "hourly.csv": ["hour", "hits"],
           "daily.csv": ["date", "hits", "pageViews", "bytes", "visits"],
           "weekdays.csv": ["weekday", "hits", "pageViews", "bytes", "visits"],
           "monthly.csv": ["month", "hits", "pageViews", "bytes", "visits"]}
for name in ["statuses", "pages", "downloads", "images", "other-paths", "not-found", "hosts",
             "virtual-hosts", "referrers", "agents", "browsers", "systems", "robots",
             "countries", "continents", "methods", "protocols", "page-methods", "users",
             "browser-versions", "system-versions", "entry-pages", "exit-pages", "referring-sites",
             "search-phrases", "search-engines"]:
    headers[name + ".csv"] = ["key", "hits", "pageViews", "bytes"]
headers["hosts.csv"].append("visits")
headers["referring-sites.csv"].append("internal")
headers["page-times.csv"] = ["key", "hits", "totalMicroseconds", "avgMicroseconds",
                             "maxMicroseconds"]
assert sorted(os.listdir(folder)) == sorted(headers), sorted(os.listdir(folder))
rows = {}
for name, header in headers.items():
    raw = open(os.path.join(folder, name), "rb").read()
    assert raw.startswith(b"\xef\xbb\xbf"), name + ": no byte-order mark"
    outside = re.sub(rb'"(?:[^"]|"")*"', b"", raw[3:])
    assert outside.endswith(b"\r\n") and re.search(rb"\r(?!\n)|(?<!\r)\n", outside) is None, \
        name + ": a line end that is not CR LF"
    text = raw.decode("utf-8", errors="strict")[1:]
    table = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    assert table[0] == header, name + ": header " + repr(table[0])
    numbers = slice(1, 2) if name == "summary.csv" else slice(1, None)
    for row in table[1:]:
        assert len(row) == len(header), name + ": " + repr(row)
        assert all(cell.isdigit() for cell in row[numbers]), name + ": " + repr(row)
    rows[name] = table[1:]
hosts = rows["hosts.csv"]
assert len(hosts) == 152, len(hosts)
assert [row[0] for row in rows["hourly.csv"]] == [str(hour) for hour in range(24)], "hours"
assert hosts == sorted(hosts, key=lambda row: (-int(row[1]), row[0])), "hosts order"
assert rows["page-times.csv"] == [], "the times of a log without them"
assert not [row for row in rows["summary.csv"] if "RESPONSE" in row[0] or "TIMED" in row[0]]
for want in sys.argv[2:]:
    name, *cells = want.split("\x1f")
    assert any(row[:len(cells)] == cells for row in rows[name]), name + ": no row " + repr(cells)
print("ok")
)",
                                     report.Path().string()};
    for (const TExpectedRow& row : expected) {
        std::string arg = row.File;
        for (const std::string& cell : row.Cells)
            arg += "\x1f" + cell;
        args.push_back(arg);
    }
    const TProgramRun read = RunProgram(args);
    EXPECT_EQ(read.Status, 0) << read.Output;
    EXPECT_EQ(read.Output, "ok\n");
}

} // namespace
