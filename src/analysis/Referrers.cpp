#include "analysis/Referrers.h"

#include "analysis/DetailTables.h"
#include "analysis/HeldKey.h"
#include "core/SameText.h"
#include "core/Utf8.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A search engine by the name of its hosts: `Stem` with at most one label in front ("www",
// "m" or a country's two letters) and, unless `WholeName`, a suffix after it: a top-level
// domain, or two labels the first of which is short ("co.uk", "com.br"). `Parameters`: the
// names of the query's parameter that holds the phrase, the first one found taken; not on the
// page `Redirect`, whose parameter is the address of a result followed.
struct TSearchEngine {
    std::string_view Name;
    std::string_view Stem;
    bool WholeName;
    std::array<std::string_view, 2> Parameters;
    std::string_view Redirect = {};
};

// A host that two entries may name is the first's ("search.yahoo.co.jp" is Yahoo Japan's).
constexpr std::array<TSearchEngine, 20> SearchEngines{{
    {"Google", "google", false, {"q"}, "/url"},
    {"Bing", "bing", false, {"q"}},
    {"Yahoo Japan", "search.yahoo.co.jp", true, {"p"}},
    {"Yahoo", "search.yahoo", false, {"p"}},
    {"Yandex", "yandex", false, {"text"}},
    {"DuckDuckGo", "duckduckgo", false, {"q"}},
    {"Baidu", "baidu", false, {"wd", "word"}},
    {"Ecosia", "ecosia", false, {"q"}},
    {"Qwant", "qwant", false, {"q"}},
    {"Startpage", "startpage", false, {"query", "q"}},
    {"Naver", "search.naver", false, {"query"}},
    {"Seznam", "search.seznam", false, {"q"}},
    {"Ask", "ask.com", true, {"q"}},
    {"AOL", "search.aol", false, {"q", "query"}},
    {"Sogou", "sogou", false, {"query"}},
    {"So.com", "so.com", true, {"q"}},
    {"Brave", "search.brave", false, {"q"}},
    {"Daum", "search.daum", false, {"q"}},
    {"Mail.ru", "go.mail.ru", true, {"q"}},
    {"Lycos", "search.lycos", false, {"q", "query"}},
}};

bool HostByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The host of `authority` (after "//", before the path), lower-cased, or empty when it is none.
std::string HostOf(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) { // an IPv6 address
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return {};
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
        if (host.find(':') == std::string_view::npos ||
            host.find_first_not_of("[]0123456789abcdefABCDEF:.") != std::string_view::npos)
            return {};
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    if (!port.empty() &&
        (port.front() != ':' || port.find_first_not_of("0123456789", 1) != std::string_view::npos))
        return {};
    if (host.ends_with('.'))
        host.remove_suffix(1);
    if (host.empty() || host.size() > SiteNameBytes || host.starts_with('.') ||
        host.find("..") != std::string_view::npos)
        return {};
    std::string site;
    site.reserve(host.size());
    for (std::size_t pos = 0; pos < host.size();) {
        const char c = FoldLetter(host[pos]);
        if (static_cast<unsigned char>(c) < 0x80) {
            if (!HostByte(c) && !host.starts_with('['))
                return {};
            site += c;
            ++pos;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = Utf8Sequence(host, pos, code);
        if (length == 0)
            return {};
        site.append(host, pos, length);
        pos += length;
    }
    return site;
}

// Whether `name`, a site or the site without its front label, is `engine`'s stem and suffix.
bool StemAndSuffix(std::string_view name, const TSearchEngine& engine) {
    if (name.empty() || name.front() != engine.Stem.front() || !name.starts_with(engine.Stem))
        return false;
    std::string_view suffix = name.substr(engine.Stem.size());
    if (engine.WholeName || suffix.empty())
        return engine.WholeName && suffix.empty();
    if (suffix.front() != '.' || suffix.size() == 1)
        return false;
    suffix.remove_prefix(1);
    const std::size_t dot = suffix.find('.');
    return dot == std::string_view::npos || (dot != 0 && dot <= 3 && dot + 1 < suffix.size() &&
                                             suffix.find('.', dot + 1) == std::string_view::npos);
}

// The search engine whose site `site` is, if any.
const TSearchEngine* EngineOf(std::string_view site) {
    std::string_view unfronted;
    if (const std::size_t dot = site.find('.'); dot != std::string_view::npos) {
        const std::string_view front = site.substr(0, dot);
        const bool country =
            front.size() == 2 &&
            front.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
        if (front == "www" || front == "m" || country)
            unfronted = site.substr(dot + 1);
    }
    for (const TSearchEngine& engine : SearchEngines)
        if (StemAndSuffix(site, engine) || (!unfronted.empty() && StemAndSuffix(unfronted, engine)))
            return &engine;
    return nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = FoldLetter(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void AppendEscape(std::string& text, unsigned char byte) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    text += '%';
    text += digits[byte >> 4];
    text += digits[byte & 15];
}

// A query parameter's value as a search phrase (TReferrerOrigin::Phrase).
std::string Phrase(std::string_view value) {
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t pos = 0; pos < value.size(); ++pos) {
        const char c = value[pos];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && pos + 2 < value.size() && HexDigit(value[pos + 1]) >= 0 &&
                   HexDigit(value[pos + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(value[pos + 1]) * 16 + HexDigit(value[pos + 2]));
            pos += 2;
        } else {
            bytes += c;
        }
    }
    std::string phrase;
    phrase.reserve(bytes.size());
    bool blank = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (byte == ' ' || (byte >= '\t' && byte <= '\r')) {
            blank = !phrase.empty();
            ++pos;
            continue;
        }
        if (blank)
            phrase += ' ';
        blank = false;
        std::uint32_t code = 0;
        const std::size_t length = byte < 0x80 ? 1 : Utf8Sequence(bytes, pos, code);
        if (byte < 0x20 || byte == 0x7F || length == 0) {
            AppendEscape(phrase, byte);
            ++pos;
        } else {
            for (std::size_t i = 0; i < length; ++i)
                phrase += FoldLetter(bytes[pos + i]);
            pos += length;
        }
    }
    return phrase;
}

// The value of the parameter `name` of `query` (the text after "?"), if it has one.
bool ParameterValue(std::string_view query, std::string_view name, std::string_view& value) {
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            value = pair.substr(name.size() + 1);
            return true;
        }
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return false;
}

} // namespace

TReferrerOrigin ReadReferrerOrigin(std::string_view referrer) {
    TReferrerOrigin origin;
    std::size_t start = 0;
    if (referrer.size() > 7 && SameText(referrer.substr(0, 7), "http://"))
        start = 7;
    else if (referrer.size() > 8 && SameText(referrer.substr(0, 8), "https://"))
        start = 8;
    else
        return origin;
    const std::size_t end = std::min(referrer.find_first_of("/?#", start), referrer.size());
    origin.Site = HostOf(referrer.substr(start, end - start));
    if (origin.Site.empty())
        return origin;
    const TSearchEngine* engine = EngineOf(origin.Site);
    if (engine == nullptr)
        return origin;
    origin.Engine = engine->Name;
    std::string_view query = referrer.substr(end);
    query = query.substr(0, query.find('#'));
    const std::size_t mark = query.find('?');
    if (mark == std::string_view::npos ||
        (!engine->Redirect.empty() && query.substr(0, mark) == engine->Redirect))
        return origin;
    query.remove_prefix(mark + 1);
    for (const std::string_view name : engine->Parameters) {
        std::string_view value;
        if (!name.empty() && ParameterValue(query, name, value)) {
            origin.Phrase = Phrase(value);
            break;
        }
    }
    return origin;
}

std::string OwnSite(std::string_view domain) {
    std::string site = ReadReferrerOrigin(domain).Site;
    if (site.empty())
        site = ReadReferrerOrigin("http://" + std::string(domain)).Site;
    if (site.starts_with("www.") && site.size() > 4)
        site.erase(0, 4);
    return site;
}

bool InternalSite(std::string_view site, std::string_view own) {
    return !own.empty() && site.ends_with(own) &&
           (site.size() == own.size() || site[site.size() - own.size() - 1] == '.');
}

namespace {

// The origins of the referrers a thread read last, with the hash of each site: most
// referrers come back in the next lines gathered apart. A referrer's place is one of the
// `Ways` slots of the set its hash in the tables (TTrafficTable::HashOf, the same in every
// chunk of the process) names; the hashes of a set lie together, apart from its slots. The
// texts it holds stay within HeldBytes, so that a thread's cache takes about a megabyte and a
// half at most, whatever the referrers. Only the time of the reading depends on it.
struct TOriginCache {
    static constexpr std::size_t Sets = 1024;
    static constexpr std::size_t Ways = 7; // a set's hashes and Next fill one cache line
    static constexpr std::size_t LongestReferrer = 512; // a longer one is read each time
    static constexpr std::size_t HeldBytes = std::size_t{512} << 10;
    struct TSlot {
        std::string Referrer; // empty: none
        TReferrerOrigin Origin;
        std::uint64_t SiteHash = 0;

        std::size_t TextBytes() const {
            return Referrer.size() + Origin.Site.size() + Origin.Phrase.size();
        }
    };
    struct alignas(64) TSet {
        std::array<std::uint64_t, Ways> Hash{};
        std::size_t Next = 0; // the way taken next
    };
    static_assert(sizeof(TSet) == 64);
    std::array<TSet, Sets> Set;
    std::array<TSlot, Sets * Ways> Slot;
    std::size_t Held = 0; // the TextBytes of the slots

    // The slot of `hash` in its set, if the set holds it.
    TSlot* Find(std::size_t set, std::uint64_t hash) {
        for (std::size_t way = 0; way < Ways; ++way)
            if (Set[set].Hash[way] == hash)
                return &Slot[set * Ways + way];
        return nullptr;
    }
    // Keeps `origin`, a referrer of `hash` and its origin, in its set in place of the slot read
    // longest ago, unless the texts held would pass HeldBytes.
    void Keep(std::size_t set, std::uint64_t hash, const TSlot& origin) {
        TSet& ways = Set[set];
        const std::size_t way = ways.Next;
        TSlot& slot = Slot[set * Ways + way];
        if (Held - slot.TextBytes() + origin.TextBytes() > HeldBytes)
            return;
        Held = Held - slot.TextBytes() + origin.TextBytes();
        ways.Next = (way + 1) % Ways;
        ways.Hash[way] = hash;
        slot = TSlot(origin); // texts of their own length, not of the longest held there
    }
};

// A referrer of the lines gathered and the slot that may hold its origin.
struct TPendingOrigin {
    std::string_view Referrer;
    TTraffic Traffic;
    std::uint64_t Hash;
    std::size_t Set;
    TOriginCache::TSlot* Slot = nullptr;
};

} // namespace

void AddReferringSites(TDetailTables& tables) {
    static thread_local std::unique_ptr<TOriginCache> cache;
    if (!cache)
        cache = std::make_unique<TOriginCache>();
    // The sets are asked into the memory cache before they are read, then the slots and the
    // texts they hold: a thread's slots lie far apart, and each referrer is read once a chunk.
    static thread_local std::vector<TPendingOrigin> pending;
    pending.clear();
    // The table's slots are still in this core's cache: asking them ahead costs nothing.
    const TTrafficTable& referrers = tables.Referrers;
    referrers.ForEachAhead(referrers,
                           [&](std::string_view held, std::uint64_t hash, const TTraffic& traffic) {
                               const std::size_t set = hash % TOriginCache::Sets;
                               __builtin_prefetch(&cache->Set[set]);
                               pending.push_back({HeldText(held), traffic, hash, set});
                           });
    for (TPendingOrigin& origin : pending) {
        if (origin.Referrer.size() > TOriginCache::LongestReferrer)
            continue;
        origin.Slot = cache->Find(origin.Set, origin.Hash);
        if (origin.Slot != nullptr) {
            __builtin_prefetch(origin.Slot);
            __builtin_prefetch(reinterpret_cast<const char*>(origin.Slot + 1) - 1);
        }
    }
    for (const TPendingOrigin& origin : pending)
        if (origin.Slot != nullptr) {
            __builtin_prefetch(origin.Slot->Referrer.data());
            __builtin_prefetch(origin.Slot->Origin.Site.data());
        }
    TOriginCache::TSlot read;
    std::string scratch;
    for (const TPendingOrigin& pendingOrigin : pending) {
        // A slot found may since have been taken by another referrer of these lines.
        const TOriginCache::TSlot* slot = pendingOrigin.Slot;
        if (slot == nullptr || slot->Referrer != pendingOrigin.Referrer) {
            read.Referrer.assign(pendingOrigin.Referrer);
            read.Origin = ReadReferrerOrigin(pendingOrigin.Referrer);
            read.SiteHash = TTrafficTable::HashOf(read.Origin.Site);
            if (pendingOrigin.Referrer.size() <= TOriginCache::LongestReferrer)
                cache->Keep(pendingOrigin.Set, pendingOrigin.Hash, read);
            slot = &read;
        }
        const TReferrerOrigin& origin = slot->Origin;
        const TTraffic& traffic = pendingOrigin.Traffic;
        if (origin.Site.empty())
            continue;
        tables.ReferringSites.Add(origin.Site, slot->SiteHash, traffic);
        if (origin.Engine.empty())
            continue;
        tables.SearchEngines.Add(origin.Engine, traffic);
        if (!origin.Phrase.empty())
            tables.SearchPhrases.Add(HeldKey(origin.Phrase, scratch), traffic);
    }
}
