// Runs the real quorvane-cli program on real files.

#include "core/BinaryData.h"
#include "run/AnalysisRun.h"
#include "run/LogState.h"
#include "run/PartialResult.h"
#include "support/CountryDatabaseFile.h"
#include "support/Deadline.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pty.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int Status;
    std::string Out;
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Counting only: the report options are tested with the report (tests/report). With
// `input`, that file comes through a pipe on standard input.
RunResult RunCli(const std::vector<std::string>& args, bool withStderr = false,
                 const std::string& input = {}) {
    std::string command = input.empty() ? std::string() : "cat " + Quote(input) + " | ";
    command += Quote(QUORVANE_CLI) + " --no-report";
    for (const auto& arg : args)
        command += ' ' + Quote(arg);
    const TProgramRun run = RunProgram({"/bin/sh", "-c", command}, withStderr);
    return {run.Status, run.Output};
}

// What quorvane-cli writes when its output and its standard error are a terminal.
std::string RunCliOnATerminal(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVANE_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string shown;
    if (child < 0)
        return shown;
    // Once the program has ended, reading the terminal fails (EIO).
    const TDeadline deadline("quorvane-cli on a terminal to end");
    ReadToEnd(terminal, shown, deadline);
    close(terminal);
    WaitForChild(child, deadline);
    return shown;
}

constexpr const char* Sample =
    "127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /apache_pb.gif HTTP/1.0\" 200 2326\n"
    "127.0.0.1 - - [10/Oct/2000:14:10:00 -0700] \"GET /index.html HTTP/1.0\" 404 -\n"
    "127.0.0.1 - - [11/Oct/2000:13:55:36 -0700] \"GET /a.zip HTTP/1.0\" 206 1000\n";

TEST(CliTest, JsonCarriesEveryFigureAndEachFile) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const RunResult run = RunCli({"--json", log});
    EXPECT_EQ(run.Status, 0);
    for (const char* expected : {"\"FirstTime\": 36809.580277777779",
                                 "\"FirstTimeText\": \"2000-10-10 13:55:36\"",
                                 "\"LastTimeText\": \"2000-10-11 13:55:36\"",
                                 "\"TotalDays\": 2",
                                 "\"TotalHours\": 25",
                                 "\"TotalHits\": 3",
                                 "\"CachedHits\": 1",
                                 "\"AvgHitsPerDay\": 2",
                                 "\"AvgHitsPerHour\": 0",
                                 "\"TotalPageViews\": 1",
                                 "\"TotalDownloads\": 1",
                                 "\"TotalImages\": 1",
                                 "\"FailedRequests\": 1",
                                 "\"IncompleteDownloads\": 1",
                                 "\"TotalBytes\": 3326",
                                 "\"AvgBytesPerDay\": 1663",
                                 "\"AvgBytesPerHit\": 1109",
                                 "\"countedLines\": 3",
                                 "\"logFormat\": \"NCSA_SHORT\"",
                                 "\"error\": null"})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

// The countries of the hosts come from the database shipped beside the program, or from the
// one --geoip names; a file that is no such database ends the run.
TEST(CliTest, TheCountriesOfTheHostsComeFromTheShippedDatabaseOrTheOneGiven) {
    TTempDir dir;
    const std::string log = dir.Write(
        "access.log", "8.8.8.8 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 10\n"
                      "193.99.144.80 - - [10/Oct/2000:13:55:37 -0700] \"GET / HTTP/1.0\" 200 20\n"
                      "192.0.2.7 - - [10/Oct/2000:13:55:38 -0700] \"GET / HTTP/1.0\" 200 30\n"
                      "host.example - - [10/Oct/2000:13:55:39 -0700] \"GET / HTTP/1.0\" 200 40\n");
    const std::string tiny =
        dir.Write("tiny.mmdb", CountryDatabaseBytes({{"192.0.2.0", 24, "FR", ""}}));
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{},
         R"("countries": {"distinct": 3, "top": [{"key": "Unknown", "hits": 2, "pageViews": 2, "bytes": 70}, )"
         R"({"key": "DE", "hits": 1, "pageViews": 1, "bytes": 20}, )"
         R"({"key": "US", "hits": 1, "pageViews": 1, "bytes": 10}]}, )"
         R"("continents": {"distinct": 3, "top": [{"key": "Unknown", "hits": 2, "pageViews": 2, "bytes": 70}, )"
         R"({"key": "Europe", "hits": 1, "pageViews": 1, "bytes": 20}, )"
         R"({"key": "North America", "hits": 1, "pageViews": 1, "bytes": 10}]}, )"},
        {{"--geoip", tiny},
         R"("countries": {"distinct": 2, "top": [{"key": "Unknown", "hits": 3, "pageViews": 3, "bytes": 70}, )"
         R"({"key": "FR", "hits": 1, "pageViews": 1, "bytes": 30}]}, )"},
    };
    for (auto [args, expected] : cases) {
        args.insert(args.end(), {"--json", log});
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find(expected), std::string::npos) << run.Out;
    }
    const std::string missing = (dir.Path() / "missing.mmdb").string();
    const RunResult refused = RunCli({"--geoip", missing, "--json", log}, true);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Out.find("The country database \"" + missing + "\" cannot be read"),
              std::string::npos)
        << refused.Out;
    EXPECT_EQ(refused.Out.find("TotalHits"), std::string::npos) << refused.Out;
}

// A file of several chunks, read by the workers: the bar climbs to 100% on a terminal, and
// nothing of it goes into a pipe.
TEST(CliTest, AProgressBarOnATerminalOnly) {
    TTempDir dir;
    std::string text;
    while (text.size() < (std::size_t{3} << 20))
        text += Sample;
    const std::string log = dir.Write("big.log", text);
    const std::string shown = RunCliOnATerminal({"--no-report", log});
    EXPECT_TRUE(std::regex_search(shown, std::regex("\\r\\[#* +\\] +[0-9]{1,2}% big\\.log")))
        << shown;
    EXPECT_NE(shown.find("\r[##############################] 100% big.log"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Hits"), std::string::npos) << shown;
    const RunResult piped = RunCli({log}, true);
    EXPECT_EQ(piped.Status, 0);
    EXPECT_EQ(piped.Out.find('%'), std::string::npos) << piped.Out;
}

// A format string that cannot be compiled is a usage error naming the part; a log whose
// requests give no "HTTP/" is taken under a format that reads its lines.
TEST(CliTest, TheLogFormatIsGivenByNameOrByTheServersString) {
    TTempDir dir;
    const std::string log = dir.Write(
        "own.log", "site.example 10.0.0.1 [16/Dec/2026:10:00:00 +0000] \"GET /x\" 200 7\n");
    const RunResult refused = RunCli({"--no-report", "--log-format", "%h %Z %t", log}, true);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Out.find("--log-format: cannot read '%Z' of the log format"),
              std::string::npos)
        << refused.Out;
    const RunResult run =
        RunCli({"--json", "--no-report", "--log-format",
                "$host $remote_addr [$time_local] \"$request\" $status $body_bytes_sent", log});
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("\"TotalHits\": 1, "), std::string::npos) << run.Out;
    EXPECT_EQ(RunCli({"--no-report", "--log-format", "common", log}).Status, 1)
        << "refused by the probe: not in the format";
}

// The JSON lists a refused file with its reason, also when it was the only one.
TEST(CliTest, TheJsonListsARefusedFileWithItsReason) {
    TTempDir dir;
    const std::string junk = dir.Write("junk.log", "nothing of a log\n");
    const std::string refusal = "{\"path\": \"" + junk +
                                "\", \"countedLines\": 0, \"logFormat\": \"\", "
                                "\"leftOutLines\": 0, \"firstLeftOut\": [], \"error\": "
                                "\"Unsupported file format : " +
                                junk + "\"}]}";
    for (const bool alone : {true, false}) {
        std::vector<std::string> args = {"--json", junk};
        if (!alone)
            args.push_back(dir.Write("good.log", Sample));
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Out.find(refusal), std::string::npos) << run.Out;
    }
}

TEST(CliTest, ALeftOutLineIsToldAndTheRunGoesOn) {
    TTempDir dir;
    const std::string good = dir.Write("good.log", Sample);
    const std::string broken = dir.Write("broken.log", std::string(Sample) + "#broken\n");
    const RunResult run = RunCli({"--json", broken, good});
    EXPECT_EQ(run.Status, 0);
    for (const char* expected :
         {"\"TotalHits\": 6", "\"LeftOutLines\": 1", "\"leftOutLines\": 1",
          "\"firstLeftOut\": [{\"line\": 4, \"message\": \"not in the format common\", "
          "\"text\": \"#broken\"}]",
          "\"leftOutLines\": 0, \"firstLeftOut\": []"})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
    const RunResult told = RunCli({broken, good}, true);
    EXPECT_NE(told.Out.find("1 lines of " + broken +
                            " could not be read and were left out. The first, line 4: not in "
                            "the format common\n"),
              std::string::npos)
        << told.Out;
    EXPECT_NE(told.Out.find("Lines left out               1"), std::string::npos) << told.Out;
    EXPECT_EQ(RunCli({"--strict", broken, good}).Status, 1);
    EXPECT_EQ(RunCli({"--strict", good}).Status, 0);
}

// A file none of whose lines is in a known format is told, fails the run, and the run goes
// on with the next file.
TEST(CliTest, AFileOfNoKnownFormatIsToldAndFailsTheRun) {
    TTempDir dir;
    // A comma-separated log, which the list admits and the analysis cannot count.
    const std::string comma = dir.Write(
        "in261201.log", "192.0.2.1, -, 12/01/26, 0:00:01, W3SVC1, WEB1, 10.0.0.1, 15, 120, 3200, "
                        "200, 0, GET, /index.html, -,\n");
    const std::string good = dir.Write("good.log", Sample);
    const RunResult run = RunCli({comma, good}, true);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("No line of " + comma +
                           " is in a known log format; nothing of it was counted."),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("Hits                         3"), std::string::npos) << run.Out;
}

// Logs of nginx's main format, of virtual hosts and of IIS are counted, and --json names
// each file's format; the virtual hosts come in a table of their own.
TEST(CliTest, EveryLogShapeIsCountedAndItsFormatNamed) {
    TTempDir dir;
    const std::string nginx = dir.Write(
        "access.log", "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 512 "
                      "\"-\" \"curl/8\" \"203.0.113.9\"\n");
    const std::string vhosts =
        dir.Write("other_vhosts_access.log",
                  "www.example.com:443 10.0.0.2 - - [16/Dec/2026:10:00:01 +0000] \"GET / "
                  "HTTP/1.1\" 200 300 \"-\" \"curl/8\"\n");
    const std::string iis = dir.Write(
        "u_ex261216.log",
        "#Software: Microsoft Internet Information Services 10.0\n"
        "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
        "cs-version cs(User-Agent) sc-status sc-substatus sc-win32-status time-taken\n"
        "2026-12-16 10:00:02 10.0.0.80 GET /index.html - 80 - 192.0.2.1 HTTP/1.1 Mozilla/5.0 "
        "404 0 0 15\n");
    const RunResult run = RunCli({"--json", nginx, vhosts, iis});
    EXPECT_EQ(run.Status, 0) << run.Out;
    for (const char* expected : {"\"TotalHits\": 3", "\"FailedRequests\": 1", "\"TotalBytes\": 812",
                                 "\"logFormat\": \"NCSA_LONG\"", "\"logFormat\": \"VHOST_LONG\"",
                                 "\"logFormat\": \"W3C_EXTENDED\"", "\"key\": \"www.example.com\""})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

// Compressed logs and standard input give what the plain file gives; a file cut short is
// told and the run goes on.
TEST(CliTest, CompressedLogsAndStandardInput) {
    TTempDir dir;
    const std::string text = ReadWholeFile(RealLog("elastic-apache_logs.log"));
    const std::string plain = dir.Write("access.log", text);
    const std::string gz = dir.Write("access.log.2.gz", Gzip(text));
    const std::string hits = "\"TotalHits\": 10000,";
    for (const RunResult& run : {RunCli({"--json", gz}), RunCli({"--json", "-"}, false, plain),
                                 RunCli({"--json", "-"}, false, gz)}) {
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find(hits), std::string::npos) << run.Out.substr(0, 400);
    }
    const RunResult both = RunCli({"--json", plain, "-"}, false, gz);
    EXPECT_NE(both.Out.find("\"TotalHits\": 20000,"), std::string::npos) << both.Out.substr(0, 400);
    EXPECT_NE(both.Out.find("\"path\": \"-\""), std::string::npos);

    const RunResult twice = RunCli({"-", "-"}, true, plain);
    EXPECT_EQ(twice.Status, 1);
    EXPECT_NE(twice.Out.find("quorvane-cli: standard input (\"-\") can be read only once"),
              std::string::npos)
        << twice.Out;
    EXPECT_EQ(RunCli({"--password-stdin", "-"}).Status, 2);

    const std::string compressed = Gzip(text);
    const std::string cut = dir.Write("cut.log.gz", compressed.substr(0, compressed.size() / 2));
    const RunResult stops = RunCli({cut, plain}, true);
    EXPECT_EQ(stops.Status, 1);
    EXPECT_NE(stops.Out.find(cut + ": The compressed file \"" + cut +
                             "\" ends too soon; it was cut short."),
              std::string::npos)
        << stops.Out;
    EXPECT_NE(stops.Out.find("Hits                         1"), std::string::npos) << stops.Out;
}

// An item of --exclude-host that names no host is a usage error naming it, and --merge takes
// the filters from the partial results; those counted under other filters or with another
// country database are refused, naming both.
TEST(CliTest, FiltersAreCheckedAndResultsOfOtherFiltersOrDatabasesAreNotMerged) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const RunResult bad =
        RunCli({"--exclude-host", "10.0.0.0/8", "--exclude-host", "10.0.0.0/33", log}, true);
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Out.find("--exclude-host: cannot read '10.0.0.0/33'"), std::string::npos)
        << bad.Out;
    EXPECT_EQ(RunCli({"--merge", "--anonymize", log}).Status, 2);
    const RunResult excluded =
        RunCli({"--json", "--exclude-host", "::1", "--exclude-host", "127.0.0.0/8", log});
    EXPECT_EQ(excluded.Status, 0);
    for (const char* expected :
         {"\"TotalHits\": 0,", "\"ExcludedHits\": 3, \"RobotHits\": 0,",
          "\"excludeHosts\": [\"::1\", \"127.0.0.0/8\"], \"ignoreRobots\": false, "
          "\"anonymize\": false"})
        EXPECT_NE(excluded.Out.find(expected), std::string::npos) << expected << "\n"
                                                                  << excluded.Out;
    const std::string tiny =
        dir.Write("tiny.mmdb", CountryDatabaseBytes({{"192.0.2.0", 24, "FR", ""}}));
    const auto partial = [&](const std::string& name, std::vector<std::string> args) {
        const std::string path = (dir.Path() / name).string();
        args.insert(args.end(), {"--save-partial", path, log});
        EXPECT_EQ(RunCli(args).Status, 0) << name;
        return path;
    };
    const std::string plain = partial("plain.qvp", {});
    const std::string robots = partial("robots.qvp", {"--ignore-robots"});
    const std::string placed = partial("placed.qvp", {"--geoip", tiny});
    const RunResult merged = RunCli({"--merge", "--json", plain, robots, placed}, true);
    EXPECT_EQ(merged.Status, 1);
    for (const std::string& expected :
         {"\"" + robots +
              "\" was counted with other filters (--ignore-robots) than the results it would "
              "join (no filters)",
          "\"" + placed +
              "\" was counted with another country database (Test-Country, built 2023-11-14 "
              "22:13:20 UTC) than the results it would join (",
          std::string("\"TotalHits\": 3,")})
        EXPECT_NE(merged.Out.find(expected), std::string::npos) << expected << "\n" << merged.Out;
    // A state goes on under another country database, and says so.
    const std::string state = (dir.Path() / "state").string();
    ASSERT_EQ(RunCli({"--state", state, log}).Status, 0);
    const RunResult resumed = RunCli({"--state", state, "--geoip", tiny, log}, true);
    EXPECT_EQ(resumed.Status, 0) << resumed.Out;
    EXPECT_NE(resumed.Out.find("\" was counted with another country database ("), std::string::npos)
        << resumed.Out;
}

// Under --anonymize no full address of the log is left in any output: the JSON, the report's
// pages and data, the CSV files, the partial result and the state, the line left out
// included.
TEST(CliTest, AnAnonymizedRunKeepsNoFullAddressAnywhere) {
    TTempDir dir;
    const std::string log = dir.Write(
        "access.log",
        "192.0.2.77 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.html HTTP/1.0\" 200 10 \"-\" \"x\"\n"
        "2001:db8:1:2::5 - - [10/Oct/2000:13:55:37 -0700] \"GET /b.html HTTP/1.0\" 200 20\n"
        "::ffff:198.51.100.9 - - [10/Oct/2000:13:55:38 -0700] \"GET / HTTP/1.0\" 200 30\n"
        "192.0.2.78 - - [99/Oct/2000:13:55:39 -0700] \"GET /c.html HTTP/1.0\" 200 40\n");
    const fs::path html = dir.Path() / "html";
    const fs::path csv = dir.Path() / "csv";
    fs::create_directory(html);
    fs::create_directory(csv);
    const std::string partial = (dir.Path() / "p.qvp").string();
    const std::string state = (dir.Path() / "state").string();
    const TProgramRun json =
        RunProgram({QUORVANE_CLI, "--anonymize", "--json", "--report", html.string(),
                    "--save-partial", partial, "--state", state, log},
                   false);
    EXPECT_EQ(json.Status, 0);
    EXPECT_EQ(
        RunProgram({QUORVANE_CLI, "--anonymize", "--format", "csv", "--report", csv.string(), log})
            .Status,
        0);
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"the JSON", json.Output},
        {"the partial result", RunProgram({"gzip", "-dc", partial}, false).Output},
        {"the state", ReadWholeFile(state)}};
    for (const fs::path& folder : {html, csv})
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder))
            if (file.is_regular_file())
                outputs.emplace_back(file.path().string(), ReadWholeFile(file.path()));
    for (const auto& [what, text] : outputs)
        for (const char* address : {"192.0.2.77", "192.0.2.78", "2001:db8:1:2::5", "198.51.100.9"})
            EXPECT_EQ(text.find(address), std::string::npos) << address << " in " << what;
    for (const char* cut : {"\"192.0.2.0\"", "\"2001:db8:1::\"", "\"::ffff:198.51.100.0\"",
                            "\"text\": \"192.0.2.0 - - [99/Oct/2000"})
        EXPECT_NE(json.Output.find(cut), std::string::npos) << cut << "\n" << json.Output;
}

// The report range and the time shift from the command line, and the choices in the JSON.
TEST(CliTest, RangeTimeShiftAndSessionsFromOptions) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const RunResult ranged =
        RunCli({"--json", "--from", "2000-10-10T14:00", "--to", "2000-10-10", log});
    EXPECT_EQ(ranged.Status, 0);
    for (const char* expected :
         {"\"choices\": {\"from\": \"2000-10-10 14:00:00\", \"to\": \"2000-10-10 23:59:59\", ",
          "\"TotalHits\": 1,", "\"FirstTimeText\": \"2000-10-10 14:10:00\""})
        EXPECT_NE(ranged.Out.find(expected), std::string::npos) << expected << "\n" << ranged.Out;
    // Eleven hours on, the three lines fall on 11 and 12 October.
    const RunResult shifted = RunCli({"--json", "--time-zone", "11", "--session-minutes", "45",
                                      "--to", "2000-10-11 23:59:59", log});
    for (const char* expected :
         {"\"to\": \"2000-10-11 23:59:59\", \"timeShiftHours\": 11, \"sessionMinutes\": 45, "
          "\"format\": \"html\", ",
          "\"TotalHits\": 2,", "\"FirstTimeText\": \"2000-10-11 00:55:36\"",
          "\"LastTimeText\": \"2000-10-11 01:10:00\"",
          // The two hits, 864 seconds apart, are one visit under 45 minutes, two under 10.
          "\"TotalVisits\": 1,", "\"AvgVisitSeconds\": 864,"})
        EXPECT_NE(shifted.Out.find(expected), std::string::npos) << expected << "\n" << shifted.Out;
    const RunResult shortSessions =
        RunCli({"--json", "--session-minutes", "10", "--to", "2000-10-10 23:59:59", log});
    EXPECT_NE(shortSessions.Out.find("\"TotalVisits\": 2,"), std::string::npos)
        << shortSessions.Out;
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--from", "2000-13-01", log},
          {"--to", "2000-10-10T25:00", log},
          {"--from", "10/10/2000", log},
          {"--time-zone", "25", log},
          {"--time-zone", "1.5", log},
          {"--session-minutes", "0", log}})
        EXPECT_EQ(RunCli(wrong).Status, 2) << wrong[0] << " " << wrong[1];
}

// Control characters from a log's field or a path reach the terminal escaped: nothing can
// retitle or clear it.
TEST(CliTest, OutsideTextReachesTheTerminalEscaped) {
    TTempDir dir;
    const std::string retitle = "\x1b]0;owned\x07";
    const std::string log = dir.Write(
        "log\x1b[2J.log",
        "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 " + retitle + "\n");
    const std::string missing = (dir.Path() / "gone\x1b[H.log").string();
    const RunResult run = RunCli({log, missing}, true);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find('\x07'), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("log\\x1b[2J.log could not be read and were left out. The first, line "
                           "1: '\\x1b]0;owned\\x07' is not a valid integer value"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("quorvane-cli: File not found: \"" + dir.Path().string() +
                           "/gone\\x1b[H.log\"\n"),
              std::string::npos)
        << run.Out;
}

std::size_t PathAt(const RunResult& run, const std::string& path) {
    return run.Out.find("\"path\": \"" + path + "\"");
}

TEST(CliTest, FilesEnterByTheLogListRules) {
    TTempDir dir;
    const std::string good = dir.Write("good.log", Sample);
    // Another file, in a file system that keeps letter case.
    const std::string otherCase = dir.Write("GOOD.log", Sample);
    const std::string notes = dir.Write("notes.txt", "no log here\n");
    // A missing file is named as it was given.
    const std::string missing = dir.Path().string() + "/./missing.log";
    const std::string sameByAnotherName =
        dir.Path().string() + "/../" + dir.Path().filename().string() + "/good.log";
    const std::string folder = dir.Path().string() + "/folder.log";
    std::filesystem::create_directory(folder);
    const std::string pipe = dir.Path().string() + "/pipe.log";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const RunResult run = RunCli({good, notes, otherCase, missing, good, sameByAnotherName, folder,
                                  pipe, "/dev/zero", "/proc/self/mem"},
                                 true);
    EXPECT_EQ(run.Status, 1);
    for (const std::string& expected :
         {"quorvane-cli: Unsupported file format : " + notes,
          "quorvane-cli: File not found: \"" + missing + "\"",
          "quorvane-cli: " + good + " is already in the list.",
          "quorvane-cli: " + sameByAnotherName + " is already in the list.",
          "quorvane-cli: Cannot open file \"" + folder + "\": Is a directory",
          "quorvane-cli: Cannot open file \"" + pipe + "\": not a regular file",
          std::string("quorvane-cli: Cannot open file \"/dev/zero\": not a regular file"),
          std::string("quorvane-cli: Read error on file \"/proc/self/mem\": Input/output error")})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
    EXPECT_EQ(run.Out.find("Unsupported file format : " + missing), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find(otherCase + " is already"), std::string::npos) << run.Out;
    const RunResult json = RunCli({"--json", good, notes, otherCase});
    EXPECT_NE(json.Out.find("\"TotalHits\": 6"), std::string::npos) << json.Out;
    EXPECT_NE(PathAt(json, otherCase), std::string::npos) << json.Out;
    // With nothing left there is no run; the JSON tells the refusal.
    const RunResult nothing = RunCli({"--json", notes});
    EXPECT_EQ(nothing.Status, 1);
    EXPECT_TRUE(
        nothing.Out.ends_with("\"error\": \"Unsupported file format : " + notes + "\"}]}\n"))
        << nothing.Out;
}

TEST(CliTest, ProjectsAddTheirFilesInOrderAmongThePlainFiles) {
    TTempDir dir;
    const std::string a = dir.Write("a.log", Sample), b = dir.Write("b.log", Sample),
                      c = dir.Write("c.log", Sample);
    const std::string project = dir.Write("site.qlx", "\r\n\t" + c + "\n\n" + b + "  \r\n" + a);
    const RunResult run = RunCli({"--json", a, "--project", project});
    EXPECT_EQ(run.Status, 1); // "b.log  " with its trailing blanks is no log file
    EXPECT_NE(run.Out.find("\"TotalHits\": 6"), std::string::npos) << run.Out;
    EXPECT_LT(PathAt(run, a), PathAt(run, c));
    EXPECT_NE(PathAt(run, c), std::string::npos) << run.Out;

    const std::string clean = dir.Write("clean.qlx", c + "\r\n" + b + "\r\n");
    const RunResult ok = RunCli({"--json", "--project", clean, a});
    EXPECT_EQ(ok.Status, 0);
    EXPECT_NE(ok.Out.find("\"TotalHits\": 9"), std::string::npos) << ok.Out;
    EXPECT_LT(PathAt(ok, c), PathAt(ok, b));
    EXPECT_LT(PathAt(ok, b), PathAt(ok, a));
    EXPECT_NE(PathAt(ok, a), std::string::npos) << ok.Out;

    const std::string missing = (dir.Path() / "missing.qlx").string();
    const RunResult unreadable = RunCli({"--project", missing, a}, true);
    EXPECT_EQ(unreadable.Status, 1);
    EXPECT_NE(unreadable.Out.find("File not found: \"" + missing + "\""), std::string::npos)
        << unreadable.Out;
    EXPECT_EQ(RunCli({a, "--project"}).Status, 2);
}

TEST(CliTest, UsageVersionAndHelp) {
    EXPECT_EQ(RunCli({}).Status, 2);
    EXPECT_EQ(RunCli({"--bogus"}).Status, 2);
    const RunResult version = RunCli({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "Quorvane v1.1.0 build 116\n");
    const RunResult help = RunCli({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: quorvane-cli"), std::string::npos);
}

// The time limit of downloads: a whole number of seconds above 0, nothing else.
TEST(CliTest, ATimeoutIsAWholeNumberOfSecondsAboveZero) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    EXPECT_EQ(RunCli({"--timeout", "7", log}).Status, 0);
    for (const char* seconds : {"0", "-5", "1.5", "abc", "", "+3", "7s", "99999999999"}) {
        const RunResult run = RunCli({"--timeout", seconds, log}, true);
        EXPECT_EQ(run.Status, 2) << seconds;
        EXPECT_TRUE(run.Out.starts_with("quorvane-cli: --timeout needs a whole number of "
                                        "seconds above 0\nUsage:"))
            << run.Out;
    }
    EXPECT_EQ(RunCli({log, "--timeout"}).Status, 2);
}

TEST(CliTest, RealLogsAsOneRun) {
    const RunResult run = RunCli(
        {"--json", RealLog("elastic-apache_logs.log"), RealLog("logparser-hackers-access.log")});
    EXPECT_EQ(run.Status, 0);
    // Figures worked out independently of the program from the counting rules.
    for (const char* expected :
         {"\"TotalHits\": 13456", "\"CachedHits\": 669", "\"TotalBytes\": 2794164936",
          "\"TotalPageViews\": 2547", "\"TotalDownloads\": 269", "\"TotalImages\": 3584",
          "\"FailedRequests\": 225", "\"IncompleteDownloads\": 45", "\"TotalDays\": 167",
          "\"TotalHours\": 3990", "\"AvgBytesPerHit\": 207652",
          "\"FirstTimeText\": \"2015-05-17 10:05:00\"",
          "\"LastTimeText\": \"2015-10-30 15:59:39\""})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

// The JSON of a run without the time it was made.
std::string WithoutReportDate(const std::string& json) {
    return std::regex_replace(json, std::regex("\"ReportDate\": \"[^\"]*\""), "");
}

// Standard input is read in the format of its first lines, as the file is: a first line with
// a blank in its user field, which has the shape of a virtual-host line, does not switch it,
// however many workers read it.
TEST(CliTest, StandardInputIsReadInTheFormatOfItsFirstLines) {
    TTempDir dir;
    std::string text =
        "10.0.0.2 - x y [16/Dec/2026:10:00:01 +0000] \"GET /b.html HTTP/1.1\" 200 5 \"-\" "
        "\"curl/8\"\n";
    // More than one chunk.
    for (int i = 0; i < 4000; ++i)
        text += "10.0.0." + std::to_string(i % 50) +
                " - - [16/Dec/2026:10:" + std::to_string(10 + i % 50) + ":00 +0000] \"GET /a" +
                std::to_string(i % 7) + ".html HTTP/1.1\" 200 5 \"-\" \"curl/8\"\n";
    const std::string log = dir.Write("access.log", text);
    const RunResult plain = RunCli({"--json", log});
    EXPECT_NE(plain.Out.find("\"TotalHits\": 4000,"), std::string::npos)
        << plain.Out.substr(0, 400);
    const std::string expected = std::regex_replace(
        WithoutReportDate(plain.Out), std::regex("\"path\": \"[^\"]*\""), "\"path\": \"-\"");
    for (const char* threads : {"1", "16"}) {
        const RunResult piped = RunCli({"--threads", threads, "--json", "-"}, false, log);
        EXPECT_EQ(WithoutReportDate(piped.Out), expected) << threads;
    }
}

// The worker count changes how a log is read, never what comes of it; a count that is no
// whole number from 0 to 256 is a usage error.
TEST(CliTest, TheWorkerCountLeavesTheResultsAsTheyAre) {
    const std::string log = RealLog("elastic-apache_logs.log");
    const RunResult three = RunCli({"--threads", "3", "--json", log});
    const RunResult one = RunCli({"--threads", "1", "--json", log});
    EXPECT_EQ(three.Status, 0);
    EXPECT_NE(three.Out.find("\"TotalHits\": 10000"), std::string::npos) << three.Out;
    EXPECT_EQ(WithoutReportDate(three.Out), WithoutReportDate(one.Out));
    EXPECT_EQ(RunCli({"--threads", "0", log}).Status, 0);
    for (const char* count : {"x", "257", "-1", "1.5", "", "4 "}) {
        const RunResult run = RunCli({"--threads", count, log}, true);
        EXPECT_EQ(run.Status, 2) << count;
        EXPECT_TRUE(run.Out.starts_with(
            "quorvane-cli: --threads needs a whole number from 0 to 256\nUsage:"))
            << run.Out;
    }
    EXPECT_EQ(RunCli({log, "--threads"}).Status, 2);
}

// A value follows its option in the next argument or after "=", alike; a number written
// with a leading zero is still decimal. -h is --help.
TEST(CliTest, AValueFollowsItsOptionOrAnEqualsSign) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const RunResult apart =
        RunCli({"--json", "--time-zone", "-5", "--session-minutes", "010", "--from", "2000-10-10",
                "--memory", "64", "--threads", "2", log});
    const RunResult joined = RunCli({"--json", "--time-zone=-5", "--session-minutes=010",
                                     "--from=2000-10-10", "--memory=64", "--threads=2", log});
    EXPECT_EQ(apart.Status, 0);
    EXPECT_NE(apart.Out.find("\"timeShiftHours\": -5, \"sessionMinutes\": 10,"), std::string::npos)
        << apart.Out;
    EXPECT_EQ(WithoutReportDate(joined.Out), WithoutReportDate(apart.Out));
    const RunResult shortHelp = RunCli({"-h"});
    EXPECT_EQ(shortHelp.Status, 0);
    EXPECT_EQ(shortHelp.Out, RunCli({"--help"}).Out);
}

// A usage error names the option it is about, exits with 2 and shows the help after the
// message; a missing value is told as a wrong one.
TEST(CliTest, AUsageErrorNamesItsOption) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const std::string needsMegabytes = "--memory needs whole megabytes from 1 to 1048576";
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--memory=0", log}, needsMegabytes},
        {{"--memory", "1048577", log}, needsMegabytes},
        {{log, "--memory"}, needsMegabytes},
        {{"--time-zone=-25", log}, "--time-zone needs whole hours from -24 to 24"},
        {{"--session-minutes", "0x10", log},
         "--session-minutes needs a whole number of minutes above 0"},
        {{log, "--to"},
         "--to needs a date and time: YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS"},
        {{log, "--state"}, "--state needs a value"},
        {{log, "--fetch"}, "--fetch needs a value"},
        {{"--bogus", log}, "unknown option '--bogus'"},
        {{"--bogus=1", log}, "unknown option '--bogus=1'"},
        {{"-x", log}, "unknown option '-x'"},
    };
    for (const auto& wrong : cases) {
        const RunResult run = RunCli(wrong.Args, true);
        EXPECT_EQ(run.Status, 2) << wrong.Message;
        EXPECT_TRUE(run.Out.starts_with("quorvane-cli: " + wrong.Message + "\nUsage: ")) << run.Out;
    }
}

// The map and reduce steps as the README's recipe runs them with GNU parallel, on this
// machine in place of several: a partial result per log on standard output, then the merge.
TEST(CliTest, TheParallelRecipeOfPartialResultsGivesOneRun) {
    TTempDir dir;
    const std::string elastic = ReadWholeFile(RealLog("elastic-apache_logs.log"));
    const std::size_t cut = elastic.find('\n', elastic.size() / 2) + 1;
    const std::vector<std::string> logs = {dir.Write("web1.log", elastic.substr(0, cut)),
                                           dir.Write("web2.log", elastic.substr(cut)),
                                           RealLog("logparser-hackers-access.log")};
    const std::string map = Quote(QUORVANE_CLI) + " --no-report --save-partial - {} > " +
                            Quote(dir.Path().string()) + "/{#}.qvp";
    std::vector<std::string> command = {"parallel", "--will-cite", "-j", "2", map, ":::"};
    command.insert(command.end(), logs.begin(), logs.end());
    const TProgramRun parallel = RunProgram(command);
    ASSERT_EQ(parallel.Status, 0) << parallel.Output;

    const std::string partial = (dir.Path() / "").string();
    const RunResult merged =
        RunCli({"--merge", "--json", partial + "1.qvp", partial + "2.qvp", partial + "3.qvp"});
    const RunResult one = RunCli({"--json", logs[0], logs[1], logs[2]});
    EXPECT_EQ(merged.Status, 0);
    EXPECT_NE(one.Out.find("\"TotalHits\": 13456"), std::string::npos) << one.Out;
    EXPECT_EQ(WithoutReportDate(merged.Out), WithoutReportDate(one.Out));
}

// A stored number that cannot be read counts as its default; the run goes on and says which
// key of which file to mend. The program, copied into a folder of its own, keeps its
// settings there.
TEST(CliTest, AnUnreadableNumberSettingIsNamedAndItsDefaultTaken) {
    TTempDir dir;
    const std::filesystem::path cli = dir.Path() / "quorvane-cli";
    std::filesystem::copy_file(QUORVANE_CLI, cli);
    const std::string settings = dir.Write("qlx.ini", "[Option]\nSessions=abc\nTimeZone=-30\n");
    const std::string log = dir.Write("access.log", Sample);
    const TProgramRun run = RunProgram({cli.string(), "--no-report", "--json", log});
    EXPECT_EQ(run.Status, 0) << run.Output;
    for (const std::string& told :
         {"The setting \"Sessions\" in section [Option] of " + settings +
              " holds \"abc\", which is not a whole number from 1 to 1440; the default 30 is "
              "taken.",
          "The setting \"TimeZone\" in section [Option] of " + settings +
              " holds \"-30\", which is not a whole number from -24 to 24; the default 0 is "
              "taken."})
        EXPECT_NE(run.Output.find(told), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("\"TotalHits\""), std::string::npos) << run.Output;
}

// The key the samples pick by is drawn once, by the first run that needs it, and kept in the
// settings beside the program, for every later run.
TEST(CliTest, TheSampleKeyIsDrawnOnceAndKept) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const std::filesystem::path settings =
        std::filesystem::path(QUORVANE_CLI).parent_path() / "qlx.ini";
    const auto key = [&] {
        std::smatch found;
        const std::string text = ReadWholeFile(settings);
        return std::regex_search(text, found, std::regex("\nSampleKey=([0-9a-f]{32})\r?\n"))
                   ? found[1].str()
                   : std::string();
    };
    ASSERT_EQ(RunCli({"--no-report", "--save-partial", "/dev/null", log}).Status, 0);
    const std::string drawn = key();
    EXPECT_FALSE(drawn.empty()) << ReadWholeFile(settings);
    ASSERT_EQ(RunCli({"--no-report", "--save-partial", "/dev/null", log}).Status, 0);
    EXPECT_EQ(key(), drawn);
}

TEST(CliTest, WhatMergeAndStateCannotTakeIsRefused) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const std::string partial = (dir.Path() / "a.qvp").string();
    ASSERT_EQ(RunCli({"--save-partial", partial, log}).Status, 0);
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } usage[] = {
        {{"--merge", "--state", "s", partial}, "--merge and --state cannot go together"},
        {{"--merge", "--session-minutes", "5", partial}, "--merge takes --from, --to"},
        {{"--merge", "-"}, "--merge takes partial result files only"},
        {{"--merge", "--project", "p.qlx"}, "--merge takes partial result files only"},
        {{"--state", "s", "-"}, "--state cannot follow standard input"},
        {{"--save-partial", "-", "--json", log}, "--save-partial - writes to standard output"},
    };
    for (const auto& refused : usage) {
        const RunResult run = RunCli(refused.Args, true);
        EXPECT_EQ(run.Status, 2) << run.Out;
        EXPECT_NE(run.Out.find(refused.Message), std::string::npos) << run.Out;
    }
    // A file refused among partial results is told; the others are merged, and the run fails.
    // The same partial result under another name is merged once.
    const std::string copy = dir.Write("copy.qvp", ReadWholeFile(partial));
    const RunResult merged = RunCli({"--merge", "--json", partial, log, partial, copy}, true);
    EXPECT_EQ(merged.Status, 1);
    for (const std::string& expected : {std::string("is not a partial result of Quorvane."),
                                        std::string("is given twice; it is merged once"),
                                        "\"" + copy + "\" holds the same partial result as \"" +
                                            partial + "\"; it is merged once.",
                                        std::string("\"TotalHits\": 3")})
        EXPECT_NE(merged.Out.find(expected), std::string::npos) << expected << "\n" << merged.Out;
}

// quorvane-cli run by a child of the test's own, which gives the exit status, what it wrote
// and the most memory it held: its own, none of the test's.
struct TMeasuredRun {
    int Status = -1;
    long PeakKilobytes = 0;
    std::string Out;
};
TMeasuredRun RunCliMeasured(const std::vector<std::string>& args) {
    const std::string told = RunInChild(
        [&] {
            const RunResult run = RunCli(args, true);
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            return std::to_string(run.Status) + " " + std::to_string(usage.ru_maxrss) + "\n" +
                   run.Out;
        },
        [] { return true; });
    TMeasuredRun run;
    std::istringstream in(told);
    in >> run.Status >> run.PeakKilobytes;
    std::getline(in, run.Out, '\0');
    return run;
}

// Partial results and states made to take memory that their size does not justify: one that
// inflates to gigabytes, counts that the data can hold but memory cannot, lines left out but
// none listed. Each ends the run with a message, in bounded memory.
TEST(CliTest, AHostilePartialResultOrStateEndsWithAMessageInBoundedMemory) {
    TTempDir dir;
    TDataWriter noFiles;
    SaveCounts(noFiles, TAnalysisRun());
    // The counts of a run of nothing, up to their files: their number (0) and "END" come last.
    const std::string counts = noFiles.Data().substr(0, noFiles.Data().size() - 4);
    // Each file is made and its text let go before the program runs, so that the memory a
    // child of the test starts with is small.
    const auto partial = [&](const std::string& name, const TDataWriter& records) {
        return dir.Write(name, WrapRecords(PartialRecords, PartialFormatVersion, records));
    };
    // Without a length, of the format before, whose header had none.
    const auto bomb = [&](std::optional<std::uint64_t> length) {
        TDataWriter header;
        header.Raw(PartialRecords.Magic);
        header.Unsigned(length ? PartialFormatVersion : PartialFormatWithoutDigest);
        if (length) {
            header.Unsigned(*length);
            header.Raw(std::string(16, 'x'));
        }
        std::string text = GzipCompress(header.Data());
        const std::string zeros = GzipCompress(std::string(std::size_t{8} << 20, '\0'));
        for (int member = 0; member < 100; ++member)
            text += zeros; // 800 MB of text
        return dir.Write("bomb" + std::to_string(length.value_or(0)) + ".qvp", text);
    };
    const auto manyFiles = [&] {
        constexpr std::size_t files = 16 << 20;
        TDataWriter records;
        records.Raw(counts);
        records.Unsigned(files);
        records.Raw(std::string(6 * files, '\0'));
        return partial("files.qvp", records);
    };
    const auto manyLogs = [&] {
        constexpr std::size_t logs = 10 << 20;
        TDataWriter records;
        records.Unsigned(logs);
        records.Raw(std::string(8 * logs, '\0'));
        return dir.Write("state", WrapRecords(StateRecords, StateFormatVersion, records));
    };

    TDataWriter noneListed;
    noneListed.Raw(counts);
    noneListed.Unsigned(1);
    noneListed.Text("access.log");
    noneListed.Unsigned(1); // counted lines
    noneListed.Text("");    // its format
    noneListed.Unsigned(1); // lines left out
    noneListed.Unsigned(0); // listed
    noneListed.Unsigned(0); // no error
    noneListed.Raw("END");

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {"a gzip bomb that says how long it is",
         {"--merge", bomb(std::uint64_t{1} << 40)},
         "\" holds more than the 180 MB the run may take (--memory); it was not read."},
        {"a gzip bomb of the format before",
         {"--merge", bomb(std::nullopt)},
         "\" holds more than the 180 MB the run may take (--memory); it was not read."},
        {"a gzip bomb that says it is short",
         {"--merge", bomb(100)},
         "\" is cut short or damaged (the records are not as long as the header says)"},
        {"more files than memory holds",
         {"--merge", manyFiles()},
         "\" holds more than the 180 MB the run may take (--memory); it was not read."},
        {"a state of more logs than memory holds",
         {"--state", manyLogs(), dir.Write("access.log", Sample)},
         "The state \"" + (dir.Path() / "state").string() +
             "\" holds more than the 180 MB the run may take (--memory); it was not read."},
        {"lines left out but none listed",
         {"--merge", partial("none-listed.qvp", noneListed)},
         "\" is cut short or damaged (a file tells of lines left out but lists none); it is no "
         "whole partial result."},
    };
    for (const auto& hostile : cases) {
        std::vector<std::string> args = {"--memory", "180"};
        args.insert(args.end(), hostile.Args.begin(), hostile.Args.end());
        const TMeasuredRun run = RunCliMeasured(args);
        EXPECT_EQ(run.Status, 1) << hostile.Name << ": " << run.Out;
        EXPECT_NE(run.Out.find(hostile.Message), std::string::npos)
            << hostile.Name << ": " << run.Out;
        EXPECT_LT(run.PeakKilobytes, 300L << 10) << hostile.Name << ": kilobytes in memory";
    }
}

// A count that would pass 2^63, reading (a file, standard input) or merging, ends the run with
// the message naming it and a failure: no figure is printed, wrapped or not.
TEST(CliTest, ACountPastTheLargest64BitValueEndsTheRun) {
    TTempDir dir;
    std::string lines;
    for (const char* path : {"/a.iso", "/b.iso"})
        lines += "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET " + std::string(path) +
                 " HTTP/1.0\" 200 5000000000000000000\n";
    const std::string log = dir.Write("huge.log", lines);
    // A partial result of a run that counted near the limit, written by the program's own
    // save path.
    TAnalysisRun near;
    near.ReadFile(dir.Write("access.log", Sample));
    near.Info.TotalHits = 5'000'000'000'000'000'000;
    const std::string partial = dir.Write("near.qvp", PartialResultData(near));
    ++near.Info.TotalHits; // another partial result: the same one is merged once
    const std::string other = dir.Write("other.qvp", PartialResultData(near));
    const struct {
        std::vector<std::string> Args;
        std::string Input;
        const char* Count;
    } cases[] = {
        {{"--json", log}, "", "TotalBytes"},
        {{"--json", "-"}, log, "TotalBytes"},
        {{log}, "", "TotalBytes"},
        {{"--merge", "--json", partial, other}, "", "TotalHits"},
    };
    for (const auto& overflow : cases) {
        const RunResult run = RunCli(overflow.Args, true, overflow.Input);
        EXPECT_EQ(run.Status, 1) << run.Out;
        EXPECT_NE(run.Out.find("The counts passed 9,223,372,036,854,775,807"), std::string::npos)
            << run.Out;
        EXPECT_NE(run.Out.find(overflow.Count), std::string::npos) << run.Out;
        for (const char* figures : {"\"results\"", "Cached hits"})
            EXPECT_EQ(run.Out.find(figures), std::string::npos) << run.Out;
    }
}

// A partial result written where a device or a FIFO stands goes through it, as a shell's
// redirection writes it: /dev/null stays the null device (for root too, whom the system
// would let replace it), and a FIFO's reader gets the partial result.
TEST(CliTest, APartialResultGoesThroughADeviceOrAFifo) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    EXPECT_EQ(RunCli({"--save-partial", "/dev/null", log}).Status, 0);
    struct stat null {};
    ASSERT_EQ(lstat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(null.st_rdev, makedev(1, 3));

    const std::string file = (dir.Path() / "file.qvp").string();
    ASSERT_EQ(RunCli({"--save-partial", file, log}).Status, 0);
    const std::string fifo = (dir.Path() / "fifo.qvp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reader is there first, so that the program need not wait for one.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(RunCli({"--save-partial", fifo, log}).Status, 0);
    std::string partial;
    EXPECT_TRUE(ReadToEnd(reader, partial, TDeadline("the partial result from the FIFO")));
    close(reader);
    EXPECT_EQ(partial, ReadWholeFile(file));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(CliTest, AStateRunReadsOnlyWhatIsNewAndAKilledRunLeavesTheStateAsItWas) {
    TTempDir dir;
    const std::string log = dir.Write("access.log", Sample);
    const std::string state = (dir.Path() / "state").string();
    const auto hits = [&](const std::vector<std::string>& files) {
        std::vector<std::string> args = {"--json", "--state", state};
        args.insert(args.end(), files.begin(), files.end());
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << run.Out;
        const std::smatch found = [&] {
            std::smatch match;
            std::regex_search(run.Out, match, std::regex("\"TotalHits\": ([0-9]+)"));
            return match;
        }();
        return found.empty() ? -1 : std::stoi(found[1]);
    };
    EXPECT_EQ(hits({log}), 3);
    EXPECT_EQ(hits({log}), 3);
    // A log that rotation just emptied is nothing to read yet, and no failure.
    const std::string empty = dir.Write("access.log.new", "");
    EXPECT_EQ(hits({log, empty}), 3);

    // A large log, killed while it is read: the state stays as the last run left it.
    std::string large;
    const std::string text = ReadWholeFile(RealLog("elastic-apache_logs.log"));
    while (large.size() < (std::size_t{96} << 20))
        large += text;
    const std::string big = dir.Write("big.log", large);
    const std::string before = ReadWholeFile(state);
    const pid_t child = StartProgram({QUORVANE_CLI, "--no-report", "--state", state, log, big});
    ASSERT_GT(child, 0);
    // Killed once it has the large log open; the wait ends too should it end before.
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    const bool waited = WaitUntil(TDeadline("quorvane-cli to open big.log"), [&] {
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(fds, error))
            if (std::filesystem::read_symlink(fd, error) == big)
                return true;
        siginfo_t ended{};
        return waitid(P_PID, child, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0;
    });
    kill(child, SIGKILL);
    const std::optional<int> status =
        WaitForChild(child, TDeadline("the killed quorvane-cli to end"));
    ASSERT_TRUE(waited);
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "quorvane-cli ended before it was killed";
    EXPECT_EQ(ReadWholeFile(state), before);
    EXPECT_EQ(hits({log, big}), 3 + static_cast<int>(large.size() / text.size()) * 10000);
}

} // namespace
