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
#include <optional>
#include <unordered_map>
#include <vector>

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

// The continent of a country, 1 first in Continents; 0: none.
std::size_t ContinentIndex(std::string_view continentCode, std::string_view country) {
    for (std::size_t continent = 0; continent < Continents.size(); ++continent)
        if (Continents[continent].Code == continentCode)
            return continent + 1;
    // Each country's continent, 1 first; 0: none.
    static const std::array<std::uint8_t, 26 * 26> continentOf = [] {
        std::array<std::uint8_t, 26 * 26> of{};
        for (std::size_t continent = 0; continent < Continents.size(); ++continent)
            for (std::size_t at = 0; at + 2 <= Continents[continent].Countries.size(); at += 3)
                of[CountryIndex(Continents[continent].Countries.substr(at, 2))] =
                    static_cast<std::uint8_t>(continent + 1);
        return of;
    }();
    return TwoLetters(country) ? continentOf[CountryIndex(country)] : 0;
}

// A place as a number that fits beside an IPv4 address in 64 bits: its country's
// CountryIndex + 1 (0: unknown) times 8, plus its ContinentIndex.
using TPlaceCode = std::uint16_t;

TPlaceCode PlaceCode(std::string_view country, std::string_view continentCode) {
    const std::size_t countryCode = TwoLetters(country) ? CountryIndex(country) + 1 : 0;
    return static_cast<TPlaceCode>(countryCode * 8 + ContinentIndex(continentCode, country));
}

THostPlace PlaceOfCode(TPlaceCode code) {
    // Every code of two capital letters, one after the other.
    static const std::array<char, 26 * 26 * 2> codes = [] {
        std::array<char, 26 * 26 * 2> all{};
        for (std::size_t index = 0; index < 26 * 26; ++index) {
            all[2 * index] = static_cast<char>('A' + index / 26);
            all[2 * index + 1] = static_cast<char>('A' + index % 26);
        }
        return all;
    }();
    THostPlace place;
    if (const std::size_t country = code / 8; country != 0)
        place.Country = std::string_view(codes.data() + 2 * (country - 1), 2);
    if (const std::size_t continent = code % 8; continent != 0)
        place.Continent = Continents[continent - 1].Name;
    return place;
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

// The places of the hosts other than IPv4 addresses a thread looked up last, for each
// database (by its number): most hosts come back in the next lines gathered apart. Only the
// time of the look-ups depends on it.
struct TPlaceCache {
    static constexpr std::size_t Slots = 2048;
    struct TSlot {
        std::uint64_t Database = 0; // none
        std::string Host;
        TPlaceCode Place = 0;
    };
    std::array<TSlot, Slots> Slot;
};

// The place a record of the database `database` names. The networks of a country share its
// record, so a thread works out each record's place once: a database holds a few hundred.
TPlaceCode PlaceOfRecord(std::uint64_t database, MMDB_entry_s& entry) {
    struct TKnown {
        std::uint64_t Database = 0; // none
        std::unordered_map<std::uint32_t, TPlaceCode> Places;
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
    const TPlaceCode place = PlaceCode(country, TextAt(entry, "continent", "code"));
    if (known.Places.size() < MostKnown)
        known.Places.emplace(entry.offset, place);
    return place;
}

// The place of `address` in `database`: 0 where it has none.
TPlaceCode LookUp(const MMDB_s& database, std::uint64_t number, const sockaddr* address) {
    int error = MMDB_SUCCESS;
    MMDB_lookup_result_s found = MMDB_lookup_sockaddr(&database, address, &error);
    if (error != MMDB_SUCCESS || !found.found_entry)
        return 0;
    return PlaceOfRecord(number, found.entry);
}

TPlaceCode LookUpV4(const MMDB_s& database, std::uint64_t number, std::uint32_t address) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(address);
    return LookUp(database, number, reinterpret_cast<const sockaddr*>(&v4));
}

std::atomic<std::uint64_t> DatabasesOpened{0};

std::mutex RunDatabaseLock;
std::shared_ptr<const TCountryDatabase> RunDatabase;

} // namespace

TCountryDatabase::TCountryDatabase(const std::string& path)
    : database_(new MMDB_s{}), number_(++DatabasesOpened),
      v4Places_(std::make_unique<TV4Places[]>(std::size_t{1} << V4PlaceBits)) {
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
    THostPlace place;
    FindEach(std::span(&host, 1), std::span(&place, 1));
    return place;
}

void TCountryDatabase::FindEach(std::span<const std::string_view> hosts,
                                std::span<THostPlace> places) const {
    // Each host's address text, and its IPv4 address when it is one.
    struct TAsked {
        std::string_view Text;
        std::optional<std::uint32_t> V4;
    };
    static thread_local std::vector<TAsked> asked;
    asked.resize(hosts.size());
    for (std::size_t at = 0; at < hosts.size(); ++at) {
        std::string_view host = hosts[at];
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (host.size() >= INET6_ADDRSTRLEN)
            host = {}; // no address
        asked[at].Text = host;
        asked[at].V4 = ReadIPv4(host);
        // The places of the addresses are all over their memory: asked ahead, they come at
        // once.
        if (asked[at].V4)
            __builtin_prefetch(&v4Places_[V4PlaceSet(*asked[at].V4)]);
    }
    for (std::size_t at = 0; at < hosts.size(); ++at)
        places[at] =
            PlaceOfCode(asked[at].V4 ? PlaceOfV4(*asked[at].V4) : PlaceOfOther(asked[at].Text));
}

std::uint16_t TCountryDatabase::PlaceOfV4(std::uint32_t address) const {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    if (PlacelessV4(bytes))
        return 0;
    // A slot holds the address in its high half, then KnownPlace, then the place's code; an
    // address may be in any slot of its set, an empty one taken first.
    constexpr std::uint64_t KnownPlace = std::uint64_t{1} << 31;
    constexpr std::uint64_t PlaceMask = 0xFFFF;
    auto& set = v4Places_[V4PlaceSet(address)].Slot;
    const std::uint64_t key = std::uint64_t{address} << 32 | KnownPlace;
    std::size_t free = address % set.size(); // none empty: one by the address
    for (std::size_t slot = set.size(); slot-- > 0;) {
        const std::uint64_t held = set[slot].load(std::memory_order_relaxed);
        if ((held & ~PlaceMask) == key)
            return static_cast<TPlaceCode>(held & PlaceMask);
        if (held == 0)
            free = slot;
    }
    const TPlaceCode place = LookUpV4(*database_, number_, address);
    set[free].store(key | place, std::memory_order_relaxed);
    return place;
}

std::uint16_t TCountryDatabase::PlaceOfOther(std::string_view text) const {
    // The address ends where the text would end as a C string.
    text = text.substr(0, text.find('\0'));
    if (const std::optional<std::uint32_t> v4 = ReadIPv4(text))
        return PlaceOfV4(*v4);
    static thread_local std::unique_ptr<TPlaceCache> cache;
    if (!cache)
        cache = std::make_unique<TPlaceCache>();
    TPlaceCache::TSlot& slot =
        cache->Slot[std::hash<std::string_view>()(text) % TPlaceCache::Slots];
    if (slot.Database == number_ && slot.Host == text)
        return slot.Place;
    char terminated[INET6_ADDRSTRLEN] = {};
    std::memcpy(terminated, text.data(), text.size());
    sockaddr_in6 v6{};
    TPlaceCode place = 0; // a name, or no address
    if (inet_pton(AF_INET6, terminated, &v6.sin6_addr) == 1) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&v6.sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            // An IPv4 address written as IPv6: the place of the IPv4 address.
            place = PlaceOfV4(std::uint32_t{bytes[12]} << 24 | std::uint32_t{bytes[13]} << 16 |
                              std::uint32_t{bytes[14]} << 8 | bytes[15]);
        } else if (!PlacelessV6(bytes)) {
            v6.sin6_family = AF_INET6;
            place = LookUp(*database_, number_, reinterpret_cast<const sockaddr*>(&v6));
        }
    }
    slot.Database = number_;
    slot.Host.assign(text);
    slot.Place = place;
    return place;
}

std::size_t TCountryDatabase::V4PlaceSet(std::uint32_t address) {
    return (address * std::uint32_t{0x9E3779B1}) >> (32 - V4PlaceBits);
}

std::optional<std::uint32_t> ReadIPv4(std::string_view text) {
    std::uint32_t address = 0;
    std::uint32_t number = 0;
    std::size_t digits = 0;
    std::size_t dots = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (digits == 1 && number == 0)
                return std::nullopt; // a leading zero
            number = number * 10 + static_cast<std::uint32_t>(c - '0');
            if (number > 255)
                return std::nullopt;
            ++digits;
        } else if (c == '.' && digits != 0 && dots < 3) {
            address = address << 8 | number;
            number = 0;
            digits = 0;
            ++dots;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || dots != 3)
        return std::nullopt;
    return address << 8 | number;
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
    static thread_local std::vector<std::string_view> hosts;
    static thread_local std::vector<const TTraffic*> traffic;
    static thread_local std::vector<THostPlace> places;
    hosts.clear();
    traffic.clear();
    tables.Hosts.ForEach([&](std::string_view host, const TTraffic& hits) {
        hosts.push_back(HeldText(host));
        traffic.push_back(&hits);
    });
    places.resize(hosts.size());
    database->FindEach(hosts, places);
    for (std::size_t at = 0; at < hosts.size(); ++at) {
        tables.Countries.Add(places[at].Country, *traffic[at]);
        tables.Continents.Add(places[at].Continent, *traffic[at]);
    }
}
