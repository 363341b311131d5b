// The filters of a run's lines: which hosts an item names, how an address is cut, and a small
// log worked by hand under each filter, line by line and in chunks at several worker counts.

#include "analysis/LineFilters.h"
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(LineFiltersTest, EachItemNamesItsHostsAlone) {
    struct TCase {
        const char* Item;
        const char* Host;
        bool Named;
    };
    const TCase cases[] = {
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.70", false},
        {"192.0.2.0/24", "192.0.2.255", true},
        {"192.0.2.0/24", "192.0.3.1", false},
        {"10.0.0.1/8", "10.200.0.1", true}, // the bits past the prefix do not matter
        {"192.0.2.0/24", "::ffff:192.0.2.9", true},
        {"0.0.0.0/0", "8.8.8.8", true},
        {"0.0.0.0/0", "2001:db8::1", false},
        {"2001:db8::/32", "2001:db8:ffff::1", true},
        {"2001:db8::/32", "[2001:db8::1]", true},
        {"2001:db8::/32", "2001:db9::1", false},
        {"2001:db8::1", "2001:0db8:0:0::1", true},
        {"[2001:db8::1]", "2001:db8::1", true},
        {"2001:db8:1::/48", "2001:db8:1:ffff::6", true},
        {"2001:db8:1::/48", "2001:db8:2::6", false},
        {"host.Example.com", "HOST.example.COM", true},
        {"host.example.com", "a.host.example.com", false},
        {"*.example.com", "a.b.EXAMPLE.com", true},
        {"*.example.com", "example.com", false},
        {"*.example.com", "badexample.com", false},
        {"example.com", "192.0.2.7", false},
        {"192.0.2.7", "host.example", false},
    };
    for (const TCase& c : cases) {
        // The item must be found readable first, otherwise a false from Names below could mean a
        // refused item rather than a host that does not match.
        EXPECT_FALSE(UnreadableHostItem({c.Item})) << c.Item;
        EXPECT_EQ(THostFilter({c.Item}).Names(c.Host), c.Named) << c.Item << " " << c.Host;
    }
    for (const char* bad : {"10.0.0.0/33", "2001:db8::/129", "10.0.0.300", "192.0.2.0/", "/24",
                            "10.0.0.0/8x", "host.example/8", "1:2:3", "*.", "*", "a..b", ".a",
                            "ex*ample.com", "a b", "é.example", ""})
        EXPECT_EQ(UnreadableHostItem({"192.0.2.1", bad}), bad) << bad;
    // Commas, semicolons, blanks, tabs and line ends all part the items, and a run of them, as in
    // ";\n" or "\t\r\n", yields no empty item between.
    EXPECT_EQ(HostListItems(" 10.0.0.0/8,a.example;\n*.b.example\t\r\n::1 "),
              (std::vector<std::string>{"10.0.0.0/8", "a.example", "*.b.example", "::1"}));
}

// IPv4 keeps its first three numbers and IPv6 its first three groups: 2001:db8:1:2::5 becomes
// 2001:db8:1::. A mapped address is cut in its IPv4 part, brackets stay around the result, and a
// name or "-" comes back unchanged.
TEST(LineFiltersTest, AnAddressIsCutToItsNetwork) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.77", "192.0.2.0"},
        {"2001:db8:1:2::5", "2001:db8:1::"},
        {"[2001:db8:abcd:ef::1]", "[2001:db8:abcd::]"},
        {"::ffff:192.0.2.77", "::ffff:192.0.2.0"},
        {"host.example", "host.example"},
        {"-", "-"},
    };
    // One buffer serves all the rows, so text left by an earlier address must not show in a later
    // result.
    std::string cut;
    for (const auto& [host, network] : cases)
        EXPECT_EQ(CutAddress(host, cut), network) << host;
    // In free text the addresses have to be found first. The time 13:55:36 has colons but is left
    // as it is, the full stop after the first IPv6 address stays outside it, and an address ending
    // in "::" is still taken whole.
    EXPECT_EQ(
        CutAddressesIn("192.0.2.77 - - [10/Oct/2026:13:55:36 +0000] \"GET /2001:db8:1:2::5.\" "
                       "2001:db8:1:2:3:4:5::"),
        "192.0.2.0 - - [10/Oct/2026:13:55:36 +0000] \"GET /2001:db8:1::.\" 2001:db8:1::");
}

// Nine lines, the last one's time unreadable: hosts of IPv4, of IPv6 and names, three robots
// (Googlebot, Bingbot, a crawler).
constexpr std::string_view HandLog =
    R"log(192.0.2.10 - - [10/Oct/2026:13:00:00 +0000] "GET /index.html HTTP/1.1" 200 100 "-" "Mozilla/5.0 Firefox/120.0"
192.0.2.10 - - [10/Oct/2026:13:05:00 +0000] "GET /b.gif HTTP/1.1" 200 50 "-" "Mozilla/5.0 Firefox/120.0"
192.0.2.99 - - [10/Oct/2026:13:10:00 +0000] "GET /index.html HTTP/1.1" 200 100 "-" "Googlebot/2.1 (+http://www.google.com/bot.html)"
10.1.2.3 - - [10/Oct/2026:13:20:00 +0000] "GET /a.html HTTP/1.1" 404 0 "-" "Mozilla/5.0 Firefox/120.0"
2001:db8:1:2::5 - - [10/Oct/2026:14:00:00 +0000] "GET /index.html HTTP/1.1" 200 300 "-" "Mozilla/5.0 Firefox/120.0"
2001:db8:1:ffff::6 - - [10/Oct/2026:14:01:00 +0000] "GET /index.html HTTP/1.1" 200 300 "-" "Mozilla/5.0 (compatible; bingbot/2.0)"
crawler.EXAMPLE.com - - [10/Oct/2026:15:00:00 +0000] "GET /x.html HTTP/1.1" 200 10 "-" "SomeCrawler/1.0"
www.example.org - - [10/Oct/2026:15:30:00 +0000] "GET /index.html HTTP/1.1" 200 20 "-" "Mozilla/5.0 Firefox/120.0"
192.0.2.10 - - [99/Oct/2026:15:40:00 +0000] "GET /c.html HTTP/1.1" 200 20 "-" "Mozilla/5.0 Firefox/120.0"
)log";

// The outcome of one reading, filled by ReadUnder. Text() turns it into one string, so two
// readings can be compared in full without naming each figure.
struct TRead {
    TAnalysisStruct Info;
    TDetailTables Tables;
    TFileAnalysis File;

    // Everything read, as JSON, with the lines left out.
    std::string Text() const {
        TAnalysisStruct info = Info;
        // The report date is no result of the log, so it is blanked in a copy and takes no part in
        // the comparison.
        info.ReportDate.clear();
        std::string out;
        AppendResultsJson(out, info);
        AppendDetailsJson(out, Tables);
        for (const TLeftOutLine& line : File.LeftOut.First)
            out += "\n" + line.Message + " " + line.Text;
        return out;
    }
};

// Fills `got` in place; the options hold a pointer to its tables, so it must live through the
// call. Callers pass a fresh TRead for each reading, which keeps the figures of one case out of
// the next.
void ReadUnder(const std::string& path, const TLineFilters& filters, unsigned threads,
               std::size_t chunkBytes, TRead& got) {
    got.Info.SessionMinutes = 30;
    got.Info.Filters = filters;
    TReadOptions options;
    options.Tables = &got.Tables;
    options.Threads = threads;
    options.ChunkBytes = chunkBytes;
    got.File = AnalyseLogFile(got.Info, path, options);
}

// Copies the keys into an ordered map, so the comparison does not depend on the order in which the
// table walks its rows.
std::map<std::string, std::int64_t> HitsOf(const TTrafficTable& table) {
    std::map<std::string, std::int64_t> hits;
    table.ForEach([&](std::string_view key, const TTraffic& traffic) {
        hits[std::string(key)] = traffic.Hits;
    });
    return hits;
}

TEST(LineFiltersTest, AHandWorkedLogUnderEachFilter) {
    TTempDir folder;
    const std::string path = folder.Write("hand.log", HandLog);
    // Hits, Excluded and Robots add up to the eight readable lines in each case, as in 3 + 4 + 1
    // for the networks and robots together. RobotRows is the number of robots in the table of
    // those counted, not of those filtered out.
    struct TCase {
        const char* Name;
        TLineFilters Filters;
        std::int64_t Hits, Excluded, Robots, Visits;
        std::map<std::string, std::int64_t> Hosts;
        std::size_t RobotRows;
    };
    const std::vector<TCase> cases = {
        {"none",
         {},
         8,
         0,
         0,
         7,
         {{"10.1.2.3", 1},
          {"192.0.2.10", 2},
          {"192.0.2.99", 1},
          {"2001:db8:1:2::5", 1},
          {"2001:db8:1:ffff::6", 1},
          {"crawler.EXAMPLE.com", 1},
          {"www.example.org", 1}},
         3},
        {"networks",
         {{"10.0.0.0/8", "2001:db8:1::/48", "*.example.com"}},
         4,
         4,
         0,
         3,
         {{"192.0.2.10", 2}, {"192.0.2.99", 1}, {"www.example.org", 1}},
         1},
        {"addresses and names",
         {{"192.0.2.10", "[2001:db8:1:2::5]", "WWW.EXAMPLE.ORG"}},
         4,
         4,
         0,
         4,
         {{"10.1.2.3", 1},
          {"192.0.2.99", 1},
          {"2001:db8:1:ffff::6", 1},
          {"crawler.EXAMPLE.com", 1}},
         3},
        {"robots",
         {{}, true},
         5,
         0,
         3,
         4,
         {{"10.1.2.3", 1}, {"192.0.2.10", 2}, {"2001:db8:1:2::5", 1}, {"www.example.org", 1}},
         0},
        // A line of a host excluded counts as such, a robot's or not.
        {"networks and robots",
         {{"10.0.0.0/8", "2001:db8:1::/48", "*.example.com"}, true},
         3,
         4,
         1,
         2,
         {{"192.0.2.10", 2}, {"www.example.org", 1}},
         0},
        // The hosts of one network are one host, of one visit.
        {"anonymized",
         {{}, false, true},
         8,
         0,
         0,
         5,
         {{"10.1.2.0", 1},
          {"192.0.2.0", 3},
          {"2001:db8:1::", 2},
          {"crawler.EXAMPLE.com", 1},
          {"www.example.org", 1}},
         3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRead got;
        ReadUnder(path, c.Filters, 1, 1 << 20, got);
        EXPECT_EQ(got.Info.TotalHits, c.Hits);
        EXPECT_EQ(got.Info.ExcludedHits, c.Excluded);
        EXPECT_EQ(got.Info.RobotHits, c.Robots);
        EXPECT_EQ(got.Info.LeftOutLines, 1);
        EXPECT_EQ(got.Info.TotalVisits, c.Visits);
        EXPECT_EQ(HitsOf(got.Tables.Hosts), c.Hosts);
        EXPECT_EQ(got.Tables.Robots.size(), c.RobotRows);
        // The days and hours hold the hits the figures do.
        std::int64_t hours = 0;
        for (const std::int64_t hits : got.Tables.Hours)
            hours += hits;
        EXPECT_EQ(hours, c.Hits);
        // Must stop the test on failure, since the next line dereferences begin(). All the
        // readable lines are of 10 October.
        ASSERT_EQ(got.Tables.Days.size(), 1u);
        EXPECT_EQ(got.Tables.Days.begin()->second.Hits, c.Hits);
        const std::string text = got.Text();
        // No full address of the log survives an anonymized reading, not in the line left out
        // either.
        if (c.Filters.Anonymize) {
            for (const char* address :
                 {"192.0.2.10", "192.0.2.99", "10.1.2.3", "2001:db8:1:2::5", "2001:db8:1:ffff::6"})
                EXPECT_EQ(text.find(address), std::string::npos) << address << "\n" << text;
        }
        // A line has some 110 bytes, so chunks of 200 bytes part the log, and hosts and visits
        // have to be joined again from the pieces. Sixteen workers are more than the log has
        // lines, so some may find nothing to do.
        for (const unsigned threads : {2u, 16u}) {
            TRead chunked;
            ReadUnder(path, c.Filters, threads, 200, chunked);
            EXPECT_EQ(chunked.Text(), text) << threads << " workers";
        }
    }
}

} // namespace
