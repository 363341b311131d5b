// The probe on real small files: which files enter the log list and the date they show.

#include "intake/LogProbe.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Holds both things the cases play with, a bracketed date and the text HTTP/, and ends in a line
// feed, so that another line can be joined straight after it.
constexpr const char* NcsaLine =
    "127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326\n";
// Carries no date line on purpose: each case appends its own #Date line, a cut one, or none at
// all.
constexpr const char* IisHead = "#Software: Microsoft Internet Information Services 5.0\n"
                                "#Version: 1.0\n";

// An empty TimeRange stands for two outcomes, a refused file and an accepted one whose date could
// not be read; Supported tells them apart.
struct ProbeCase {
    const char* Name;
    // A std::string and not a char pointer, because one case has a zero byte inside its content,
    // which would end a C string early.
    std::string Content;
    bool Supported;
    std::string TimeRange;
};

TEST(ProbeTest, KindsOfLogAndTheirDates) {
    // Several cases come in pairs around a limit. 4091 x's and the five characters of HTTP/ end
    // exactly at byte 4096 and are accepted; one x more puts the slash at byte 4097 and the file
    // is refused. An opening bracket with the eleven characters 10/Oct/2000 behind it gives a date
    // even at the end of the file, while one cut to 10/Oct/20 gives none. If a line has both a
    // comma date and a bracketed one, the comma date is shown.
    const ProbeCase cases[] = {
        {"ncsa.log", NcsaLine, true, "Oct 10, 2000"},
        {"nginx-main.log",
         "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET / HTTP/1.1\" 200 5 \"-\" \"curl/8\" "
         "\"203.0.113.9\"\n",
         true, "Dec 16, 2026"},
        {"other_vhosts_access.log",
         "www.example.com:443 10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET / HTTP/1.1\" 200 5\n",
         true, "Dec 16, 2026"},
        {"iis.log", std::string(IisHead) + "#Date: 2002-05-02 17:42:15\n", true, "May 02, 2002"},
        {"iis-month13.log", std::string(IisHead) + "#Date: 2002-13-02 17:42:15\n", true,
         " 02, 2002"},
        // A month field that is not a number: the date is in another layout, no text.
        {"iis-month-no-number.log", std::string(IisHead) + "#Date: 2002-5-02 17:42:15\n", true, ""},
        {"iis-no-date.log", IisHead, true, ""},
        {"iis-date-cut.log", std::string(IisHead) + "#Date: 2002-05-0", true, ""},
        {"comma.log", "192.168.1.1, -, 2001-03-20, 7:55:20, W3SVC2\n", true, "Mar 20, 2001"},
        {"comma-short-month.log", "192.168.1.1, -, 2001-3-20, 7:55:20\n", true, "Mar 20, 2001"},
        {"comma-us-date.log", "192.168.1.1, -, 03/20/01, 7:55:20, W3SVC2\n", true, ""},
        {"comma-no-digit.log", "host, -, user, 2001-03-20\n", true, ""},
        {"comma-cut.log", "host, -, 2001-03-2", true, ""},
        {"both-markers.log", "10.0.0.1, -, 2001-03-20, [10/Oct/2000:13:55:36] HTTP/1.0\n", true,
         "Mar 20, 2001"},
        {"bracket-closed-first.log", "x] [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\"\n", true,
         ""},
        {"brackets-empty.log", "[] [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\"\n", true, ""},
        {"bracket-in-last-ten.log", "GET / HTTP/1.0 [10/Oct/20", true, ""},
        {"bracket-eleven-from-end.log", "GET / HTTP/1.0 [10/Oct/2000", true, "Oct 10, 2000"},
        {"no-bracket.log", "GET / HTTP/1.0\n", true, ""},
        {"any-text.txt", "see HTTP/2 for details", true, ""},
        // First lines in a known format, whose requests name no protocol.
        {"no-protocol.log",
         "10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] \"GET /example/anything\" 404 -\n", true,
         "Dec 16, 2026"},
        {"plain.txt", "nothing of a log here\n", false, ""},
        {"empty.log", "", false, ""},
        {"zero-byte.log", std::string("x\0", 2) + NcsaLine, false, ""},
        {"long-first-line.log", std::string(5000, 'x') + " " + NcsaLine, false, ""},
        {"marker-ends-at-4096.log", std::string(4091, 'x') + "HTTP/", true, ""},
        {"marker-past-4096.log", std::string(4092, 'x') + "HTTP/", false, ""},
        {"access.log.gz", NcsaLine, true, "Oct 10, 2000"}, // the content counts, not the name
        {"ACCESS.ZIP", NcsaLine, false, ""},
        {"access.GZ.log", NcsaLine, true, "Oct 10, 2000"},
    };
    // One folder serves all the cases, so every case needs a file name of its own.
    TTempDir dir;
    for (const ProbeCase& c : cases) {
        const std::string path = dir.Write(c.Name, c.Content);
        // A failed EXPECT lets the loop go on, so one run reports every failing case by its name.
        EXPECT_EQ(IsSupportedLogFile(path), c.Supported) << c.Name;
        EXPECT_EQ(GetTimeRangeText(path), c.TimeRange) << c.Name;
    }
}

// A compressed log is probed by the head of its text; damaged compressed data is refused.
TEST(ProbeTest, CompressedLogsByTheirText) {
    TTempDir dir;
    // The same compressed bytes go under three names: they are accepted with and without the .gz
    // ending, but refused as .zip, where the name decides before the content.
    const std::string gzip = Gzip(ReadWholeFile(RealLog("elastic-apache_logs.log")));
    const struct {
        const char* Name;
        std::string Content;
        bool Supported;
        const char* TimeRange;
    } cases[] = {
        {"access.log.2.gz", gzip, true, "May 17, 2015"},
        {"access.log.2", gzip, true, "May 17, 2015"},
        {"access.zip", gzip, false, ""},
        {"garbage.gz", "\x1f\x8b\x08\x00garbage follows the gzip magic HTTP/1.0", false, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.Name, c.Content);
        EXPECT_EQ(IsSupportedLogFile(path), c.Supported) << c.Name;
        EXPECT_EQ(GetTimeRangeText(path), c.TimeRange) << c.Name;
    }
}

TEST(ProbeTest, WhatCannotBeReadIsRefused) {
    TTempDir dir;
    // This folder serves twice: as the parent of a readable log, and further down as a path that
    // must itself be refused.
    std::filesystem::create_directory(dir.Path() / "logs.zip");
    const std::string inArchiveNamedFolder = dir.Write("logs.zip/access", NcsaLine);
    EXPECT_TRUE(IsSupportedLogFile(inArchiveNamedFolder)); // only the file name's extension counts
    // Each element is turned into a std::string because the braces need a single type; the list
    // lives until the loop ends, so the reference stays valid. The last path is a folder without
    // an archive's name.
    for (const std::string& path : {(dir.Path() / "missing.log").string(),
                                    (dir.Path() / "logs.zip").string(), dir.Path().string()}) {
        EXPECT_FALSE(IsSupportedLogFile(path)) << path;
        EXPECT_EQ(GetTimeRangeText(path), "") << path;
    }
}

TEST(ProbeTest, APipeIsRefusedUnread) {
    TTempDir dir;
    const std::string pipe = (dir.Path() / "access.log").string();
    // An ASSERT, as without the pipe the rest means nothing; it stands before the thread starts,
    // where leaving the test early is still harmless.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A writer waits for a reader: had the probe opened the pipe, it would read a log line
    // and take it away from the analysis.
    std::thread writer([&] {
        // Opening a pipe for writing blocks until some reader opens it, so the thread stays here
        // while the probe runs.
        const int fd = open(pipe.c_str(), O_WRONLY);
        const ssize_t written = write(fd, NcsaLine, std::strlen(NcsaLine));
        EXPECT_GT(written, 0);
        close(fd);
    });
    // This must stay an EXPECT: an ASSERT would return with the thread not yet joined, and
    // destroying a joinable std::thread ends the whole program.
    EXPECT_FALSE(IsSupportedLogFile(pipe));
    // With O_NONBLOCK this open returns at once, even if the thread has not reached its own open
    // yet.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK); // lets the writer finish
    // Join before closing the reader: with no reader left, the write would raise SIGPIPE.
    writer.join();
    close(reader);
}

TEST(ProbeTest, MonthNumberToName) {
    // The whole text must be a number from 1 to 12, with a leading zero allowed. "5-" is what the
    // two characters at the month's place in 2002-5-02 hold, and the row of nines is too large for
    // a 64-bit integer.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "Jan"}, {"01", "Jan"}, {"5", "May"}, {"12", "Dec"},
        {"0", ""},    {"13", ""},    {"", ""},     {"5-", ""},
        {" 5", ""},   {"-1", ""},    {"x", ""},    {"99999999999999999999999", ""}};
    // The quotes keep an empty text or a leading blank visible in a failure message.
    for (const auto& [text, name] : cases)
        EXPECT_EQ(MonthNumberToName(text), name) << '"' << text << '"';
}

} // namespace

// The list's "Time Range" ends at the date of a plain log's last line, read from its end
// alone; a compressed log has no end date.
TEST(ProbeTest, TheLastEntrysDateComesFromTheLastLine) {
    // Dated two days after NcsaLine, so the result shows which line was read: Oct 12 for the last,
    // Oct 10 for the first.
    const std::string lastNcsa =
        "10.0.0.1 - - [12/Oct/2000:08:00:00 -0700] \"GET / HTTP/1.0\" 200 5\n";
    // Line ends after the last entry are passed over, but a last line without a date gives an
    // empty text and never falls back to the dated line before it. The 10000 x's keep the first
    // line far from the end of the file.
    const struct {
        const char* Name;
        std::string Content;
        const char* LastDate;
    } cases[] = {
        {"ncsa.log", NcsaLine + lastNcsa, "Oct 12, 2000"},
        {"line-ends-after.log", NcsaLine + lastNcsa + "\r\n\n", "Oct 12, 2000"},
        {"no-line-end.log", NcsaLine + lastNcsa.substr(0, lastNcsa.size() - 1), "Oct 12, 2000"},
        {"one-line.log", NcsaLine, "Oct 10, 2000"},
        {"long.log", NcsaLine + std::string(10000, 'x') + "\n" + lastNcsa, "Oct 12, 2000"},
        {"w3c.log",
         std::string(IisHead) + "#Date: 2002-05-02 17:42:15\n2002-05-04 01:02:03 GET /\n",
         "May 04, 2002"},
        {"comma.log", "192.168.1.1, -, 2001-03-20, 7:55:20\n192.168.1.1, -, 2001-3-22, 7:55:20\n",
         "Mar 22, 2001"},
        {"no-date.log", NcsaLine + std::string("GET / HTTP/1.0\n"), ""},
        {"empty.log", "", ""},
        {"access.log.gz", Gzip(NcsaLine + lastNcsa), ""},
        {"ACCESS.ZIP", NcsaLine + lastNcsa, ""},
    };
    TTempDir dir;
    for (const auto& c : cases)
        EXPECT_EQ(GetLastEntryDateText(dir.Write(c.Name, c.Content)), c.LastDate) << c.Name;
    // The same log starts on May 17, 2015, as the compressed test expects, so the first date
    // cannot pass for the last.
    EXPECT_EQ(GetLastEntryDateText(RealLog("elastic-apache_logs.log")), "May 20, 2015");
    EXPECT_EQ(GetLastEntryDateText((dir.Path() / "missing.log").string()), "");
}
