// Reading a file in chunks, at any number of workers, must give what reading it line by line
// gives: every figure, every table, the file's tag, the lines left out and the message of the
// error that stops it.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "core/DateTime.h"
#include "core/TextLineReader.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// `choices`: the run's time shift and report range. A file of one chunk or less is read line
// by line.
std::string Outcome(const std::string& path, unsigned threads, std::size_t chunkBytes,
                    const TAnalysisStruct& choices = {}) {
    TAnalysisStruct info = choices;
    TDetailTables tables;
    TReadOptions options;
    options.Tables = &tables;
    options.Threads = threads;
    options.ChunkBytes = chunkBytes;
    // Two files in one run, so that the merge also meets figures of an earlier file.
    const TFileAnalysis first = AnalyseLogFile(info, path, options);
    const TFileAnalysis second = AnalyseLogFile(info, path, options);
    info.ReportDate.clear();
    std::string out;
    AppendResultsJson(out, info);
    AppendDetailsJson(out, tables);
    for (const TFileAnalysis& file : {first, second}) {
        out += "\n" + file.LogFormat + " " + std::to_string(file.CountedLines) + " " +
               file.Error.value_or("(no error)") + " left out " +
               std::to_string(file.LeftOut.Count);
        for (const TLeftOutLine& line : file.LeftOut.First)
            out += "\n  " + std::to_string(line.Number) + " " + line.Message + " " + line.Text;
    }
    return out;
}

// A bracketed time of October or November 2024.
std::string NcsaTime(std::mt19937& random) {
    const int day = 1 + static_cast<int>(random() % 28);
    const int hour = static_cast<int>(random() % 24);
    char time[64];
    std::snprintf(time, sizeof time, "[%02d/%s/2024:%02d:%02d:%02d +0000]", day,
                  random() % 2 ? "Oct" : "Nov", hour, static_cast<int>(random() % 60),
                  static_cast<int>(random() % 60));
    return time;
}

// One line of a random mix: mostly good lines, with foreign, broken and odd ones.
std::string RandomLine(std::mt19937& random) {
    static const char* const hosts[] = {"10.0.0.1", "host.example", "::1", "a"};
    static const char* const paths[] = {"/",          "/a.html", "/b.gif",         "/c.zip",
                                        "/d.php?x=1", "/e/",     "/f?x[]=1&y[0]=2"};
    static const char* const agents[] = {"Mozilla/5.0 (X11; Linux)", "Mozilla/4.08 [en] (Win98)",
                                         "curl/8", "-", R"(say \"hi\" \\)"};
    static const char* const methods[] = {"GET", "GET", "POST"};
    static const char* const users[] = {"-", "-", "alice"};
    const std::string time = NcsaTime(random);
    const std::string host = hosts[random() % 4];
    const std::string method = methods[random() % 3];
    const std::string request = random() % 20 == 0
                                    ? std::string(R"("\x16\x03\x01\x02\x00\x01\x00\x01\xFC\"")")
                                    : "\"" + method + " " + paths[random() % 7] + " HTTP/1.1\"";
    const std::string user = users[random() % 3];
    const std::string bytes = random() % 5 == 0 ? "-" : std::to_string(random() % 5000);
    const std::string status = random() % 3 == 0 ? "404" : "200";
    switch (random() % 40) {
    case 0:
        return "#Fields: date time c-ip cs-uri-stem";
    case 1:
        return "  \t  "; // blank
    case 2:
        return host + " - - [31/Feb/2024:10:00:00 +0000] " + request + " 200 1"; // bad time
    case 3:
        return host + " - - " + time + " " + request + " 200 12x"; // bad bytes
    case 4:
        return "x y z"; // short
    case 5:
        return "\x1a"; // end mark
    case 6:
        return host + " - " + user + " " + time + " " + request + " " + status + " " +
               bytes; // common
    default:
        return host + " - " + user + " " + time + " " + request + " " + status + " " + bytes +
               " \"http://ref.example/\" \"" + agents[random() % 5] + "\"";
    }
}

// Reads `path` in chunks of a few sizes, each at a worker count that changes from round to
// round, so that the rounds together meet every count.
void ExpectEveryChunkingAgrees(const std::string& path, int round, const TAnalysisStruct& choices,
                               const std::string& expected, const std::string& text) {
    const std::size_t chunks[] = {16, 100, 777};
    for (std::size_t at = 0; at < std::size(chunks); ++at) {
        const unsigned threads = WorkerCounts[(round + at) % std::size(WorkerCounts)];
        ASSERT_EQ(Outcome(path, threads, chunks[at], choices), expected)
            << "round " << round << " chunk " << chunks[at] << " workers " << threads << "\n"
            << text;
    }
}

TEST(ChunkedReadingTest, AgreesWithLineByLineOnRandomLogs) {
    TTempDir dir;
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Some files open with foreign lines, so that the tag is set late.
        const int foreign = static_cast<int>(random() % 4) * static_cast<int>(random() % 30);
        for (int i = 0; i < foreign; ++i)
            text += "#Software: Example " + std::to_string(i) + "\n";
        const int lines = 1 + static_cast<int>(random() % 200);
        // End marks are rare so that most files are read far.
        const bool quiet = random() % 2 == 0;
        for (int i = 0; i < lines; ++i) {
            std::string line = RandomLine(random);
            if (quiet && line == "\x1a")
                continue;
            text += line + (random() % 3 == 0 ? "\r\n" : "\n");
        }
        if (random() % 2)
            text.pop_back(); // no line break at the end
        const std::string path = dir.Write("r" + std::to_string(round) + ".log", text);
        // Every other file is read under a time shift and a report range of some days; the
        // session timeout ranges from none to longer than the log.
        TAnalysisStruct choices;
        static constexpr std::int32_t sessions[] = {0, 30, 24 * 60, 100000};
        choices.SessionMinutes = sessions[random() % 4];
        if (round % 2 == 1) {
            SetTimeZone(choices, std::to_string(static_cast<int>(random() % 17) - 8));
            const std::int64_t from =
                *EncodeSeconds({2024, 10, 10 + static_cast<int>(random() % 20)});
            choices.Range =
                TTimeRange{from, from + static_cast<std::int64_t>(random() % 30) * 86400};
        }
        // Every third file is read under filters, anonymized every other time.
        if (round % 3 == 2)
            choices.Filters = {{"::1", "HOST.example"}, true, round % 2 == 1};
        const std::string expected = Outcome(path, 1, 1 << 20, choices);
        ExpectEveryChunkingAgrees(path, round, choices, expected, text);
        if (HasFatalFailure())
            return;
    }
}

// The field orders of the W3C logs below, which switch between them.
const char* const W3cOrders[] = {
    "#Fields: date time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes "
    "cs(User-Agent) cs(Referer)",
    "#Fields: time c-ip date sc-status cs-uri-stem sc-bytes",
    "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
    "cs(User-Agent) cs(Referer) sc-status sc-substatus sc-win32-status time-taken"};

// A line of W3C log under the field order `order`.
std::string W3cLine(std::size_t order, std::mt19937& random) {
    char date[16];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", 10 + static_cast<int>(random() % 2),
                  1 + static_cast<int>(random() % 28));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(random() % 24),
                  static_cast<int>(random() % 60), static_cast<int>(random() % 60));
    static const char* const stems[] = {"/", "/a.html", "/b.gif", "/c.zip", "/d.asp", "/e/"};
    const std::string ip = "10.0.1." + std::to_string(random() % 5);
    const std::string stem = stems[random() % 6];
    const std::string query = random() % 2 ? "-" : "x=1";
    const std::string status = random() % 3 == 0 ? "404" : random() % 5 == 0 ? "206" : "200";
    const std::string bytes = std::to_string(random() % 5000);
    const std::string agent = random() % 2 ? "Mozilla/5.0+(X11)" : "-";
    switch (order) {
    case 0:
        return std::string(date) + " " + time + " " + ip + " GET " + stem + " " + query + " " +
               status + " " + bytes + " " + agent + " http://r.example/";
    case 1:
        return std::string(time) + " " + ip + " " + date + " " + status + " " + stem + " " + bytes;
    default: {
        const std::string taken = random() % 4 == 0 ? "-" : std::to_string(random() % 900);
        return std::string(date) + " " + time + " 10.0.0.80 GET " + stem + " " + query + " 80 - " +
               ip + " " + agent + " - " + status + " 0 0 " + taken;
    }
    }
}

// One line of a log of `shape`, with now and then a line of the random mix above. Shapes:
// nginx's main format (combined and X-Forwarded-For), combined with a request time, the
// virtual host in front (with or without a port, of common or combined lines), and W3C
// extended, whose "#Fields:" lines change the field order (`order`) on the way.
std::string ShapedLine(int shape, std::size_t& order, std::mt19937& random) {
    if (random() % 10 == 0)
        return RandomLine(random);
    const std::string host = "10.0.0." + std::to_string(random() % 4);
    const std::string head = " - - " + NcsaTime(random) + " \"GET /" +
                             (random() % 2 ? "a.html" : "b.gif") + " HTTP/1.1\" " +
                             (random() % 3 == 0 ? "404" : "200") + " " +
                             std::to_string(random() % 3000);
    const std::string quoted = " \"http://r.example/\" \"curl/8\"";
    switch (shape) {
    case 0:
        return host + head + quoted + " \"203.0.113." + std::to_string(random() % 3) + "\"";
    case 1:
        return host + head + quoted + " 0.0" + std::to_string(random() % 100);
    case 2: {
        const std::string vhost = random() % 2 ? "www.example.com" : "example.org";
        const std::string port = random() % 2 ? ":" + std::to_string(80 + random() % 2) : "";
        return vhost + port + " " + host + head + (random() % 2 ? quoted : "");
    }
    default:
        switch (random() % 8) {
        case 0:
            order = random() % std::size(W3cOrders);
            return W3cOrders[order];
        case 1:
            return "#Date: 2024-10-01 00:00:00";
        default:
            return W3cLine(order, random);
        }
    }
}

TEST(ChunkedReadingTest, AgreesWithLineByLineOnEveryShape) {
    TTempDir dir;
    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
        const int shape = round % 4;
        std::size_t order = random() % std::size(W3cOrders);
        std::string text;
        if (shape == 3)
            text += std::string("#Software: Microsoft Internet Information Services 10.0\n") +
                    W3cOrders[order] + "\n";
        const int lines = 1 + static_cast<int>(random() % 200);
        for (int i = 0; i < lines; ++i)
            text += ShapedLine(shape, order, random) + (random() % 3 == 0 ? "\r\n" : "\n");
        const std::string path = dir.Write("s" + std::to_string(round) + ".log", text);
        TAnalysisStruct choices;
        choices.SessionMinutes = 30;
        const std::string expected = Outcome(path, 1, 1 << 20, choices);
        ExpectEveryChunkingAgrees(path, round, choices, expected, text);
        if (HasFatalFailure())
            return;
    }
}

// With and without filters: half the IPv4 addresses excluded, the robots left out, the
// addresses cut.
TEST(ChunkedReadingTest, AgreesOnTheRealLogs) {
    for (const char* name : {"elastic-apache_logs.log", "logparser-hackers-access.log"}) {
        const std::string path = RealLog(name);
        for (const bool filtered : {false, true}) {
            TAnalysisStruct choices;
            choices.SessionMinutes = 30;
            if (filtered)
                choices.Filters = {{"0.0.0.0/1"}, true, true};
            const std::string lineByLine = Outcome(path, 1, 1 << 20, choices);
            for (const unsigned threads : WorkerCounts)
                EXPECT_EQ(Outcome(path, threads, 64 << 10, choices), lineByLine)
                    << name << " " << threads << " workers" << (filtered ? ", filtered" : "");
        }
    }
}

// A compressed log gives what its text gives, in one member or several; a damaged or cut
// one stops where its text fails, read line by line and in chunks alike.
TEST(ChunkedReadingTest, CompressedLogsGiveWhatTheirTextGives) {
    TTempDir dir;
    const std::string text = ReadWholeFile(RealLog("logparser-hackers-access.log"));
    const std::string plain = Outcome(dir.Write("plain.log", text), 1, 1 << 20);
    const std::string gz = Gzip(text);
    const std::string twoMembers =
        Gzip(text.substr(0, 100000), {"-1"}) + Gzip(text.substr(100000), {"-9"});
    for (const auto& [name, bytes] :
         {std::pair<const char*, std::string>{"one.gz", gz}, {"two-members.gz", twoMembers}}) {
        const std::string path = dir.Write(name, bytes);
        EXPECT_EQ(Outcome(path, 1, 1 << 20), plain) << name;
        EXPECT_EQ(Outcome(path, 2, 64 << 10), plain) << name;
    }
    std::string damaged = gz;
    damaged[damaged.size() / 2] = static_cast<char>(~damaged[damaged.size() / 2]);
    for (const auto& [name, bytes] :
         {std::pair<const char*, std::string>{"cut.gz", gz.substr(0, gz.size() / 2)},
          {"damaged.gz", damaged}}) {
        const std::string path = dir.Write(name, bytes);
        const std::string lineByLine = Outcome(path, 1, 1 << 20);
        EXPECT_NE(lineByLine.find("The compressed file"), std::string::npos) << lineByLine;
        EXPECT_EQ(Outcome(path, 2, 64 << 10), lineByLine) << name;
        EXPECT_EQ(Outcome(path, 2, 1000), lineByLine) << name;
    }
    const std::string empty = Outcome(dir.Write("empty.gz", Gzip("")), 2, 64 << 10);
    EXPECT_NE(empty.find("\"TotalHits\": 0"), std::string::npos) << empty;
    EXPECT_NE(empty.find(" 0 (no error) left out 0"), std::string::npos) << empty;
}

TEST(ChunkedReadingTest, ALineTooLongIsRefusedTheSameWay) {
    TTempDir dir;
    const std::string good = "h - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n";
    std::string text = good + good;
    text += std::string(MaxLineBytes + 10, 'x') + "\n" + good;
    const std::string path = dir.Write("long.log", text);
    const std::string lineByLine = Outcome(path, 1, 1 << 20);
    EXPECT_NE(lineByLine.find("longer than 64 MB"), std::string::npos);
    EXPECT_NE(lineByLine.find("\"TotalHits\": 4"), std::string::npos) << "two files, two lines";
    EXPECT_EQ(Outcome(path, 2, 1 << 20), lineByLine);
}

} // namespace
