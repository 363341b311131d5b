#pragma once
// The countries and continents of hosts, from a database in the MaxMind format (read with
// libmaxminddb): the one shipped in the program folder (DefaultCountryDatabase), or the
// user's own GeoLite2 or DB-IP country file.

#include "core/Unit_Util.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct MMDB_s;
struct TDetailTables;

// The key of a host whose country or continent is not known: a name, a private, reserved or
// malformed address, or an address the database does not hold.
inline constexpr std::string_view UnknownPlace = "Unknown";

struct THostPlace {
    std::string_view Country = UnknownPlace;   // the ISO 3166 code, such as "DE"
    std::string_view Continent = UnknownPlace; // its name, such as "Europe"
};

class TCountryDatabase {
  public:
    // Throws EInOutError with the text for the user when the file cannot be read or is no
    // database of this format.
    explicit TCountryDatabase(const std::string& path);
    ~TCountryDatabase();
    TCountryDatabase(const TCountryDatabase&) = delete;
    TCountryDatabase& operator=(const TCountryDatabase&) = delete;

    // The place of `host`, an address as a log writes it (IPv4, or IPv6 with or without
    // brackets). Safe to call from several threads at once. The places of IPv4 addresses
    // found are kept for every thread, those of other hosts for the thread that found them.
    THostPlace Find(std::string_view host) const;
    // The place of each of `hosts` into `places`, of the same size, as Find gives it.
    void FindEach(std::span<const std::string_view> hosts, std::span<THostPlace> places) const;
    // Its type and build time, as its metadata names them: what partial results keep.
    TDatabaseIdentity Identity() const;
    // Tells the databases of a process apart, 1 first.
    std::uint64_t Number() const { return number_; }

  private:
    // The code of the place of an IPv4 address (its first number highest), of any other
    // host's text.
    std::uint16_t PlaceOfV4(std::uint32_t address) const;
    std::uint16_t PlaceOfOther(std::string_view text) const;

    // The IPv4 addresses whose places were found, in sets of a cache line each: 2^V4PlaceBits
    // sets, the set of an address by V4PlaceSet.
    struct alignas(64) TV4Places {
        std::array<std::atomic<std::uint64_t>, 8> Slot;
    };
    static constexpr unsigned V4PlaceBits = 15;
    static std::size_t V4PlaceSet(std::uint32_t address);

    std::unique_ptr<MMDB_s> database_;
    std::uint64_t number_;
    std::unique_ptr<TV4Places[]> v4Places_;
};

// The IPv4 address that `text` writes in dotted decimal (its first number highest): four
// numbers of 0 to 255 without leading zeros, as inet_pton reads it. None for any other text.
std::optional<std::uint32_t> ReadIPv4(std::string_view text);

// The database shipped in the program folder (ProgramFile), missing from a build without it.
std::string DefaultCountryDatabase();
// The user's database at `path`, or when `path` is empty the shipped one, none when it is
// missing. Throws EInOutError when the file cannot be read.
std::shared_ptr<const TCountryDatabase> OpenCountryDatabase(const std::string& path);

// The identity of `database`; none for no database.
std::optional<TDatabaseIdentity>
IdentityOf(const std::shared_ptr<const TCountryDatabase>& database);
// A database as messages name it: "GeoLite2-Country, built 2024-05-01 10:00:00 UTC", or "no
// country database".
std::string DatabaseText(const std::optional<TDatabaseIdentity>& identity);

// The database of the run's countries, set before a reading starts (none: no countries are
// counted, and the tables of countries and continents stay empty).
void UseCountryDatabase(std::shared_ptr<const TCountryDatabase> database);
std::shared_ptr<const TCountryDatabase> CurrentCountryDatabase();

// Adds to the tables of countries and continents of `tables`, gathered over some lines alone,
// the traffic of each of its hosts, each host looked up once, and not again where it was
// looked up for lines gathered before (Find).
void AddHostCountries(TDetailTables& tables);
