/*
 * Checks the detail tables from several sides: what a log read adds to them, how they merge, save
 * and load, how the top entries are picked, and how agents and keys are classified and hashed. The
 * log tests write small files to a temporary folder, pass them through AnalyseLogFile into the
 * tables of one TRun, and look at the tables or at their JSON. Tables accumulate over the files
 * read into the same run. The other tests fill tables directly or call the classifying and hashing
 * functions with prepared input, without a log.
 */
#include "analysis/DetailTables.h"
#include "analysis/DetailCollector.h"

#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "core/BinaryData.h"
#include "core/Counts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// One run's settings and tables, kept together so that several files can be read into the same
// totals. A fresh TRun starts a separate count, which the merge test relies on.
struct TRun {
    TAnalysisStruct Info;
    TDetailTables Tables;
};

// Adds the file's figures to what the run already holds. The return type must stay void, since a
// failing ASSERT returns from the function; it leaves only this helper, and the calling test goes
// on.
void AnalyseInto(TRun& run, const TTempDir& dir, const std::string& name, const std::string& text) {
    const TFileAnalysis result = AnalyseLogFile(run.Info, dir.Write(name, text), &run.Tables);
    ASSERT_FALSE(result.Error) << *result.Error;
}

// A missing key reads as 0, so a test can check that something was not counted without meeting a
// null pointer. An entry with 0 hits looks the same as no entry.
std::int64_t Hits(const TTrafficTable& table, std::string_view key) {
    const TTraffic* found = table.Find(key);
    return found == nullptr ? 0 : found->Hits;
}

// The first two lines are one second apart on either side of midnight, and the third comes from a
// second file but belongs to the second day.
TEST(DetailTablesTest, DaysAndHoursAcrossMidnightAndFiles) {
    TTempDir dir;
    TRun run;
    AnalyseInto(run, dir, "a.log",
                "h1 - - [09/Oct/2000:23:59:59 +0000] \"GET /a.html HTTP/1.0\" 200 10\n"
                "h2 - - [10/Oct/2000:00:00:00 +0000] \"GET /b.gif HTTP/1.0\" 200 20\n");
    AnalyseInto(run, dir, "b.log",
                "h1 - - [10/Oct/2000:00:30:00 +0000] \"GET /c/ HTTP/1.0\" 404 -\n");
    // Stops the test here if there are not two days, since begin() and rbegin() below are
    // dereferenced unchecked.
    ASSERT_EQ(run.Tables.Days.size(), 2u);
    // The days are in ascending order, so begin() is 9 October and rbegin() is 10 October.
    const TTraffic& first = run.Tables.Days.begin()->second;
    const TTraffic& second = run.Tables.Days.rbegin()->second;
    EXPECT_EQ(first.Hits, 1);
    EXPECT_EQ(first.PageViews, 1);
    EXPECT_EQ(first.Bytes, 10);
    EXPECT_EQ(second.Hits, 2);
    // The page is /c/, which counts even though its status is 404; /b.gif is a hit but no page
    // view.
    EXPECT_EQ(second.PageViews, 1);
    // The size "-" of the 404 line adds nothing, so the day keeps the 20 bytes of /b.gif.
    EXPECT_EQ(second.Bytes, 20);
    EXPECT_EQ(run.Tables.Hours[23], 1);
    // An hour is summed over days and files: 00:00:00 of a.log and 00:30:00 of b.log both land in
    // slot 0.
    EXPECT_EQ(run.Tables.Hours[0], 2);
    EXPECT_EQ(Hits(run.Tables.NotFound, "/c/"), 1);
    EXPECT_EQ(Hits(run.Tables.Statuses, "404"), 1);
    EXPECT_EQ(Hits(run.Tables.Statuses, "200"), 2);
    // Paths holds one table for each file kind, so a path has to be looked up under the kind its
    // name gives it.
    EXPECT_EQ(Hits(run.Tables.Paths[static_cast<int>(TFileKind::Image)], "/b.gif"), 1);
    EXPECT_EQ(run.Tables.Hosts.size(), 2u);
    EXPECT_EQ(run.Tables.Hosts.Find("h1")->Hits, 2);
    // h1 has a hit in each file, 10 bytes from the first and "-" from the second.
    EXPECT_EQ(run.Tables.Hosts.Find("h1")->Bytes, 10);
}

TEST(DetailTablesTest, ReferrerAndAgentAsWrittenEvenWithBrackets) {
    TTempDir dir;
    TRun run;
    // Three lines with three agents: a robot without a referrer, a browser whose referrer holds
    // escaped quotes, and an old browser with brackets in its name.
    AnalyseInto(run, dir, "c.log",
                "h - - [10/Oct/2000:13:55:37 -0700] \"GET /x HTTP/1.1\" 200 5 \"-\" "
                "\"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)\"\n"
                "h - - [10/Oct/2000:13:55:38 -0700] \"GET /x HTTP/1.1\" 200 5 \"a \\\"q\\\" b\" "
                "\"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0\"\n"
                // Brackets in a quoted agent are characters of it.
                "h - - [10/Oct/2000:13:55:36 -0700] \"GET /x?q=1 HTTP/1.1\" 200 5 "
                "\"http://example.com/start.html\" \"Mozilla/4.08 [en] (Win98; I ;Nav)\"\n");
    EXPECT_EQ(Hits(run.Tables.Agents, "Mozilla/4.08 [en] (Win98; I ;Nav)"), 1);
    EXPECT_EQ(Hits(run.Tables.Referrers, "http://example.com/start.html"), 1);
    // The key keeps the backslashes of the log; the escaped quotes neither end the field nor get
    // unescaped.
    EXPECT_EQ(Hits(run.Tables.Referrers, "a \\\"q\\\" b"), 1);
    EXPECT_EQ(run.Tables.Referrers.size(), 2u) << "\"-\" is no referrer";
    EXPECT_EQ(Hits(run.Tables.Robots, "Googlebot"), 1);
    EXPECT_EQ(Hits(run.Tables.Browsers, "Firefox"), 1);
    // Mozilla/4.08 names no browser known to the list, so it falls to the general family. The
    // robot's agent also begins with Mozilla but is not counted here, which is why the figure is
    // 1.
    EXPECT_EQ(Hits(run.Tables.Browsers, "Other Mozilla"), 1);
    EXPECT_EQ(Hits(run.Tables.Systems, "Windows"), 1);
    EXPECT_EQ(Hits(run.Tables.Systems, "Linux"), 1);
    // The query is cut off before counting, so /x?q=1 joins the two plain requests for /x.
    EXPECT_EQ(Hits(run.Tables.Paths[static_cast<int>(TFileKind::Other)], "/x"), 3);
    EXPECT_EQ(Hits(run.Tables.BrowserVersions, "Firefox 121"), 1);
    EXPECT_EQ(Hits(run.Tables.BrowserVersions, "Other Mozilla"), 1);
    EXPECT_EQ(Hits(run.Tables.SystemVersions, "Windows 98"), 1);
    EXPECT_EQ(Hits(run.Tables.SystemVersions, "Linux"), 1);
    EXPECT_EQ(run.Tables.BrowserVersions.size(), 2u) << "a robot has no version";
}

// Every entry of a table, most hits first: "key hits pageViews bytes".
std::vector<std::string> Entries(const TTrafficTable& table) {
    std::vector<std::string> entries;
    // Passing the table's own size as the limit returns all entries. Equal hits come in key order,
    // so the rows can be compared as a fixed list.
    for (const auto& [key, traffic] : TopEntries(table, table.size()))
        entries.push_back(std::string(key) + " " + std::to_string(traffic.Hits) + " " +
                          std::to_string(traffic.PageViews) + " " + std::to_string(traffic.Bytes));
    return entries;
}

// The method and protocol of each request as written ("none" for a request without one), the
// methods of each page, the user of each line but "-", from an NCSA log and a W3C one.
TEST(DetailTablesTest, MethodsProtocolsPagesByMethodAndUsers) {
    TTempDir dir;
    TRun run;
    // The lines mix the cases that are easily confused: a POST and a GET of one page, a query on a
    // page, an unknown method, a full URL as target, a request without protocol, and "-" for no
    // request at all.
    AnalyseInto(run, dir, "ncsa.log",
                "h1 - alice [10/Oct/2000:13:55:36 +0000] \"GET /index.html HTTP/1.1\" 200 100\n"
                "h1 - alice [10/Oct/2000:13:55:37 +0000] \"POST /login.php HTTP/1.1\" 302 10\n"
                "h2 - - [10/Oct/2000:13:55:38 +0000] \"POST /login.php?next=/ HTTP/1.1\" 200 20\n"
                "h2 - - [10/Oct/2000:13:55:39 +0000] \"GET /login.php HTTP/2.0\" 200 30\n"
                "h3 - <script>x</script> [10/Oct/2000:13:55:40 +0000] \"BREW /pot.png HTTP/1.1\" "
                "418 5\n"
                "h3 - - [10/Oct/2000:13:55:41 +0000] \"OPTIONS rtsp://cam/live RTSP/1.0\" 200 0\n"
                "h4 - bob [10/Oct/2000:13:55:42 +0000] \"GET /old.html\" 200 50\n"
                "h4 - - [10/Oct/2000:13:55:43 +0000] \"-\" 400 0\n");
    // Read into the same run, so its rows add to those of the NCSA log. Its "-" under cs-version
    // must count as "none" and its "-" under cs-username as no user.
    AnalyseInto(run, dir, "w3c.log",
                "#Fields: date time c-ip cs-username cs-method cs-uri-stem sc-status sc-bytes "
                "cs-version\n"
                "2000-10-10 13:55:44 h5 carol PUT /up.html 201 7 HTTP/1.1\n"
                "2000-10-10 13:55:45 h5 - GET /up.html 200 8 -\n");
    using TRows = std::vector<std::string>;
    // GET sums 100 + 30 + 50 + 8 = 188 bytes over both files. Among the methods with one hit the
    // byte order of the key decides, so "none" in small letters comes after the capitals, whatever
    // the bytes.
    EXPECT_EQ(Entries(run.Tables.Methods), (TRows{"GET 4 4 188", "POST 2 2 30", "BREW 1 0 5",
                                                  "OPTIONS 1 0 0", "PUT 1 1 7", "none 1 0 0"}));
    // The three requests without a protocol are /old.html, the "-" request and the W3C line with
    // "-": 50 + 0 + 8 = 58 bytes, two of them pages.
    EXPECT_EQ(Entries(run.Tables.Protocols),
              (TRows{"HTTP/1.1 5 4 142", "none 3 2 58", "HTTP/2.0 1 1 30", "RTSP/1.0 1 0 0"}));
    // Only page views enter this table, so BREW /pot.png, the OPTIONS request and "-" have no row.
    // POST /login.php joins the redirected request and the one with a query: 10 + 20 = 30 bytes.
    EXPECT_EQ(Entries(run.Tables.PageMethods),
              (TRows{"POST /login.php 2 2 30", "GET /index.html 1 1 100", "GET /login.php 1 1 30",
                     "GET /old.html 1 1 50", "GET /up.html 1 1 8", "PUT /up.html 1 1 7"}));
    // A user name is held exactly as logged, markup included; the lines with "-" have no row.
    EXPECT_EQ(Entries(run.Tables.Users),
              (TRows{"alice 2 2 110", "<script>x</script> 1 0 5", "bob 1 1 50", "carol 1 1 7"}));
}

// The second line is sound up to its size, "x". Its host, hour, status, path, referrer and agent
// are all its own, so any part of it counted before the line was refused would show up below.
TEST(DetailTablesTest, ALeftOutLineIsInNoTable) {
    TTempDir dir;
    TRun run;
    const TFileAnalysis result = AnalyseLogFile(
        run.Info,
        dir.Write("bad.log", "h - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 5\n"
                             "g - - [10/Oct/2000:14:55:36 -0700] \"GET /b.gif HTTP/1.0\" 404 x "
                             "\"http://r.example/\" \"agent\"\n"),
        &run.Tables);
    // A line that does not read is no error of the file: reading goes on, and the line is only
    // counted in LeftOut.
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(result.LeftOut.Count, 1u);
    EXPECT_EQ(run.Tables.Days.begin()->second.Hits, 1);
    EXPECT_EQ(run.Tables.Hours[14], 0);
    EXPECT_EQ(Hits(run.Tables.Hosts, "g"), 0);
    EXPECT_EQ(Hits(run.Tables.Statuses, "404"), 0);
    EXPECT_EQ(Hits(run.Tables.Paths[static_cast<int>(TFileKind::Image)], "/b.gif"), 0);
    // The first line has no referrer or agent field, so an entry here could come only from the
    // line left out.
    EXPECT_EQ(run.Tables.Referrers.size(), 0u);
    EXPECT_EQ(run.Tables.Agents.size(), 0u);
}

TEST(DetailTablesTest, TopEntriesAreExactWithManyDistinctKeys) {
    TDetailTables tables;
    TTrafficTable& hosts = tables.Hosts;
    // The remainder gives each hit count from 0 to 999 to exactly 50 keys.
    for (int i = 0; i < 50000; ++i)
        hosts["host" + std::to_string(i)].Hits = i % 1000;
    // Added last, so a selection that looked at just part of the table would be likely to miss it.
    hosts["winner"].Hits = 5000;
    const auto top = TopEntries(hosts, TopEntryCount);
    // The hit counts expected below hold up to a limit of 101 entries: the winner, 50 keys with
    // 999 hits and 50 with 998. A larger TopEntryCount would also bring in keys with 997.
    ASSERT_EQ(top.size(), TopEntryCount);
    EXPECT_EQ(top[0].first, "winner");
    // Fifty keys have 999 hits, the rest of the top has 998.
    for (std::size_t i = 1; i < top.size(); ++i)
        EXPECT_EQ(top[i].second.Hits, i <= 50 ? 999 : 998) << i;
    // Ties are ordered as text, not by number: host10999 comes before host1999 because '0' sorts
    // before '9', and before host999 because '1' does.
    EXPECT_EQ(top[1].first, "host10999") << "ties in key order";
}

// A key of a flood of bytes is held and written cut, never inside a UTF-8 letter, with its
// length; floods that differ only past the cut stay apart, and an agent's family is that of
// the agent as held. A key of the longest written length stays whole.
TEST(DetailTablesTest, KeysPastTheWrittenLengthAreHeldCut) {
    // The single "x" shifts the two-byte letters by one. With "Firefox/1 " in front, they begin at
    // offsets 11, 13, 15 and so on, so an even limit falls between the two bytes of a letter.
    std::string flood = "x";
    for (std::size_t i = 0; i < WrittenKeyBytes; ++i)
        flood += "\xC3\xA9"; // e acute: a cut at the limit would fall inside one
    // Exactly as long as the limit, the longest key that must be written whole.
    const std::string whole(WrittenKeyBytes, 'a');
    const std::string firefox = "Firefox/1 " + flood;
    // Googlebot stands before the cut, so the held agent still shows the robot. Firefox stands
    // past it and must not add to the browsers, which count 2 hits from the other agent alone.
    const std::string robot = "Googlebot " + flood + " and past the cut, Firefox/2";
    const auto line = [](const std::string& path, const std::string& agent) {
        return "h - - [10/Oct/2000:13:55:36 -0700] \"GET " + path + " HTTP/1.0\" 200 5 \"-\" \"" +
               agent + "\"\n";
    };
    TTempDir dir;
    TRun run;
    // The first two lines are equal and must share one entry. The third path differs from them
    // only in its last character, far past the cut, and still needs an entry of its own.
    AnalyseInto(run, dir, "flood.log",
                line("/" + flood, firefox) + line("/" + flood, firefox) +
                    line("/" + flood + "2", robot) + line("/a", whole));
    const TTrafficTable& agents = run.Tables.Agents;
    // Three agents from four lines: the repeated Firefox one, the robot and the one of the longest
    // whole length.
    ASSERT_EQ(agents.size(), 3u);
    EXPECT_EQ(run.Tables.Paths[static_cast<int>(TFileKind::Other)].size(), 3u);
    EXPECT_EQ(Hits(run.Tables.Browsers, "Firefox"), 2);
    EXPECT_EQ(Hits(run.Tables.Robots, "Googlebot"), 1);
    // What is held may exceed the written length only by the tail, so memory for a key stays
    // bounded however long the logged text is.
    agents.ForEach([](std::string_view key, const TTraffic&) {
        EXPECT_LE(key.size(), WrittenKeyBytes + HeldKeyTail);
    });
    std::string json;
    AppendDetailsJson(json, run.Tables);
    std::string scratch;
    const std::string held(HeldKey(firefox, scratch));
    const std::string cut = WrittenKey(held);
    // The limit falls after the first byte of a letter, so the cut moves back by one byte; the 3
    // are the dots added to show that the key was cut.
    EXPECT_EQ(cut.size(), WrittenKeyBytes - 1 + 3) << "cut before the letter the limit splits";
    EXPECT_TRUE(cut.ends_with("\xC3\xA9..."));
    // The held key still gives the length of the full agent, although most of its text is gone.
    EXPECT_EQ(KeyBytes(held), firefox.size());
    // A cut key is followed by keyBytes with its full length. The whole key checked next goes
    // straight on to its hits, so readers of the JSON can tell the two apart.
    EXPECT_NE(json.find("{\"key\": \"" + cut +
                        "\", \"keyBytes\": " + std::to_string(firefox.size()) + ", \"hits\": 2"),
              std::string::npos);
    EXPECT_NE(json.find("{\"key\": \"" + whole + "\", \"hits\": 1"), std::string::npos);
    EXPECT_EQ(json.find(flood), std::string::npos);
}

TEST(DetailTablesTest, MergeEqualsOneTable) {
    TTempDir dir;
    // The two lines differ in host, day and status but share the path, so the merge has to add up
    // an existing key as well as take over new ones.
    const std::string a = "h - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 5\n";
    const std::string b = "k - - [11/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 404 7\n";
    TRun whole;
    AnalyseInto(whole, dir, "ab.log", a + b);
    TRun first, second;
    AnalyseInto(first, dir, "a.log", a);
    AnalyseInto(second, dir, "b.log", b);
    // The visit gap must come from the same SessionMinutes the tables were read with, or the
    // merged visits could differ from those of a single reading.
    first.Tables.Merge(second.Tables, VisitGapSeconds(first.Info.SessionMinutes));
    std::string merged, single;
    AppendDetailsJson(merged, first.Tables);
    AppendDetailsJson(single, whole.Tables);
    EXPECT_EQ(merged, single);
}

// A count of a table is a sum over many lines or tables (a family over its agents, a merge,
// an estimate's bounds): up to 2^63 - 1 it is exact, past it the run ends with the message
// instead of a wrapped count.
TEST(DetailTablesTest, ATableCountNearTheLargest64BitValue) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::string firefox = "Mozilla/5.0 (X11; Linux x86_64) Firefox/";
    TDetailTables tables;
    // The values are hits, page views and bytes. The two agents belong to one family, whose bytes
    // come to (most - 1) + 1 = most, the largest sum that still fits.
    tables.Agents.Add(firefox + "98", {1, 0, most - 1});
    tables.Agents.Add(firefox + "99", {1, 0, 1});
    // The browser table is worked out from the agent table, so this has to come after the agents
    // are added.
    AddAgentFamilies(tables);
    const auto browsers = TopEntries(tables.Browsers, 1);
    ASSERT_EQ(browsers.size(), 1u);
    EXPECT_EQ(browsers[0].first, "Firefox");
    EXPECT_EQ(browsers[0].second.Bytes, most);
    EXPECT_EQ(browsers[0].second.Hits, 2);
    // Saved and read back whole, as a partial result holds it.
    TDataWriter out;
    tables.Save(out);
    TDetailTables loaded;
    // The reader works on the data of `out`, so `out` has to outlive the loading.
    TDataReader in(out.Data());
    loaded.Load(in);
    std::string saved, read;
    AppendDetailsJson(saved, tables);
    AppendDetailsJson(read, loaded);
    EXPECT_EQ(read, saved);

    // One byte more for the family: each agent still fits by itself, and only their sum passes the
    // limit.
    tables.Agents.Add(firefox + "100", {1, 0, 1});
    TDetailTables families;
    // Only the agents are taken into fresh tables, because `tables` already holds the families
    // added above and would not start from zero.
    families.Agents.Merge(tables.Agents);
    // Caught by hand rather than with EXPECT_THROW, since the message is checked too: it has to
    // name the limit and the count that passed it.
    try {
        AddAgentFamilies(families);
        ADD_FAILURE() << "the family's bytes wrapped";
    } catch (const ECountOverflow& error) {
        EXPECT_NE(std::string(error.what()).find("9,223,372,036,854,775,807"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("the bytes of a detail table"), std::string::npos)
            << error.what();
    }
    // Here the sum of a single key overflows: Firefox 98 has most - 1 bytes on both sides.
    EXPECT_THROW(tables.Agents.Merge(families.Agents), ECountOverflow);

    // An estimate's bytes bound stops at the range, which no key's bytes can pass.
    TTrafficTable estimated;
    estimated.MarkEstimate(4, most / 2);
    EXPECT_EQ(estimated.BytesError(), most);
}

TEST(RequestPathTest, Table) {
    // Only what follows the "?" is dropped. A scheme and host stay in the path, and a target that
    // is no path at all comes back unchanged, the empty one included.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.gif?x=1", "/a/b.gif"},
        {"/", "/"},
        {"http://host.example/a?b", "http://host.example/a"},
        {"sip:nm", "sip:nm"},
        {"", ""},
        {"junk", "junk"}};
    for (const auto& [target, path] : cases)
        EXPECT_EQ(RequestPath(target), path) << target;
}

} // namespace

namespace {

// Keys prepared to share their slot bits under one seed (as a log written against fixed
// constants would be) spread out under the seed of this process, and two seeds hash alike
// nowhere: nobody who writes a log can know which keys will pile up.
TEST(TrafficTableTest, PreparedCollisionsDoNotCarryOverToTheProcessSeed) {
    constexpr std::uint64_t KnownSeed = 0;
    // Twelve bits, which makes 4096 different slots.
    constexpr std::uint64_t SlotBits = 0xFFF;
    std::vector<std::string> colliding;
    // The loop runs until 64 keys are found, not up to a fixed number. About one key in 4096 has
    // these bits at zero, so it tries some 262,000 keys.
    for (int i = 0; colliding.size() < 64; ++i) {
        std::string key = "Mozilla/5.0 (flood " + std::to_string(i) + ")";
        if ((TTrafficTable::HashOf(key, KnownSeed) & SlotBits) == 0)
            colliding.push_back(std::move(key));
    }
    // With 64 keys there are 64 * 63 / 2 = 2016 pairs, and at 4096 slots about half a pair is
    // expected to collide. The seed changes between processes, so the bound below leaves room for
    // chance.
    std::set<std::uint64_t> slots;
    for (const std::string& key : colliding) {
        EXPECT_NE(TTrafficTable::HashOf(key), TTrafficTable::HashOf(key, KnownSeed)) << key;
        slots.insert(TTrafficTable::HashOf(key) & SlotBits);
    }
    // 64 keys in 4096 slots: by chance a handful share one at the most.
    EXPECT_GE(slots.size(), 56u);

    // The table keeps every key apart whatever their hashes.
    TTrafficTable table;
    // Indexing creates the entry on first use. Were two keys taken for one, the size would fall
    // below 64 and a key would show 2 hits.
    for (const std::string& key : colliding)
        table[key].Hits += 1;
    EXPECT_EQ(table.size(), colliding.size());
    for (const std::string& key : colliding)
        EXPECT_EQ(table.Find(key)->Hits, 1);
}

// The first family of the list whose marker the agent holds, whatever the letter case and
// wherever the marker stands; a robot has no browser or system.
TEST(AgentFamiliesTest, TheFirstMarkerOfTheListWins) {
    // An empty string means no family. The order of the list decides, not the place in the agent:
    // bingbot stands first in the second case, yet Googlebot wins. Named robots also come before
    // general markers, so "spider yandex" is YandexBot and not "Other robot". The Edge agent names
    // Chrome and Safari as well.
    const struct {
        std::string_view Agent;
        std::string_view Robot;
        std::string_view Browser;
        std::string_view System;
    } cases[] = {
        {"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "Googlebot",
         "", ""},
        {"Mozilla/5.0 (compatible; bingbot/2.0) Googlebot", "Googlebot", "", ""},
        {"Baiduspider-render/2.0", "Baiduspider", "", ""},
        {"spider yandex", "YandexBot", "", ""},
        {"AppleBotX", "Applebot", "", ""},
        {"duckduckgo-favicons-bot", "Other robot", "", ""},
        {"my-robot/1.0 semrush", "Other robot", "", ""},
        {"WebCrawler", "Other robot", "", ""},
        {"a spider", "Other robot", "", ""},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0 Safari/537.36 Edg/120.0",
         "", "Edge", "Windows"},
        {"curl/8.5.0", "", "curl", "Other"},
    };
    for (const auto& expected : cases) {
        const TAgentFamily family = ClassifyAgent(expected.Agent);
        EXPECT_EQ(family.Robot, expected.Robot) << expected.Agent;
        EXPECT_EQ(family.Browser, expected.Browser) << expected.Agent;
        EXPECT_EQ(family.System, expected.System) << expected.Agent;
    }
}

// The browser's major version and the system's version as its family names it; a family
// whose agent gives no version that reads is named alone.
TEST(AgentFamiliesTest, VersionsAsTheFamiliesNameThem) {
    // The cases cover where a version may hide: Opera/9.80 takes 12 from Version/12.14, and
    // Trident takes 11 from rv:11.0. Systems keep as many parts as their names use: 10_15_7 gives
    // macOS 10.15, but 14.2 gives macOS 14. An empty version or one of twenty digits leaves the
    // name alone.
    const struct {
        std::string_view Agent;
        std::string_view Browser;
        std::string_view System;
    } cases[] = {
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0",
         "Firefox 121", "Windows 10"},
        {"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.6099.109 Safari/537.36",
         "Chrome 120", "Windows 7"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0 Safari/537.36 Edg/120.0.2210.91",
         "Edge 120", "Windows 10"},
        {"Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 "
         "Safari/537.36 OPR/105.0.0.0",
         "Opera 105", "Windows 10"},
        {"Opera/9.80 (Windows NT 6.0) Presto/2.12.388 Version/12.14", "Opera 12", "Windows Vista"},
        {"Mozilla/5.0 (Windows NT 6.3; Trident/7.0; rv:11.0) like Gecko", "Internet Explorer 11",
         "Windows 8.1"},
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)", "Internet Explorer 6",
         "Windows XP"},
        {"Mozilla/5.0 (compatible; MSIE 10.0; Windows Phone 8.0; Trident/6.0; IEMobile/10.0)",
         "Internet Explorer 10", "Windows Phone 8.0"},
        {"Mozilla/4.08 [en] (Win98; I ;Nav)", "Other Mozilla", "Windows 98"},
        {"Mozilla/5.0 (Windows NT 4.0)", "Other Mozilla", "Windows NT 4.0"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, "
         "like Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
         "Safari 17", "iOS 17.1"},
        {"Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "CriOS/119.0.6045.169 Mobile/15E148 Safari/604.1",
         "Chrome 119", "iOS 16.6"},
        {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.6099.43 Mobile Safari/537.36",
         "Chrome 120", "Android 14"},
        {"Mozilla/5.0 (Android 8.1.0; Mobile; rv:68.0) Gecko/68.0 Firefox/68.0", "Firefox 68",
         "Android 8.1"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
         "Gecko) Version/17.2 Safari/605.1.15",
         "Safari 17", "macOS 10.15"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14.2; rv:121.0) Gecko/20100101 Firefox/121.0",
         "Firefox 121", "macOS 14"},
        {"Mozilla/5.0 (X11; CrOS x86_64 15633.69.0) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/119.0.6045.212 Safari/537.36",
         "Chrome 119", "Chrome OS"},
        {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Safari/605.1.15", "Safari", "macOS"},
        {"Mozilla/5.0 (X11; Linux x86_64) Firefox/", "Firefox", "Linux"},
        {"Mozilla/5.0 Firefox/12345678901234567890", "Firefox", "Other"},
        {"curl/8.4.0", "curl 8", "Other"},
        {"Wget/1.21.2", "Wget 1", "Other"},
        {"python-requests/2.31.0", "Python", "Other"},
        {"Googlebot/2.1 (Windows NT 10.0) Chrome/120", "", ""},
    };
    for (const auto& expected : cases) {
        // The versions build on the family, so the agent is classified first. For a robot both
        // names stay empty, even if its agent mentions Windows and Chrome.
        const TAgentVersions versions =
            AgentVersions(expected.Agent, ClassifyAgent(expected.Agent));
        EXPECT_EQ(versions.Browser, expected.Browser) << expected.Agent;
        EXPECT_EQ(versions.System, expected.System) << expected.Agent;
    }
}

// Under fixed words, a key whose last block (or any block) begins with the word its bytes
// are mixed with zeroes a product and drops all that came before, whatever the seed: keys
// made so hash alike. Under the words of this process they are as apart as any.
TEST(TrafficTableTest, KeysMadeToHashAlikeUnderFixedWordsAreApartInTheTables) {
    constexpr std::uint64_t mix = 0xE7037ED1A0B428DBULL;
    // Copies the value's bytes as they lie in memory, so that reading them back as a 64-bit number
    // on the same machine gives the same value.
    const auto word = [](std::uint64_t value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    };
    std::vector<std::string> lastBlock;
    std::vector<std::string> middleBlock;
    for (int i = 0; i < 2000; ++i) {
        // "/plugins/" has 9 characters and the number always 7, since it runs from 1000000 to
        // 1001999. The word that follows therefore starts at byte 16 in every key.
        const std::string prefix = "/plugins/" + std::to_string(1000000 + i); // 16 bytes
        // The key is 24 bytes long, and the 8 matches the bytes left after the first 16.
        lastBlock.push_back(prefix + word(mix ^ 8));
        // The 15 characters added make 39 bytes, so the word opens the second block of 16 and 7
        // bytes still follow it.
        middleBlock.push_back(prefix + word(mix) + "/admin.php?id=1");
    }
    for (const auto* keys : {&lastBlock, &middleBlock}) {
        // Each set keeps only distinct hashes, so its size tells how many of the 2000 keys were
        // kept apart.
        std::set<std::uint64_t> fixed;
        std::set<std::uint64_t> seeded;
        std::set<std::uint64_t> tables;
        for (const std::string& key : *keys) {
            fixed.insert(TTrafficTable::HashOf(key, 0));
            seeded.insert(TTrafficTable::HashOf(key, 12345));
            tables.insert(TTrafficTable::HashOf(key));
        }
        // Confirms that the keys do what they were built for; if the hash changes and this fails,
        // the check on the tables' own hashes proves nothing until new keys are made.
        EXPECT_EQ(fixed.size(), 1u) << "the keys are made to hash alike";
        EXPECT_EQ(seeded.size(), 1u) << "whatever the seed";
        // Without a seed argument HashOf uses the words of this process, as the tables do. Among
        // 2000 keys a chance match of two 64-bit hashes is too rare to matter, so full
        // distinctness can be asked for.
        EXPECT_EQ(tables.size(), keys->size());
    }
}

} // namespace
