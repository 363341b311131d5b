// quorvane-cli's report options, run from a program folder of its own: a copy of the
// program beside the shipped templates and, where a case needs one, a settings file.

#include "support/Deadline.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test runs a program in a folder of its own, because the program looks beside itself for
// template/english, for qlx.ini and, by default, for the report folder. A settings file that one
// test writes thus cannot reach another.
class ReportCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(QUORVANE_CLI, Program());
        // The parent has to exist first: fs::copy creates the last folder, english, but not
        // template above it.
        fs::create_directories(program_.Path() / "template");
        fs::copy(QUORVANE_TEMPLATES, program_.Path() / "template" / "english");
        log_ = program_.Write("access.log", "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET "
                                            "/index.html HTTP/1.0\" 200 2326\n");
    }

    fs::path Program() const { return program_.Path() / "quorvane-cli"; }

    TProgramRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), Program().string());
        return RunProgram(std::move(args));
    }

    // Every path below the folder, to see that a run wrote nothing.
    static std::vector<fs::path> Listing(const fs::path& folder) {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            paths.push_back(entry.path());
        // A directory iterator gives no fixed order, so without sorting two listings of an
        // unchanged folder could differ.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TTempDir program_;
    TTempDir elsewhere_;
    std::string log_;
};

TEST_F(ReportCliTest, WritesTheReportIntoTheGivenFolderForTheGivenDomain) {
    const TProgramRun run =
        Run({"--report", elsewhere_.Path().string(), "--domain", "logs.example.org", log_});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "r01.htm").find(">logs.example.org<"),
              std::string::npos);
    for (const char* name : {"index.htm", "leftmenu.htm", "style.css", "ftv2vertline.gif",
                             "r02.htm", "r09.htm", "report.js", "report-data.js"})
        EXPECT_TRUE(fs::is_regular_file(elsewhere_.Path() / name)) << name;
    // The detail tables of the run go with the report.
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "report-data.js").find("{\"key\": \"/index.html\""),
              std::string::npos);
}

TEST_F(ReportCliTest, FolderAndDomainDefaultToTheSettings) {
    // The test has to create the default folder itself, as a run whose report folder is missing
    // ends with an error.
    fs::create_directory(program_.Path() / "report");
    EXPECT_EQ(Run({log_}).Status, 0);
    EXPECT_NE(ReadWholeFile(program_.Path() / "report" / "r01.htm").find(">www.example.com<"),
              std::string::npos);

    // Written after the first run, which had to see the defaults. The two entries also differ in
    // form, one quoted with spaces around the equals sign and one bare, and both have to be read.
    program_.Write("qlx.ini", "[option]\nSAVE = \"" + elsewhere_.Path().string() +
                                  "\"\nDomain=from.settings.example\n");
    EXPECT_EQ(Run({log_}).Status, 0);
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "r01.htm").find(">from.settings.example<"),
              std::string::npos);
}

TEST_F(ReportCliTest, MissingReportFolderIsAnErrorAndWritesNothing) {
    const fs::path missing = elsewhere_.Path() / "missing";
    // Taken before the run, so that the comparison at the end also catches a report that went into
    // the program's own folder instead.
    const auto before = Listing(program_.Path());
    const TProgramRun run = Run({"--report", missing.string(), log_});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find(missing.string()), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path()));
    EXPECT_EQ(Listing(program_.Path()), before);
}

TEST_F(ReportCliTest, NoReportCountsOnly) {
    // --no-report has to win over a folder given in the same command, while the counting still
    // runs and prints its figures.
    const TProgramRun run = Run({"--no-report", "--report", elsewhere_.Path().string(), log_});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("Hits"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path()));
}

TEST_F(ReportCliTest, CsvFormatWritesTheCsvFilesInPlaceOfThePages) {
    const TProgramRun run = Run({"--format", "csv", "--report", elsewhere_.Path().string(), log_});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "pages.csv").find("\r\n/index.html,1,1,2326\r\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(elsewhere_.Path() / "summary.csv"));
    EXPECT_FALSE(fs::exists(elsewhere_.Path() / "index.htm"));
}

// Past the memory budget the plain summary and the CSV files mark each estimate with its
// bound; within it, nothing is marked.
TEST_F(ReportCliTest, PastTheMemoryBudgetEveryEstimateIsMarked) {
    std::string flood;
    // Every line has a host and a page of its own, so both tables would need 60,000 keys, more
    // than --memory 1 leaves room for.
    for (int host = 0; host < 60000; ++host)
        flood += "h" + std::to_string(host) + " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" +
                 std::to_string(host) + ".html HTTP/1.0\" 200 100\n";
    const std::string log = program_.Write("flood.log", flood);
    const auto header = [](const fs::path& file) {
        const std::string text = ReadWholeFile(file);
        return text.substr(0, text.find("\r\n"));
    };
    const TProgramRun past =
        Run({"--memory", "1", "--format", "csv", "--report", elsewhere_.Path().string(), log});
    EXPECT_EQ(past.Status, 0) << past.Output;
    EXPECT_TRUE(std::regex_search(past.Output, std::regex("\nVisits +[0-9]+ \\(estimate, \u00b1")))
        << past.Output;
    const std::string summary = ReadWholeFile(elsewhere_.Path() / "summary.csv");
    EXPECT_EQ(header(elsewhere_.Path() / "summary.csv"),
              "\xEF\xBB\xBFname,number,shown,relativeError");
    // The number of hits stays exact past the budget, so its relativeError field is empty, while
    // TOTAL_VISITORS must have a fraction such as 0.01 there.
    EXPECT_NE(summary.find("\r\nTOTAL_HITS,60000,60000,\r\n"), std::string::npos) << summary;
    // The match holds iterators into summary, so that string has to stay alive and unchanged while
    // visits is read; the same goes for hosts and errors below.
    std::smatch visits;
    ASSERT_TRUE(std::regex_search(summary, visits,
                                  std::regex("\r\nTOTAL_VISITORS,([0-9]+),[0-9]+,0\\.[0-9]+\r\n")))
        << summary;
    EXPECT_LE(std::stoll(visits[1]), 60000) << "no more visits than hits";
    EXPECT_NE(summary.find("\r\ndistinct keys of hosts.csv,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\ndistinct keys of pages.csv,"), std::string::npos) << summary;
    EXPECT_EQ(header(elsewhere_.Path() / "hosts.csv"),
              "\xEF\xBB\xBFkey,hits,pageViews,bytes,visits,hitsError,pageViewsError,bytesError");
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and date begins with two of them.
    EXPECT_EQ(header(elsewhere_.Path() / "daily.csv"),
              "\xEF\xBB\xBF"
              "date,hits,pageViews,bytes,visits,visitsError");
    // Every hit is of 100 bytes: the bytes of a host fall short by at most 100 a hit.
    std::smatch errors;
    const std::string hosts = ReadWholeFile(elsewhere_.Path() / "hosts.csv");
    ASSERT_TRUE(std::regex_search(hosts, errors,
                                  std::regex("\r\nh[0-9]+,[0-9]+,[0-9]+,[0-9]+,[0-9]*,([0-9]+),"
                                             "([0-9]+),([0-9]+)\r\n")))
        << hosts.substr(0, 400);
    // The row found carries an error bound above zero. As every hit is a page view of 100 bytes,
    // the other two bounds follow from it: 3 hits would give 3 page views and 300 bytes.
    EXPECT_GT(std::stoll(errors[1]), 0);
    EXPECT_EQ(errors[2], errors[1]);
    EXPECT_EQ(std::stoll(errors[3]), std::stoll(errors[1]) * 100);
    // All lines have status 200, so this table stays tiny and exact and gets no error columns even
    // past the budget.
    EXPECT_EQ(header(elsewhere_.Path() / "statuses.csv"), "\xEF\xBB\xBFkey,hits,pageViews,bytes");
    // Every file the same at every number of workers.
    for (const unsigned threads : WorkerCounts) {
        TTempDir again;
        const TProgramRun run = Run({"--memory", "1", "--threads", std::to_string(threads),
                                     "--format", "csv", "--report", again.Path().string(), log});
        EXPECT_EQ(run.Status, 0) << run.Output;
        for (const auto& file : fs::directory_iterator(elsewhere_.Path()))
            EXPECT_EQ(ReadWholeFile(again.Path() / file.path().filename()),
                      ReadWholeFile(file.path()))
                << file.path().filename() << " at " << threads << " workers";
    }

    TTempDir within;
    const TProgramRun exact = Run({"--format", "csv", "--report", within.Path().string(), log});
    EXPECT_EQ(exact.Status, 0) << exact.Output;
    // With one hit for each of 60,000 hosts the visits are 60000 too, and the line end straight
    // after the number leaves no room for an estimate.
    EXPECT_TRUE(std::regex_search(exact.Output, std::regex("\nVisits +60000\n"))) << exact.Output;
    EXPECT_EQ(exact.Output.find("estimate"), std::string::npos) << exact.Output;
    EXPECT_EQ(header(within.Path() / "summary.csv"), "\xEF\xBB\xBFname,number,shown");
    EXPECT_EQ(header(within.Path() / "hosts.csv"), "\xEF\xBB\xBFkey,hits,pageViews,bytes,visits");
    EXPECT_EQ(header(within.Path() / "daily.csv"), "\xEF\xBB\xBF"
                                                   "date,hits,pageViews,bytes,visits");
}

TEST_F(ReportCliTest, OptionWithoutItsValueIsAUsageError) {
    // The option comes after the log, at the end of the command line, so nothing follows that
    // could be taken as its value. Status 2 sets a usage error apart from the 1 of a missing
    // folder.
    for (const char* option : {"--report", "--domain", "--format"})
        EXPECT_EQ(Run({log_, option}).Status, 2) << option;
    // CSV shows that upper and lower case matter in the name, and the empty text that it does not
    // fall back to html.
    for (const char* format : {"xml", "CSV", ""}) {
        const TProgramRun run =
            Run({"--format", format, "--report", elsewhere_.Path().string(), log_});
        EXPECT_EQ(run.Status, 2) << format;
        EXPECT_TRUE(run.Output.starts_with("quorvane-cli: --format needs html or csv\nUsage:"))
            << run.Output;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path()));
}

// The regular files of a folder and their bytes, the hidden files of a write under way left
// out.
std::map<std::string, std::string> RegularFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
            files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    return files;
}

// A report cut short while it is written, its files staged and a FIFO in place of a page
// waiting for a reader: SIGINT or SIGTERM ends the run with 128 + the signal's number,
// leaves the older report whole and removes every hidden file; SIGKILL leaves them, and a
// later run in the folder removes those a day old.
TEST_F(ReportCliTest, AReportCutShortLeavesTheOlderOneAndNoHiddenFile) {
    const fs::path report = elsewhere_.Path();
    ASSERT_EQ(Run({"--report", report.string(), log_}).Status, 0);
    const fs::path page = report / "r05.htm";
    fs::remove(page);
    ASSERT_EQ(::mkfifo(page.c_str(), 0644), 0);
    const auto older = RegularFiles(report);
    const auto hidden = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(report))
            count += entry.path().filename().string().ends_with(".tmp");
        return count;
    };
    // 14 assets, the script, 9 pages, the data: all but the FIFO go through hidden files.
    constexpr std::size_t Staged = 24;
    const std::string log = program_.Write(
        "new.log", "10.0.0.2 - - [11/Oct/2000:13:55:36 -0700] \"GET /new.html HTTP/1.0\" 200 9\n");
    // SIGKILL has to come last: its hidden files stay, and a further round would find the count of
    // 24 met before its own program had staged anything.
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        const pid_t pid = StartProgram({Program().string(), "--report", report.string(), log});
        ASSERT_GT(pid, 0);
        // The count tells when everything is staged; a signal sent earlier would test some other
        // moment of the run. This is an expectation and not an assertion, so that the child is
        // killed and waited for even when the deadline passes.
        EXPECT_TRUE(
            WaitUntil(TDeadline("the report to be staged"), [&] { return hidden() == Staged; }));
        ::kill(pid, signal);
        const std::optional<int> status = WaitForChild(pid, TDeadline("quorvane-cli to end"));
        ASSERT_TRUE(status);
        // SIGKILL cannot be caught, so the child dies of the signal and nothing is cleaned up. The
        // other two are handled and end in a normal exit: 128 + 2 = 130 for SIGINT, 128 + 15 = 143
        // for SIGTERM.
        if (signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
            EXPECT_EQ(hidden(), Staged);
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + signal) << signal;
            EXPECT_EQ(hidden(), 0u) << signal;
        }
        EXPECT_EQ(RegularFiles(report), older) << signal;
        EXPECT_TRUE(fs::is_fifo(page));
    }

    // Moving the file times back stands in for waiting; 48 hours is well past the day after which
    // a run removes such files.
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const auto& entry : fs::directory_iterator(report))
        if (entry.path().filename().string().ends_with(".tmp"))
            fs::last_write_time(entry.path(), twoDaysAgo);
    // Without this the last run would wait at the FIFO too and not end.
    fs::remove(page);
    ASSERT_EQ(Run({"--report", report.string(), log}).Status, 0);
    EXPECT_EQ(hidden(), 0u);
    EXPECT_NE(ReadWholeFile(report / "report-data.js").find("/new.html"), std::string::npos);
}

} // namespace
