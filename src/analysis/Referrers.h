#pragma once
// What a referrer tells: the site it came from and, from a known search engine, the phrase
// searched for.

#include <string>
#include <string_view>

struct TDetailTables;

// The longest host name a referring site may have (as the DNS allows).
inline constexpr std::size_t SiteNameBytes = 253;

// The site of a referrer and its search, when it is a known engine's.
struct TReferrerOrigin {
    // The host of an absolute http or https URL, lower-cased, without user info, port and a
    // final dot; empty for any other text (a relative or other URL, a host of bytes no host
    // name has, longer than SiteNameBytes).
    std::string Site;
    std::string_view Engine; // the search engine's name; empty: none known
    // The engine's search parameter decoded (percent escapes and "+"), blanks collapsed and
    // trimmed, ASCII lower-cased; control characters and bytes of no valid UTF-8 sequence
    // shown as their "%XX" escape. Empty: none, or only blanks.
    std::string Phrase;
};
TReferrerOrigin ReadReferrerOrigin(std::string_view referrer);

// The site that the domain name of a run (DomainName) stands for: as ReadReferrerOrigin reads
// a host, with or without a scheme in front, without "www."; empty when it names none.
std::string OwnSite(std::string_view domain);
// Whether the referring site `site` is the run's own site `own` (OwnSite) or a sub-domain of
// it: an internal referrer. None is when `own` is empty.
bool InternalSite(std::string_view site, std::string_view own);

// Adds to the referring sites, search engines and search phrases of `tables`, gathered over
// some lines alone, those of their referrers, each read once: the lines with a referrer share
// it with many others.
void AddReferringSites(TDetailTables& tables);
