// What a referrer tells: its site, the search engine and the phrase searched for, the
// internal referrers of the run's own site, and the tables a reading gathers from them.

#include "analysis/Referrers.h"
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TOriginCase {
    std::string Referrer;
    std::string Site;
    std::string Engine;
    std::string Phrase;
};

TEST(ReferrersTest, EachReferrerGivesItsSiteEngineAndPhrase) {
    const std::string longPhrase(100'000, 'x');
    const std::string longHost = std::string(254, 'a');
    const std::vector<TOriginCase> cases = {
        // Sites: lower-cased, without user info, port and a final dot.
        {"http://www.Example.COM:8080/page", "www.example.com", "", ""},
        {"HTTPS://user:secret@Blog.example.com./x?q=1", "blog.example.com", "", ""},
        {"http://[2001:DB8::1]:80/", "[2001:db8::1]", "", ""},
        {"http://b\xC3\xBC"
         "cher.de/",
         "b\xC3\xBC"
         "cher.de",
         "", ""},
        {"http://host.example", "host.example", "", ""},
        {"http://" + std::string(253, 'a') + "/", std::string(253, 'a'), "", ""},
        // No absolute http(s) URL, or no host name in it: no site.
        {"/relative/page.html", "", "", ""},
        {"ftp://files.example/", "", "", ""},
        {"android-app://com.google.android.gm/", "", "", ""},
        {"http://", "", "", ""},
        {"http:///path", "", "", ""},
        {"http://exa mple.com/", "", "", ""},
        {"http://exa%00mple.com/", "", "", ""},
        {"http://host:8o/", "", "", ""},
        {"http://a..b/", "", "", ""},
        {"http://[2001:db8::1/", "", "", ""},
        {"http://[]/", "", "", ""},
        {"http://b\xFC"
         "cher.de/",
         "", "", ""},
        {"http://<script>/", "", "", ""},
        {"http://" + longHost + "/", "", "", ""},
        // Search engines, their phrases decoded, blanks collapsed, lower-cased.
        {"https://www.google.com/search?q=Hello+World&ie=utf-8", "www.google.com", "Google",
         "hello world"},
        {"HTTPS://WWW.GOOGLE.CO.UK/search?hl=en&q=Caf%C3%A9%20%20+Paris", "www.google.co.uk",
         "Google", "caf\xC3\xA9 paris"},
        {"https://www.google.com.br/search?q=%09a%0Ab%20", "www.google.com.br", "Google", "a b"},
        {"https://www.google.com/search?qq=x&q=y", "www.google.com", "Google", "y"},
        {"https://www.google.com/search?q=a#q=b", "www.google.com", "Google", "a"},
        {"https://www.google.com/", "www.google.com", "Google", ""},
        {"https://www.google.de/url?sa=t&q=http://example.com/a", "www.google.de", "Google", ""},
        {"https://www.google.com/search?q=+%20+", "www.google.com", "Google", ""},
        {"https://www.google.com/search?q=" + longPhrase, "www.google.com", "Google", longPhrase},
        // Bytes of no valid UTF-8 sequence and control characters stay visible as escapes.
        {"https://www.bing.com/search?q=%00x%FF+y%E2%80", "www.bing.com", "Bing",
         "%00x%FF y%E2%80"},
        {"https://cn.bing.com/search?q=A%1Fb%7F", "cn.bing.com", "Bing", "a%1Fb%7F"},
        {"https://duckduckgo.com/?q=%3C%2Fscript%3E", "duckduckgo.com", "DuckDuckGo", "</script>"},
        {"https://www.startpage.com/do/search?query=50%25+a%zz", "www.startpage.com", "Startpage",
         "50% a%zz"},
        {"https://search.yahoo.co.jp/search?p=%E6%9D%B1%E4%BA%AC", "search.yahoo.co.jp",
         "Yahoo Japan", "\xE6\x9D\xB1\xE4\xBA\xAC"},
        {"https://uk.search.yahoo.com/search?p=Weather", "uk.search.yahoo.com", "Yahoo", "weather"},
        {"https://yandex.ru/search/?lr=1&text=QUORVANE", "yandex.ru", "Yandex", "quorvane"},
        {"https://www.baidu.com/s?wd=a%2Bb", "www.baidu.com", "Baidu", "a+b"},
        {"https://m.baidu.com/s?word=x", "m.baidu.com", "Baidu", "x"},
        {"https://www.ecosia.org/search?q=trees", "www.ecosia.org", "Ecosia", "trees"},
        {"https://www.qwant.com/?q=q", "www.qwant.com", "Qwant", "q"},
        {"https://search.naver.com/search.naver?query=n", "search.naver.com", "Naver", "n"},
        {"https://search.seznam.cz/?q=s", "search.seznam.cz", "Seznam", "s"},
        {"https://www.ask.com/web?q=a", "www.ask.com", "Ask", "a"},
        {"https://search.aol.com/aol/search?q=o", "search.aol.com", "AOL", "o"},
        {"https://www.sogou.com/web?query=g", "www.sogou.com", "Sogou", "g"},
        {"https://www.so.com/s?q=z", "www.so.com", "So.com", "z"},
        // Hosts of an engine's company that search nothing, and names that only look alike.
        {"https://mail.google.com/mail/u/0/?q=x", "mail.google.com", "", ""},
        {"https://googleusercontent.com/?q=x", "googleusercontent.com", "", ""},
        {"https://ask.fm/x?q=y", "ask.fm", "", ""},
        {"https://www.google.evil.example.net/?q=x", "www.google.evil.example.net", "", ""},
    };
    for (const TOriginCase& expected : cases) {
        const TReferrerOrigin origin = ReadReferrerOrigin(expected.Referrer);
        const std::string shown = expected.Referrer.substr(0, 80);
        EXPECT_EQ(origin.Site, expected.Site) << shown;
        EXPECT_EQ(origin.Engine, expected.Engine) << shown;
        EXPECT_EQ(origin.Phrase, expected.Phrase) << shown;
    }
}

TEST(ReferrersTest, TheSiteOfTheDomainNameAndItsSubDomainsAreInternal) {
    struct TCase {
        std::string Domain;
        std::string Site;
        bool Internal;
    };
    const std::vector<TCase> cases = {
        {"www.example.com", "example.com", true},
        {"www.example.com", "www.example.com", true},
        {"www.example.com", "blog.example.com", true},
        {"Example.COM.", "www.example.com", true},
        {"http://www.example.com:8080/home", "static.example.com", true},
        {"www.example.com", "notexample.com", false},
        {"www.example.com", "example.com.evil.net", false},
        {"blog.example.com", "example.com", false},
        {"www.example.com", "www.example.org", false},
        {"", "example.com", false},
        {"not a domain", "example.com", false},
    };
    for (const TCase& expected : cases)
        EXPECT_EQ(InternalSite(expected.Site, OwnSite(expected.Domain)), expected.Internal)
            << expected.Domain << " " << expected.Site;
}

// The log at `path` read into `tables` by `workers` workers, in chunks of `chunkBytes`; its
// number of hits.
std::int64_t ReadInto(TDetailTables& tables, const std::string& path, unsigned workers,
                      std::size_t chunkBytes) {
    TAnalysisStruct info;
    TReadOptions options;
    options.Tables = &tables;
    options.Threads = workers;
    options.ChunkBytes = chunkBytes;
    AnalyseLogFile(info, path, options);
    return info.TotalHits;
}

// referrers.log: twelve lines, one referrer each. Internal, of www.example.com: the first
// three. Search engines: Google twice with the same phrase (its blanks collapsed), Bing with
// a hostile one, DuckDuckGo with none. Other sites: partner.org twice (user info and port
// dropped), notexample.com once; "-" and a relative referrer count under no site.
TEST(ReferrersTest, AReadingCountsReferringSitesSearchEnginesAndPhrases) {
    const std::string path = TestDataFile("referrers.log");
    const auto read = [&](unsigned workers, std::size_t chunkBytes,
                          std::string_view domain = "www.example.com") {
        TDetailTables tables;
        EXPECT_EQ(ReadInto(tables, path, workers, chunkBytes), 12);
        std::string json;
        AppendDetailsJson(json, tables, domain);
        return json;
    };
    const std::string whole = read(1, 1 << 20);
    const auto entry = [](const std::string& key, int hits) {
        return R"({"key": ")" + key + R"(", "hits": )" + std::to_string(hits) +
               R"(, "pageViews": 0, "bytes": 0})";
    };
    const std::string sites = R"("referringSites": {"distinct": 6, "top": [)" +
                              entry("partner.org", 2) + ", " + entry("duckduckgo.com", 1) + ", " +
                              entry("notexample.com", 1) + ", " + entry("www.bing.com", 1) + ", " +
                              entry("www.google.com", 1) + ", " + entry("www.google.de", 1) +
                              R"(]}, "internalReferrers": 3, )";
    const std::string phrases = R"("searchPhrases": {"distinct": 2, "top": [)" +
                                entry("quorvane logs", 2) + ", " +
                                entry(R"(\u003c/script\u003e)", 1) + "]}, ";
    const std::string engines = R"("searchEngines": {"distinct": 3, "top": [)" +
                                entry("Google", 2) + ", " + entry("Bing", 1) + ", " +
                                entry("DuckDuckGo", 1) + "]}";
    EXPECT_NE(whole.find(sites + phrases + engines), std::string::npos) << whole;
    // Without a domain name nothing is internal.
    const std::string json = read(1, 1 << 20, "");
    EXPECT_NE(json.find(R"("referringSites": {"distinct": 9, )"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("internalReferrers": 0, )"), std::string::npos) << json;
    for (const unsigned workers : WorkerCounts)
        EXPECT_EQ(read(workers, 300), whole) << workers;
}

// Referrers that come back in chunk after chunk, more than a thread keeps the origins of, many
// too long to be kept: every hit still counts for its own site, at any number of workers.
TEST(ReferrersTest, ReferrersOfManyChunksCountForTheirSitesWhateverAThreadKeeps) {
    TTempDir folder;
    std::string log;
    for (int line = 0; line < 12000; ++line) {
        const int referrer = line % 3000;
        log += "192.0.2.1 - - [10/Oct/2024:13:00:00 +0000] \"GET / HTTP/1.1\" 200 1 \"http://r" +
               std::to_string(referrer % 100) + ".example/" + std::string(referrer % 700, 'x') +
               "/" + std::to_string(referrer) + "\" \"-\"\n";
    }
    const std::string path = folder.Write("access.log", log);
    for (const unsigned workers : WorkerCounts) {
        TDetailTables tables;
        ReadInto(tables, path, workers, 64 << 10);
        ASSERT_EQ(tables.ReferringSites.size(), 100u) << workers;
        for (int site = 0; site < 100; ++site) {
            const TTraffic* hits =
                tables.ReferringSites.Find("r" + std::to_string(site) + ".example");
            ASSERT_NE(hits, nullptr) << site;
            EXPECT_EQ(hits->Hits, 120) << site << " at " << workers << " workers";
        }
    }
}

} // namespace
