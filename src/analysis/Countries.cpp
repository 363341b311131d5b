#include "analysis/Countries.h"

#include "analysis/DetailTables.h"
#include "analysis/HeldKey.h"
#include "core/Errors.h"
#include "core/ProgramFolders.h"

#include <maxminddb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

struct TContinent {
    std::string_view Code; // as GeoLite2 and DB-IP files name it
    std::string_view Name;
    std::string_view Countries; // their ISO 3166 codes, two letters and a blank each
};

// The continent of each country, for databases that name the country alone. "EU" and "AP"
// are the regional registries' codes of Europe and the Asia-Pacific region.
constexpr std::array<TContinent, 7> Continents{{
    {"AF", "Africa",
     "AO BF BI BJ BW CD CF CG CI CM CV DJ DZ EG EH ER ET GA GH GM GN GQ GW KE KM LR LS LY MA MG "
     "ML MR MU MW MZ NA NE NG RE RW SC SD SH SL SN SO SS ST SZ TD TG TN TZ UG YT ZA ZM ZW "},
    {"AN", "Antarctica", "AQ BV GS HM TF "},
    {"AS", "Asia",
     "AE AF AM AP AZ BD BH BN BT CC CN CX CY GE HK ID IL IN IO IQ IR JO JP KG KH KP KR KW KZ LA "
     "LB LK MM MN MO MV MY NP OM PH PK PS QA SA SG SY TH TJ TL TM TR TW UZ VN YE "},
    {"EU", "Europe",
     "AD AL AT AX BA BE BG BY CH CZ DE DK EE ES EU FI FO FR GB GG GI GR HR HU IE IM IS IT JE LI "
     "LT LU LV MC MD ME MK MT NL NO PL PT RO RS RU SE SI SJ SK SM UA VA XK "},
    {"NA", "North America",
     "AG AI AW BB BL BM BQ BS BZ CA CR CU CW DM DO GD GL GP GT HN HT JM KN KY LC MF MQ MS MX NI "
     "PA PM PR SV SX TC TT US VC VG VI "},
    {"OC", "Oceania",
     "AS AU CK FJ FM GU KI MH MP NC NF NR NU NZ PF PG PN PW SB TK TO TV UM VU WF WS "},
    {"SA", "South America", "AR BO BR CL CO EC FK GF GY PE PY SR UY VE "},
}};

bool TwoLetters(std::string_view code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

std::size_t CountryIndex(std::string_view code) {
    return static_cast<std::size_t>(code[0] - 'A') * 26 + static_cast<std::size_t>(code[1] - 'A');
}

std::string_view ContinentName(std::string_view continentCode, std::string_view country) {
    for (const TContinent& continent : Continents)
        if (continent.Code == continentCode)
            return continent.Name;
    // Each country's continent, 1 first; 0: none.
    static const std::array<std::uint8_t, 26 * 26> continentOf = [] {
        std::array<std::uint8_t, 26 * 26> of{};
        for (std::size_t continent = 0; continent < Continents.size(); ++continent)
            for (std::size_t at = 0; at + 2 <= Continents[continent].Countries.size(); at += 3)
                of[CountryIndex(Continents[continent].Countries.substr(at, 2))] =
                    static_cast<std::uint8_t>(continent + 1);
        return of;
    }();
    if (!TwoLetters(country) || continentOf[CountryIndex(country)] == 0)
        return UnknownPlace;
    return Continents[continentOf[CountryIndex(country)] - 1].Name;
}

// Addresses of no place: this network, private networks, shared address space, loopback,
// link-local, multicast and reserved.
bool PlacelessV4(const std::uint8_t* a) {
    return a[0] == 0 || a[0] == 10 || a[0] == 127 || a[0] >= 224 ||
           (a[0] == 100 && (a[1] & 0xC0) == 64) || (a[0] == 169 && a[1] == 254) ||
           (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168);
}

// Unspecified, loopback, unique local, link-local and multicast.
bool PlacelessV6(const std::uint8_t* a) {
    static constexpr std::uint8_t zeros[15] = {};
    return (std::memcmp(a, zeros, 15) == 0 && a[15] <= 1) || (a[0] & 0xFE) == 0xFC ||
           (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) || a[0] == 0xFF;
}

// The text at `first` of the entry (at `second` within it, when given), when it is a text.
std::string_view TextAt(MMDB_entry_s& entry, const char* first, const char* second = nullptr) {
    MMDB_entry_data_s data{};
    if (MMDB_get_value(&entry, &data, first, second, nullptr) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_UTF8_STRING)
        return {};
    return {data.utf8_string, data.data_size};
}

// The places of the hosts a thread looked up last, for each database (by its number): most
// hosts come back in the next lines gathered apart. Only the time of the look-ups depends on
// it.
struct TPlaceCache {
    static constexpr std::size_t Slots = 2048;
    // The longest text of an address: IPv6 with an IPv4 end, in brackets.
    static constexpr std::size_t LongestAddress = INET6_ADDRSTRLEN + 1;
    struct TSlot {
        std::uint64_t Database = 0; // none
        std::string Host;
        THostPlace Place;
    };
    std::array<TSlot, Slots> Slot;
};

THostPlace CachedPlace(const TCountryDatabase& database, std::string_view host) {
    static thread_local std::unique_ptr<TPlaceCache> cache;
    if (host.size() > TPlaceCache::LongestAddress)
        return {}; // no address
    if (!cache)
        cache = std::make_unique<TPlaceCache>();
    TPlaceCache::TSlot& slot =
        cache->Slot[std::hash<std::string_view>()(host) % TPlaceCache::Slots];
    if (slot.Database != database.Number() || slot.Host != host) {
        slot.Database = database.Number();
        slot.Host.assign(host);
        slot.Place = database.Find(host);
    }
    return slot.Place;
}

// The place a record of the database `database` names. The networks of a country share its
// record, so a thread works out each record's place once: a database holds a few hundred.
THostPlace PlaceOfRecord(std::uint64_t database, MMDB_entry_s& entry) {
    struct TKnown {
        std::uint64_t Database = 0; // none
        std::unordered_map<std::uint32_t, THostPlace> Places;
    };
    static constexpr std::size_t MostKnown = 4096; // a database of finer records: no more
    static thread_local TKnown known;
    if (known.Database != database) {
        known.Database = database;
        known.Places.clear();
    }
    if (const auto at = known.Places.find(entry.offset); at != known.Places.end())
        return at->second;
    // GeoLite2 and DB-IP name the country under "country", the ip-location-db files at the top.
    std::string_view country = TextAt(entry, "country", "iso_code");
    if (country.empty())
        country = TextAt(entry, "country_code");
    THostPlace place;
    if (TwoLetters(country))
        place.Country = country; // in the database's memory, which lives as long as it
    place.Continent = ContinentName(TextAt(entry, "continent", "code"), place.Country);
    if (known.Places.size() < MostKnown)
        known.Places.emplace(entry.offset, place);
    return place;
}

std::atomic<std::uint64_t> DatabasesOpened{0};

std::mutex RunDatabaseLock;
std::shared_ptr<const TCountryDatabase> RunDatabase;

} // namespace

TCountryDatabase::TCountryDatabase(const std::string& path)
    : database_(new MMDB_s{}), number_(++DatabasesOpened) {
    const int status = MMDB_open(path.c_str(), MMDB_MODE_MMAP, database_.get());
    if (status != MMDB_SUCCESS) {
        const std::string reason =
            status == MMDB_IO_ERROR ? std::strerror(errno) : MMDB_strerror(status);
        database_.reset();
        throw EInOutError("The country database \"" + path + "\" cannot be read: " + reason);
    }
}

TCountryDatabase::~TCountryDatabase() {
    if (database_)
        MMDB_close(database_.get());
}

TDatabaseIdentity TCountryDatabase::Identity() const {
    const MMDB_metadata_s& metadata = database_->metadata;
    return {metadata.database_type != nullptr ? metadata.database_type : "", metadata.build_epoch};
}

std::optional<TDatabaseIdentity>
IdentityOf(const std::shared_ptr<const TCountryDatabase>& database) {
    if (!database)
        return std::nullopt;
    return database->Identity();
}

std::string DatabaseText(const std::optional<TDatabaseIdentity>& identity) {
    if (!identity)
        return "no country database";
    // No later than the last second of the year 9999, which every time_t holds.
    const auto seconds =
        static_cast<std::time_t>(std::min<std::uint64_t>(identity->BuildEpoch, 253402300799ULL));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char built[32] = {};
    std::strftime(built, sizeof built, "%Y-%m-%d %H:%M:%S", &utc);
    return (identity->Type.empty() ? std::string("a database of no type") : identity->Type) +
           ", built " + built + " UTC";
}

THostPlace TCountryDatabase::Find(std::string_view host) const {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    char text[INET6_ADDRSTRLEN] = {};
    if (host.empty() || host.size() >= sizeof text)
        return {};
    std::memcpy(text, host.data(), host.size());
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address = nullptr;
    if (inet_pton(AF_INET, text, &v4.sin_addr) == 1) {
        if (PlacelessV4(reinterpret_cast<const std::uint8_t*>(&v4.sin_addr)))
            return {};
        v4.sin_family = AF_INET;
        address = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, text, &v6.sin6_addr) == 1) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&v6.sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            // An IPv4 address written as IPv6: the place of the IPv4 address.
            std::memcpy(&v4.sin_addr, bytes + 12, 4);
            if (PlacelessV4(bytes + 12))
                return {};
            v4.sin_family = AF_INET;
            address = reinterpret_cast<const sockaddr*>(&v4);
        } else {
            if (PlacelessV6(bytes))
                return {};
            v6.sin6_family = AF_INET6;
            address = reinterpret_cast<const sockaddr*>(&v6);
        }
    } else {
        return {}; // a name, or no address
    }
    int error = MMDB_SUCCESS;
    MMDB_lookup_result_s found = MMDB_lookup_sockaddr(database_.get(), address, &error);
    if (error != MMDB_SUCCESS || !found.found_entry)
        return {};
    return PlaceOfRecord(number_, found.entry);
}

std::string DefaultCountryDatabase() {
    return ProgramFile("geoip/geo-whois-asn-country.mmdb");
}

std::shared_ptr<const TCountryDatabase> OpenCountryDatabase(const std::string& path) {
    if (!path.empty())
        return std::make_shared<const TCountryDatabase>(path);
    const std::string shipped = DefaultCountryDatabase();
    std::error_code error;
    if (!std::filesystem::exists(shipped, error))
        return nullptr;
    return std::make_shared<const TCountryDatabase>(shipped);
}

void UseCountryDatabase(std::shared_ptr<const TCountryDatabase> database) {
    const std::lock_guard lock(RunDatabaseLock);
    RunDatabase = std::move(database);
}

std::shared_ptr<const TCountryDatabase> CurrentCountryDatabase() {
    const std::lock_guard lock(RunDatabaseLock);
    return RunDatabase;
}

void AddHostCountries(TDetailTables& tables) {
    const std::shared_ptr<const TCountryDatabase> database = CurrentCountryDatabase();
    if (!database)
        return;
    tables.Hosts.ForEach([&](std::string_view host, const TTraffic& traffic) {
        const THostPlace place = CachedPlace(*database, HeldText(host));
        tables.Countries.Add(place.Country, traffic);
        tables.Continents.Add(place.Continent, traffic);
    });
}
