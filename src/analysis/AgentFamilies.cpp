#include "analysis/AgentFamilies.h"

#include "core/SameText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace {

enum class TGroup : std::uint8_t { Robot, Browser, System };

// A family's marker: an agent that holds its text is of that family. A robot's text is
// looked for with A-Z as a-z (it is written in lower case), a browser's or system's as it
// is written.
struct TMarker {
    std::string_view Text;
    std::string_view Name;
    TGroup Group;
};

// The markers of each group in their order, the first one held winning; a robot's wins over
// any browser or system. Order matters: Edge and Opera also say Chrome, Chrome also says
// Safari.
constexpr TMarker Markers[] = {{"googlebot", "Googlebot", TGroup::Robot},
                               {"bingbot", "Bingbot", TGroup::Robot},
                               {"yandex", "YandexBot", TGroup::Robot},
                               {"baiduspider", "Baiduspider", TGroup::Robot},
                               {"duckduckbot", "DuckDuckBot", TGroup::Robot},
                               {"slurp", "Yahoo! Slurp", TGroup::Robot},
                               {"applebot", "Applebot", TGroup::Robot},
                               {"ahrefsbot", "AhrefsBot", TGroup::Robot},
                               {"semrushbot", "SemrushBot", TGroup::Robot},
                               {"facebookexternalhit", "Facebook", TGroup::Robot},
                               {"bot", "Other robot", TGroup::Robot},
                               {"crawl", "Other robot", TGroup::Robot},
                               {"spider", "Other robot", TGroup::Robot},
                               {"Edg", "Edge", TGroup::Browser},
                               {"OPR/", "Opera", TGroup::Browser},
                               {"Opera", "Opera", TGroup::Browser},
                               {"Firefox/", "Firefox", TGroup::Browser},
                               {"Chrome/", "Chrome", TGroup::Browser},
                               {"CriOS/", "Chrome", TGroup::Browser},
                               {"Safari/", "Safari", TGroup::Browser},
                               {"MSIE", "Internet Explorer", TGroup::Browser},
                               {"Trident/", "Internet Explorer", TGroup::Browser},
                               {"curl/", "curl", TGroup::Browser},
                               {"Wget/", "Wget", TGroup::Browser},
                               {"python", "Python", TGroup::Browser},
                               {"Java/", "Java", TGroup::Browser},
                               {"Mozilla/", "Other Mozilla", TGroup::Browser},
                               {"Windows Phone", "Windows Phone", TGroup::System},
                               {"Windows", "Windows", TGroup::System},
                               {"Win98", "Windows", TGroup::System},
                               {"Win95", "Windows", TGroup::System},
                               {"iPhone", "iOS", TGroup::System},
                               {"iPad", "iOS", TGroup::System},
                               {"Android", "Android", TGroup::System},
                               {"CrOS", "Chrome OS", TGroup::System},
                               {"Mac OS X", "macOS", TGroup::System},
                               {"Macintosh", "macOS", TGroup::System},
                               {"Linux", "Linux", TGroup::System},
                               {"BSD", "BSD", TGroup::System}};
constexpr std::size_t MarkerCount = std::size(Markers);
static_assert(MarkerCount <= 64);
static_assert(std::ranges::all_of(Markers, [](const TMarker& m) { return m.Text.size() >= 3; }));

using TMarkerSet = std::uint64_t; // bit i: Markers[i]

constexpr TMarkerSet GroupSet(TGroup group) {
    TMarkerSet set = 0;
    for (std::size_t i = 0; i < MarkerCount; ++i)
        if (Markers[i].Group == group)
            set |= TMarkerSet{1} << i;
    return set;
}
constexpr std::array<TMarkerSet, 3> Groups = {GroupSet(TGroup::Robot), GroupSet(TGroup::Browser),
                                              GroupSet(TGroup::System)};

// For each byte, the markers whose text may have it first, second or third (each marker has
// three bytes or more): a place of the agent is checked for the markers that its first three
// bytes allow. One entry a byte, so that each byte of an agent is looked up once.
struct TPlaceSets {
    TMarkerSet First = 0;
    TMarkerSet Second = 0;
    TMarkerSet Third = 0;
    TMarkerSet Unused = 0; // an entry a half cache line
};

constexpr std::array<TPlaceSets, 256> MakePlaces() {
    std::array<TPlaceSets, 256> places{};
    for (std::size_t i = 0; i < MarkerCount; ++i)
        for (std::size_t place = 0; place < 3; ++place) {
            const char c = Markers[i].Text[place];
            TMarkerSet TPlaceSets::*set = place == 0   ? &TPlaceSets::First
                                          : place == 1 ? &TPlaceSets::Second
                                                       : &TPlaceSets::Third;
            places[static_cast<unsigned char>(c)].*set |= TMarkerSet{1} << i;
            if (Markers[i].Group == TGroup::Robot && c >= 'a' && c <= 'z')
                places[static_cast<unsigned char>(c - 'a' + 'A')].*set |= TMarkerSet{1} << i;
        }
    return places;
}
alignas(64) constexpr std::array<TPlaceSets, 256> Places = MakePlaces();

// For each pair of bytes (the first in the low byte), whether some marker may begin with it:
// a bit a pair, so that the table stays within the nearest cache, and most places of an
// agent are passed over after one look-up.
constexpr std::array<std::uint64_t, 1024> MakePairs() {
    std::array<std::uint64_t, 1024> pairs{};
    for (std::size_t first = 0; first < 256; ++first)
        for (std::size_t second = 0; second < 256; ++second)
            if ((Places[first].First & Places[second].Second) != 0) {
                const std::size_t pair = first | second << 8;
                pairs[pair >> 6] |= std::uint64_t{1} << (pair & 63);
            }
    return pairs;
}
alignas(64) constexpr std::array<std::uint64_t, 1024> Pairs = MakePairs();

bool HeldAt(std::string_view agent, std::size_t at, const TMarker& marker) {
    const std::string_view text = marker.Text;
    if (agent.size() - at < text.size())
        return false;
    const char* from = agent.data() + at;
    const bool folded = marker.Group == TGroup::Robot;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((folded ? FoldLetter(from[i]) : from[i]) != text[i])
            return false;
    return true;
}

// The name of the first marker of `group` in `held`; "Other" when it holds none.
std::string_view FirstHeld(TMarkerSet held, TGroup group) {
    const TMarkerSet of = held & Groups[static_cast<std::size_t>(group)];
    return of == 0 ? std::string_view("Other") : Markers[std::countr_zero(of)].Name;
}

} // namespace

TAgentFamily ClassifyAgent(std::string_view agent) {
    TAgentFamily family;
    if (agent.empty())
        return family;
    // One pass over the agent: at each place where a marker may begin by its pair of bytes,
    // the markers that begin with its three bytes and may still change the outcome are
    // checked. A marker held rules out the later ones of its group, a robot's every browser
    // and system as well.
    TMarkerSet held = 0;
    TMarkerSet wanted = (TMarkerSet{1} << MarkerCount) - 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(agent.data());
    // The places where a marker may begin are found 64 at a time, without a branch each:
    // most places have none.
    const std::size_t places = agent.size() < 3 ? 0 : agent.size() - 2;
    for (std::size_t block = 0; block < places && wanted != 0; block += 64) {
        const std::size_t count = std::min<std::size_t>(64, places - block);
        std::uint64_t starts = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pair = bytes[block + i] | std::size_t{bytes[block + i + 1]} << 8;
            starts |= (Pairs[pair >> 6] >> (pair & 63) & 1) << i;
        }
        for (; starts != 0 && wanted != 0; starts &= starts - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(starts));
            TMarkerSet candidates = Places[bytes[at]].First & Places[bytes[at + 1]].Second &
                                    Places[bytes[at + 2]].Third & wanted;
            while (candidates != 0) {
                const int bit = std::countr_zero(candidates);
                candidates &= candidates - 1;
                const TMarker& marker = Markers[bit];
                if (!HeldAt(agent, at, marker))
                    continue;
                held |= TMarkerSet{1} << bit;
                const TMarkerSet group = Groups[static_cast<std::size_t>(marker.Group)];
                const TMarkerSet earlier = (TMarkerSet{1} << bit) - 1;
                wanted &= marker.Group == TGroup::Robot ? group & earlier : ~group | earlier;
                candidates &= wanted;
            }
        }
    }
    if (held & Groups[static_cast<std::size_t>(TGroup::Robot)]) {
        family.Robot = FirstHeld(held, TGroup::Robot);
        return family;
    }
    family.Browser = FirstHeld(held, TGroup::Browser);
    family.System = FirstHeld(held, TGroup::System);
    return family;
}

namespace {

// Where a family's version is written in an agent: after `Marker`, with `Numbers` numbers
// (1: the major version alone), or named outright (`Name`) where the marker is found.
// `Renamed` gives a version read the name its family gives it. A family's rules are tried in
// their order, the first that gives a version deciding.
struct TVersionRule {
    std::string_view Family;
    std::string_view Marker;
    std::size_t Numbers = 1;
    std::string_view Name = {};
    std::string (*Renamed)(std::string version) = nullptr;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A version number longer than this is no version.
constexpr std::size_t VersionDigits = 9;

// The version at the start of `text`: up to `numbers` numbers, written with '.' between them
// (iOS and macOS write '_'); empty when `text` begins with no number.
std::string ReadVersion(std::string_view text, std::size_t numbers) {
    std::string version;
    std::size_t at = 0;
    for (std::size_t number = 0; number < numbers; ++number) {
        const std::size_t start = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        if (at == start || at - start > VersionDigits)
            return number == 0 ? std::string() : version;
        if (number != 0)
            version += '.';
        version.append(text.substr(start, at - start));
        if (at + 1 >= text.size() || (text[at] != '.' && text[at] != '_') || !IsDigit(text[at + 1]))
            break;
        ++at;
    }
    return version;
}

// Windows NT's versions by the names Windows gives them.
std::string WindowsName(std::string version) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"10.0", "10"},   {"6.3", "8.1"}, {"6.2", "8"},  {"6.1", "7"},
        {"6.0", "Vista"}, {"5.2", "XP"},  {"5.1", "XP"}, {"5.0", "2000"}};
    for (const auto& [nt, name] : names)
        if (version == nt)
            return std::string(name);
    return "NT " + version;
}

// macOS before 11 by its major and minor version (10.15), from 11 on by its major version.
std::string MacName(std::string version) {
    const std::size_t point = version.find('.');
    if (point != std::string::npos && version.compare(0, point, "10") != 0)
        version.resize(point);
    return version;
}

constexpr TVersionRule BrowserRules[] = {
    {"Edge", "Edg/"},
    {"Edge", "Edge/"},
    {"Edge", "EdgA/"},
    {"Edge", "EdgiOS/"},
    {"Opera", "OPR/"},
    {"Opera", "Version/"}, // Opera 12 and before, after "Opera/9.80"
    {"Opera", "Opera/"},
    {"Opera", "Opera "},
    {"Firefox", "Firefox/"},
    {"Chrome", "Chrome/"},
    {"Chrome", "CriOS/"},
    {"Safari", "Version/"}, // "Safari/605.1.15" is the engine's build
    {"Internet Explorer", "MSIE "},
    {"Internet Explorer", "rv:"}, // Internet Explorer 11: "Trident/7.0; rv:11.0"
    {"curl", "curl/"},
    {"Wget", "Wget/"},
};

constexpr TVersionRule SystemRules[] = {
    {"Windows Phone", "Windows Phone OS ", 2},
    {"Windows Phone", "Windows Phone ", 2},
    {"Windows", "Windows NT ", 2, {}, &WindowsName},
    {"Windows", "Windows 98", 1, "98"},
    {"Windows", "Win98", 1, "98"},
    {"Windows", "Windows 95", 1, "95"},
    {"Windows", "Win95", 1, "95"},
    {"iOS", " OS ", 2}, // "iPhone OS 17_1", "CPU OS 16_6 like Mac OS X"
    {"Android", "Android ", 2},
    {"macOS", "Mac OS X ", 2, {}, &MacName},
};

std::string WithVersion(std::string_view agent, std::string_view family,
                        std::span<const TVersionRule> rules) {
    std::string named(family);
    for (const TVersionRule& rule : rules) {
        if (rule.Family != family)
            continue;
        for (std::size_t at = agent.find(rule.Marker); at != std::string_view::npos;
             at = agent.find(rule.Marker, at + 1)) {
            std::string version =
                !rule.Name.empty()
                    ? std::string(rule.Name)
                    : ReadVersion(agent.substr(at + rule.Marker.size()), rule.Numbers);
            if (version.empty())
                continue;
            if (rule.Renamed != nullptr)
                version = rule.Renamed(std::move(version));
            return named.append(1, ' ').append(version);
        }
    }
    return named;
}

} // namespace

TAgentVersions AgentVersions(std::string_view agent, const TAgentFamily& family) {
    if (!family.Robot.empty())
        return {};
    return {WithVersion(agent, family.Browser, BrowserRules),
            WithVersion(agent, family.System, SystemRules)};
}
