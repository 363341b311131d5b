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

#include <arpa/inet.h>

#include <memory>
#include <optional>
#include <random>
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
        // The address ends where a C string would.
        {std::string("192.0.2.7\0junk", 14), "DE Europe"},
        {std::string("[192.0.2.7\0]", 12), "DE Europe"},
        {"[192.0.2.7]", "DE Europe"},
    };
    // Each found again where it was kept, and all at once.
    for (int round = 0; round < 2; ++round)
        for (const auto& [host, place] : cases)
            EXPECT_EQ(PlaceOf(database, host), place) << host << " round " << round;
    std::vector<std::string_view> hosts;
    for (const auto& each : cases)
        hosts.push_back(each.first);
    std::vector<THostPlace> places(hosts.size());
    database.FindEach(hosts, places);
    for (std::size_t at = 0; at < hosts.size(); ++at)
        EXPECT_EQ(std::string(places[at].Country) + " " + std::string(places[at].Continent),
                  cases[at].second)
            << cases[at].first;
}

// Many addresses kept at once: each keeps its own place, however their slots are shared, and
// the places of one database are not another's.
TEST(CountriesTest, EveryAddressKeptFindsItsOwnPlace) {
    TTempDir folder;
    const TCountryDatabase database(TinyDatabase(folder));
    const TCountryDatabase other(
        folder.Write("other.mmdb", CountryDatabaseBytes({{"192.0.2.0", 24, "FR", ""}})));
    const auto expected = [](int network, int last) {
        return network == 0 ? "DE Europe" : last < 128 ? "BR South America" : "AR South America";
    };
    for (int round = 0; round < 3; ++round)
        for (int last = 0; last < 256; ++last)
            for (int network = 0; network < 2; ++network) {
                const std::string host =
                    (network == 0 ? "192.0.2." : "198.51.100.") + std::to_string(last);
                EXPECT_EQ(PlaceOf(database, host), expected(network, last)) << host;
                EXPECT_EQ(PlaceOf(other, host), network == 0 ? "FR Europe" : "Unknown Unknown")
                    << host;
            }
}

// An IPv4 address is read as inet_pton reads it, whatever the text.
TEST(CountriesTest, AnIPv4AddressIsReadAsTheSystemReadsIt) {
    const auto system = [](const std::string& text) -> std::optional<std::uint32_t> {
        in_addr address{};
        if (inet_pton(AF_INET, text.c_str(), &address) != 1)
            return std::nullopt;
        return ntohl(address.s_addr);
    };
    std::vector<std::string> texts = {
        "0.0.0.0",
        "255.255.255.255",
        "1.2.3.4",
        "01.2.3.4",
        "1.2.3.04",
        "1.2.3.00",
        "256.1.1.1",
        "1.2.3.255",
        "1.2.3.256",
        "1.2.3",
        "1.2.3.4.5",
        "1.2.3.",
        ".1.2.3",
        "1..2.3",
        "1.2.3.4 ",
        " 1.2.3.4",
        "1.2.3.4a",
        "0x1.2.3.4",
        "1.2.3.-4",
        "+1.2.3.4",
        "",
        ".",
        "...",
        "9999.1.1.1",
        "1.2.3.1000000000000000000000",
    };
    // Addresses with a character changed, put in or taken out, at random.
    std::mt19937 random(7);
    const std::string alphabet = "0123456789.x:";
    for (int each = 0; each < 20000; ++each) {
        std::string text = std::to_string(random() % 300) + "." + std::to_string(random() % 300) +
                           "." + std::to_string(random() % 300) + "." +
                           std::to_string(random() % 300);
        const std::size_t at = random() % (text.size() + 1);
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 4) {
        case 0:
            text.insert(at, 1, c);
            break;
        case 1:
            if (at < text.size())
                text[at] = c;
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1);
            break;
        default:
            break; // as it is
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts)
        EXPECT_EQ(ReadIPv4(text), system(text)) << text;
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
