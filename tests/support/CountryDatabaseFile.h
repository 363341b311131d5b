#pragma once
// Country databases in the MaxMind format, written for a test: a search tree of 128-bit
// addresses (IPv4 networks under ::/96, as libmaxminddb looks them up) with records of 24
// bits, a data section and the metadata.

#include <string>
#include <vector>

struct TTestNetwork {
    std::string Address; // IPv4 or IPv6, as inet_pton reads it
    int Prefix = 0;      // of the address's own length: 32 or 128 at most
    std::string Country;
    // Given: a record as GeoLite2 and DB-IP write it, {"continent": {"code": ...}, "country":
    // {"iso_code": ...}}; empty: as the shipped database does, {"country_code": ...}.
    std::string Continent;
};

// The bytes of a database of `networks`; an address in none of them has no record. A
// network inside another one given before it takes its part of it.
std::string CountryDatabaseBytes(const std::vector<TTestNetwork>& networks);
