// Runs the real quorvane-cli program on real files.

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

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

RunResult RunCli(const std::vector<std::string>& args, bool withStderr = false) {
    std::string command = Quote(QUORVANE_CLI);
    for (const auto& arg : args)
        command += ' ' + Quote(arg);
    command += withStderr ? " 2>&1" : " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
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
    for (const char* expected :
         {"\"FirstTime\": 36809.580277777779", "\"FirstTimeText\": \"2000-10-10 13:55:36\"",
          "\"LastTimeText\": \"2000-10-11 13:55:36\"", "\"TotalDays\": 2", "\"TotalHours\": 25",
          "\"TotalHits\": 3", "\"CachedHits\": 1", "\"AvgHitsPerDay\": 2", "\"AvgHitsPerHour\": 0",
          "\"TotalPageViews\": 1", "\"TotalDownloads\": 1", "\"TotalImages\": 1",
          "\"FailedRequests\": 1", "\"IncompleteDownloads\": 1", "\"TotalBytes\": 3326",
          "\"AvgBytesPerDay\": 1663", "\"AvgBytesPerHit\": 1109", "\"countedLines\": 3",
          "\"error\": null"})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

TEST(CliTest, AFailingFileIsReportedAndTheRunGoesOn) {
    TTempDir dir;
    const std::string good = dir.Write("good.log", Sample);
    const std::string missing = (dir.Path() / "missing.log").string();
    const RunResult run = RunCli({"--json", missing, good});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("\"TotalHits\": 3"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("not found"), std::string::npos) << run.Out;
    const RunResult stderrRun = RunCli({missing, good}, true);
    EXPECT_NE(stderrRun.Out.find(missing + ": File not found"), std::string::npos) << stderrRun.Out;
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

TEST(CliTest, RealLogsAsOneRun) {
    const RunResult run = RunCli(
        {"--json", RealLog("elastic-apache_logs.log"), RealLog("logparser-hackers-access.log")});
    EXPECT_EQ(run.Status, 0);
    // Figures worked out independently of the program from the counting rules.
    for (const char* expected :
         {"\"TotalHits\": 13456", "\"CachedHits\": 669", "\"TotalBytes\": 2794164936",
          "\"TotalPageViews\": 2526", "\"TotalDownloads\": 269", "\"TotalImages\": 3584",
          "\"FailedRequests\": 225", "\"IncompleteDownloads\": 45", "\"TotalDays\": 167",
          "\"TotalHours\": 3990", "\"AvgBytesPerHit\": 207652",
          "\"FirstTimeText\": \"2015-05-17 10:05:03\"",
          "\"LastTimeText\": \"2015-10-30 15:59:39\""})
        EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

} // namespace
