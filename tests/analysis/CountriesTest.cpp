// The countries and continents of hosts: the look-up of an address in a database of the
// MaxMind format (a tiny one written for the test, and the shipped one), and the tables a
// reading gathers from them.

#include "analysis/Countries.h"
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "core/Errors.h"
#include "support/CountryDatabaseFile.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The test's networks: ip-location-db's records and GeoLite2's, one network inside another,
// a code of no continent, and a private network that the database holds.
std::string TinyDatabase(const TTempDir& folder) {
    return folder.Write("tiny.mmdb", CountryDatabaseBytes({
                                         {"192.0.2.0", 24, "DE", ""},
                                         {"198.51.100.0", 24, "BR", "SA"},
                                         {"198.51.100.128", 25, "AR", "SA"},
                                         {"2001:db8::", 32, "JP", ""},
                                         {"203.0.113.0", 24, "QQ", ""},
                                         {"10.0.0.0", 8, "US", "NA"},
                                     }));
}

std::string PlaceOf(const TCountryDatabase& database, const std::string& host) {
    const THostPlace place = database.Find(host);
    return std::string(place.Country) + " " + std::string(place.Continent);
}

// Uses `database` while it lives.
struct TDatabaseInUse {
    explicit TDatabaseInUse(const std::string& path) {
        UseCountryDatabase(std::make_shared<const TCountryDatabase>(path));
    }
    ~TDatabaseInUse() { UseCountryDatabase(nullptr); }
};

TEST(CountriesTest, EachAddressFindsItsPlaceAndEveryOtherHostIsUnknown) {
    TTempDir folder;
    const TCountryDatabase database(TinyDatabase(folder));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"192.0.2.7", "DE Europe"},
        {"198.51.100.9", "BR South America"},
        {"198.51.100.200", "AR South America"},
        {"2001:db8::1", "JP Asia"},
        {"[2001:db8:ffff::2]", "JP Asia"},
        {"::ffff:192.0.2.1", "DE Europe"},
        {"203.0.113.5", "QQ Unknown"},
        // Not in the database.
        {"8.8.8.8", "Unknown Unknown"},
        {"2001:db9::1", "Unknown Unknown"},
        // Private, loopback, link-local, shared and reserved addresses, whatever the database
        // holds for them.
        {"10.1.2.3", "Unknown Unknown"},
        {"127.0.0.1", "Unknown Unknown"},
        {"172.16.0.1", "Unknown Unknown"},
        {"192.168.1.1", "Unknown Unknown"},
        {"169.254.0.1", "Unknown Unknown"},
        {"100.64.0.1", "Unknown Unknown"},
        {"0.0.0.0", "Unknown Unknown"},
        {"240.0.0.1", "Unknown Unknown"},
        {"::1", "Unknown Unknown"},
        {"fe80::1", "Unknown Unknown"},
        {"fd00::1", "Unknown Unknown"},
        {"::ffff:10.0.0.1", "Unknown Unknown"},
        // Names and malformed addresses.
        {"www.example.org", "Unknown Unknown"},
        {"192.0.2", "Unknown Unknown"},
        {"192.0.2.999", "Unknown Unknown"},
        {" 192.0.2.7", "Unknown Unknown"},
        {"192.0.2.7:80", "Unknown Unknown"},
        {"[]", "Unknown Unknown"},
        {"", "Unknown Unknown"},
        {std::string(100, '1'), "Unknown Unknown"},
    };
    for (const auto& [host, place] : cases)
        EXPECT_EQ(PlaceOf(database, host), place) << host;
}

TEST(CountriesTest, TheShippedDatabaseKnowsTheAddressesOfKnownNetworks) {
    const TCountryDatabase database(ShippedCountryDatabase());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"8.8.8.8", "US North America"},              // Google's resolver
        {"2001:4860:4860::8888", "US North America"}, // the same, IPv6
        {"9.9.9.9", "US North America"},              // Quad9
        {"2001:500:2f::f", "US North America"},       // the F root server
        {"1.1.1.1", "AU Oceania"},                    // APNIC's research prefix
        {"202.12.27.33", "JP Asia"},                  // the M root server (WIDE)
        {"193.0.14.129", "NL Europe"},                // the K root server (RIPE NCC)
        {"2001:7fd::1", "NL Europe"},                 // the same, IPv6
        {"193.99.144.80", "DE Europe"},               // heise.de
        {"2a02:2e0:3fe:1001:302::", "DE Europe"},     // the same, IPv6
        {"200.160.0.8", "BR South America"},          // registro.br
        {"192.168.0.1", "Unknown Unknown"},
    };
    for (const auto& [host, place] : cases)
        EXPECT_EQ(PlaceOf(database, host), place) << host;
}

TEST(CountriesTest, AFileThatIsNoDatabaseIsRefusedByName) {
    TTempDir folder;
    for (const std::string& path :
         {folder.Write("empty.mmdb", ""), folder.Write("text.mmdb", "no database\n"),
          (folder.Path() / "missing.mmdb").string()}) {
        try {
            const TCountryDatabase database(path);
            ADD_FAILURE() << path << " was opened";
        } catch (const EInOutError& error) {
            EXPECT_EQ(std::string(error.what()).find("The country database \"" + path + "\""), 0u)
                << error.what();
        }
    }
}

// Each host's traffic goes to its country and continent, in chunks at any number of workers
// as line by line; without a database the tables stay empty.
TEST(CountriesTest, AReadingCountsTheTrafficOfEachHostIntoItsCountryAndContinent) {
    TTempDir folder;
    std::string log;
    const char* const hosts[] = {"192.0.2.1",   "192.0.2.2", "198.51.100.1", "198.51.100.129",
                                 "2001:db8::5", "10.0.0.1",  "host.example", "8.8.8.8"};
    for (int line = 0; line < 4000; ++line) {
        const std::string host = hosts[line % 8];
        log += host + " - - [10/Oct/2024:13:" + std::to_string(10 + line % 50) +
               ":00 +0000] \"GET /" + (line % 3 == 0 ? "a.html" : "b.png") + " HTTP/1.1\" 200 " +
               std::to_string(line % 8 + 1) + "\n";
    }
    const std::string path = folder.Write("access.log", log);
    const auto read = [&](unsigned threads, std::size_t chunkBytes) {
        TAnalysisStruct info;
        TDetailTables tables;
        TReadOptions options;
        options.Tables = &tables;
        options.Threads = threads;
        options.ChunkBytes = chunkBytes;
        AnalyseLogFile(info, path, options);
        std::string json;
        AppendDetailsJson(json, tables);
        return std::pair(json, tables.Countries.Distinct() + tables.Continents.Distinct());
    };
    EXPECT_EQ(read(1, 1 << 20).second, 0u);

    const TDatabaseInUse used(TinyDatabase(folder));
    const auto [whole, distinct] = read(1, 1 << 20);
    EXPECT_EQ(distinct, 5u + 4u);
    // 500 lines a host; hosts 0 and 4 (of the lines 0, 8, ... and 4, 12, ...) have every third
    // line a page, as every host does; their bytes are 1 and 5 a line.
    const std::string germany =
        R"({"key": "DE", "hits": 1000, "pageViews": 334, "bytes": 1500})"; // hosts 0 and 1
    EXPECT_NE(whole.find(germany), std::string::npos) << whole;
    EXPECT_NE(whole.find(R"({"key": "Unknown", "hits": 1500, )"), std::string::npos) << whole;
    EXPECT_NE(whole.find(R"({"key": "South America", "hits": 1000, )"), std::string::npos) << whole;
    for (const unsigned workers : WorkerCounts)
        EXPECT_EQ(read(workers, 4096).first, whole) << workers;
}

} // namespace
