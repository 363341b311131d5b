#include "analysis/DetailTables.h"

#include "core/BinaryData.h"
#include "core/Counts.h"
#include "core/SameText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
// Hits of visits gathered before they go to the table.
constexpr std::size_t VisitBatch = 4096;
constexpr std::string_view HourHits = "the hits of an hour of the day";

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The text of one quoted field starting at `pos` (which holds the opening quote): only an
// unescaped quote ends it, a backslash taking the character after it into the text. `pos`
// moves past the closing quote.
std::string_view QuotedField(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos + 1;
    std::size_t end = text.find('"', start);
    while (end != std::string_view::npos && EscapedInQuotes(text, end))
        end = text.find('"', end + 1);
    if (end == std::string_view::npos)
        end = text.size();
    pos = std::min(end + 1, text.size());
    return text.substr(start, end - start);
}

// `traffic` of an agent of `family` added to the family tables.
void AddFamily(TDetailTables& tables, const TAgentFamily& family, const TTraffic& traffic) {
    if (!family.Robot.empty()) {
        tables.Robots.Add(family.Robot, traffic);
    } else {
        tables.Browsers.Add(family.Browser, traffic);
        tables.Systems.Add(family.System, traffic);
    }
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

void TDetailTables::Clear() {
    Days.clear();
    Hours.fill(0);
    for (TTrafficTable* table : TrafficTables())
        table->Clear();
    Visits.Clear();
}

namespace {

template <TTrafficTable TDetailTables::*Table> TTrafficTable& TableOf(TDetailTables& tables) {
    return tables.*Table;
}

template <TFileKind Kind> TTrafficTable& PathsOf(TDetailTables& tables) {
    return tables.Paths[static_cast<std::size_t>(Kind)];
}

using TTables = TDetailTables;

// In the order of the partial results (TableFold.h's FoldPartOfTable follows it too): a new
// table goes last, which changes the format, with its places among the JSON members and the
// CSV files.
constexpr std::array<TDetailTable, TrafficTableCount> DetailTableList{{
    {&TableOf<&TTables::Statuses>, "statuses", 1, "statuses.csv", 1},
    {&PathsOf<TFileKind::Other>, "otherPaths", 2, "other-paths.csv", 5},
    {&PathsOf<TFileKind::Page>, "pages", 3, "pages.csv", 2},
    {&PathsOf<TFileKind::Download>, "downloads", 4, "downloads.csv", 3},
    {&PathsOf<TFileKind::Image>, "images", 5, "images.csv", 4},
    {&TableOf<&TTables::NotFound>, "notFound", 6, "not-found.csv", 6},
    {&TableOf<&TTables::Hosts>, "hosts", 7, "hosts.csv", 7, true},
    {&TableOf<&TTables::Referrers>, "referrers", 9, "referrers.csv", 9},
    {&TableOf<&TTables::Agents>, "agents", 10, "agents.csv", 10},
    {&TableOf<&TTables::VirtualHosts>, "virtualHosts", 8, "virtual-hosts.csv", 8},
    {&TableOf<&TTables::Browsers>, "browsers", 11, "browsers.csv", 11},
    {&TableOf<&TTables::Systems>, "systems", 12, "systems.csv", 12},
    {&TableOf<&TTables::Robots>, "robots", 13, "robots.csv", 13},
}};

} // namespace

std::vector<const TDetailTable*> DetailTablesBy(int TDetailTable::*place) {
    std::vector<const TDetailTable*> tables;
    for (const TDetailTable& table : DetailTableList)
        tables.push_back(&table);
    std::ranges::sort(tables, {}, [&](const TDetailTable* table) { return table->*place; });
    return tables;
}

std::array<TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() {
    std::array<TTrafficTable*, TrafficTableCount> tables{};
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table] = &DetailTableList[table].In(*this);
    return tables;
}

std::array<const TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() const {
    std::array<const TTrafficTable*, TrafficTableCount> tables{};
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table] = &DetailTableList[table].In(*this);
    return tables;
}

void TDetailTables::SetBudget(TMemoryBudget* budget) {
    for (TTrafficTable* table : TrafficTables())
        table->SetBudget(budget);
    Visits.SetBudget(budget);
}

void TDetailTables::Merge(const TDetailTables& other, std::int64_t visitGap) {
    MergeDaysAndHours(other);
    const auto theirs = other.TrafficTables();
    const auto mine = TrafficTables();
    for (std::size_t table = 0; table < mine.size(); ++table)
        mine[table]->Merge(*theirs[table]);
    Visits.Merge(other.Visits, visitGap);
}

void TDetailTables::Save(TDataWriter& out) const {
    out.Unsigned(Days.size());
    std::int64_t previous = 0;
    for (const auto& [day, traffic] : Days) {
        out.Signed(day - previous);
        out.Unsigned(static_cast<std::uint64_t>(traffic.Hits));
        out.Unsigned(static_cast<std::uint64_t>(traffic.PageViews));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Bytes));
        previous = day;
    }
    for (const std::int64_t hits : Hours)
        out.Unsigned(static_cast<std::uint64_t>(hits));
    for (const TTrafficTable* table : TrafficTables())
        table->Save(out);
    Visits.Save(out);
}

void TDetailTables::Load(TDataReader& in) {
    constexpr std::uint64_t most = MaxLoadedCount;
    Clear();
    const std::size_t days = in.Count(4);
    std::int64_t day = 0;
    for (std::size_t i = 0; i < days; ++i) {
        const std::int64_t step = in.Signed();
        if ((i != 0 && step <= 0) || __builtin_add_overflow(day, step, &day))
            throw EDataError("the days are out of order");
        TTraffic& traffic = Days[day];
        traffic.Hits = static_cast<std::int64_t>(in.UpTo(most));
        traffic.PageViews = static_cast<std::int64_t>(in.UpTo(most));
        traffic.Bytes = static_cast<std::int64_t>(in.UpTo(most));
    }
    for (std::int64_t& hits : Hours)
        hits = static_cast<std::int64_t>(in.UpTo(most));
    for (TTrafficTable* table : TrafficTables())
        table->Load(in);
    Visits.Load(in);
}

void TDetailTables::Absorb(TDetailTables&& other, std::int64_t visitGap) {
    MergeDaysAndHours(other);
    const auto theirs = other.TrafficTables();
    const auto mine = TrafficTables();
    for (std::size_t table = 0; table < mine.size(); ++table)
        mine[table]->Absorb(std::move(*theirs[table]));
    Visits.Absorb(std::move(other.Visits), visitGap);
    other.Clear();
}

void TDetailTables::MergeDaysAndHours(const TDetailTables& other) {
    for (const auto& [day, traffic] : other.Days)
        Days[day] += traffic;
    for (std::size_t hour = 0; hour < Hours.size(); ++hour)
        AddCount(Hours[hour], other.Hours[hour], HourHits);
}

std::map<std::int64_t, std::int64_t> TDetailTables::VisitsPerDay() const {
    std::map<std::int64_t, std::int64_t> visits = Visits.VisitsPerDay();
    for (auto& [day, count] : visits) {
        const auto traffic = Days.find(day);
        count = std::min(count, traffic == Days.end() ? 0 : traffic->second.Hits);
    }
    return visits;
}

TRefererAgent ReadRefererAgent(std::string_view rest) {
    TRefererAgent result;
    std::size_t pos = rest.find('"');
    if (pos == std::string_view::npos)
        return result;
    result.Referrer = QuotedField(rest, pos);
    pos = rest.find('"', pos);
    if (pos != std::string_view::npos)
        result.Agent = QuotedField(rest, pos);
    if (result.Referrer == "-")
        result.Referrer = {};
    if (result.Agent == "-")
        result.Agent = {};
    return result;
}

TAgentFamily ClassifyAgent(std::string_view agent) {
    TAgentFamily family;
    if (agent.empty())
        return family;
    static constexpr std::pair<std::string_view, std::string_view> robots[] = {
        {"googlebot", "Googlebot"},     {"bingbot", "Bingbot"},
        {"yandex", "YandexBot"},        {"baiduspider", "Baiduspider"},
        {"duckduckbot", "DuckDuckBot"}, {"slurp", "Yahoo! Slurp"},
        {"applebot", "Applebot"},       {"ahrefsbot", "AhrefsBot"},
        {"semrushbot", "SemrushBot"},   {"facebookexternalhit", "Facebook"},
        {"bot", "Other robot"},         {"crawl", "Other robot"},
        {"spider", "Other robot"}};
    // Folded once, the robots' markers are found as plain text: an agent is looked at for
    // each hit of a flood of distinct agents.
    thread_local std::string folded;
    folded.assign(agent);
    std::ranges::transform(folded, folded.begin(), FoldLetter);
    for (const auto& [marker, name] : robots)
        if (Contains(folded, marker)) {
            family.Robot = name;
            return family;
        }
    // Order matters: Edge and Opera also say Chrome, Chrome also says Safari.
    static constexpr std::pair<std::string_view, std::string_view> browsers[] = {
        {"Edg", "Edge"},
        {"OPR/", "Opera"},
        {"Opera", "Opera"},
        {"Firefox/", "Firefox"},
        {"Chrome/", "Chrome"},
        {"CriOS/", "Chrome"},
        {"Safari/", "Safari"},
        {"MSIE", "Internet Explorer"},
        {"Trident/", "Internet Explorer"},
        {"curl/", "curl"},
        {"Wget/", "Wget"},
        {"python", "Python"},
        {"Java/", "Java"},
        {"Mozilla/", "Other Mozilla"}};
    family.Browser = "Other";
    for (const auto& [marker, name] : browsers)
        if (Contains(agent, marker)) {
            family.Browser = name;
            break;
        }
    static constexpr std::pair<std::string_view, std::string_view> systems[] = {
        {"Windows Phone", "Windows Phone"},
        {"Windows", "Windows"},
        {"Win98", "Windows"},
        {"Win95", "Windows"},
        {"iPhone", "iOS"},
        {"iPad", "iOS"},
        {"Android", "Android"},
        {"CrOS", "Chrome OS"},
        {"Mac OS X", "macOS"},
        {"Macintosh", "macOS"},
        {"Linux", "Linux"},
        {"BSD", "BSD"}};
    family.System = "Other";
    for (const auto& [marker, name] : systems)
        if (Contains(agent, marker)) {
            family.System = name;
            break;
        }
    return family;
}

std::string_view RequestPath(std::string_view request) {
    // The blanks are gone from the request: method, path and protocol run together.
    std::string_view path = request;
    const std::size_t protocol = path.rfind("HTTP/");
    if (protocol != std::string_view::npos && protocol > 0)
        path = path.substr(0, protocol);
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return path;
    path.remove_prefix(slash);
    return path.substr(0, path.find('?'));
}

void TDetailCollector::Apply(TDeferred& deferred) {
    if (deferred.Table != nullptr)
        deferred.Table->Add(deferred.Key, deferred.Hash, deferred.Delta);
    deferred.Table = nullptr;
}

void TDetailCollector::Defer(TDeferred& deferred, TTrafficTable& table, std::string_view key,
                             const TTraffic& delta) {
    Apply(deferred);
    deferred.Table = &table;
    deferred.Key.assign(key);
    deferred.Hash = TTrafficTable::HashOf(key);
    deferred.Delta = delta;
    table.Prefetch(deferred.Hash);
}

void AddAgentFamilies(TDetailTables& tables) {
    tables.Agents.ForEach([&](std::string_view agent, const TTraffic& traffic) {
        AddFamily(tables, ClassifyAgent(HeldText(agent)), traffic);
    });
}

void TDetailCollector::Flush() {
    for (TDeferred* deferred : {&host_, &path_, &notFound_, &referrer_})
        Apply(*deferred);
    if (!holdsBack_)
        hits_.MoveTo(tables_.Visits, visitGap_);
}

void TDetailCollector::CountLine(TAnalysisStruct& info, const TSplitLine& split) {
    const TLogLineView& line = split.Fields;
    TLineValues values;
    if (!ReadLineValues(info, line, values))
        return;
    CountHit(info, values);
    const std::int64_t seconds = values.Seconds;
    const std::int64_t day = FloorDiv(seconds, SecondsPerDay);
    if (dayEntry_ == nullptr || day != day_) {
        day_ = day;
        dayEntry_ = &tables_.Days[day];
    }
    AddCount(dayEntry_->Hits, 1, TrafficHits);
    AddCount(tables_.Hours[static_cast<std::size_t>((seconds - day * SecondsPerDay) / 3600)], 1,
             HourHits);
    const TRefererAgent quoted = split.Rest.empty() ? split.Named : ReadRefererAgent(split.Rest);
    if (!quoted.Referrer.empty())
        Defer(referrer_, tables_.Referrers, HeldKey(quoted.Referrer, heldKey_), {1, 0, 0});
    if (!quoted.Agent.empty())
        tables_.Agents.Add(HeldKey(quoted.Agent, heldKey_), {1, 0, 0});

    const TFileKind kind = CountTransfer(info, line, values);
    const std::int64_t page = kind == TFileKind::Page;
    Defer(host_, tables_.Hosts, HeldKey(split.Host, heldKey_), {1, page, values.Bytes});
    hits_.Add(host_.Key, host_.Hash, seconds);
    visitGap_ = VisitGapSeconds(info.SessionMinutes);
    if (!holdsBack_ && hits_.size() == VisitBatch)
        hits_.MoveTo(tables_.Visits, visitGap_);
    AddCount(dayEntry_->PageViews, page, TrafficPageViews);
    AddCount(dayEntry_->Bytes, values.Bytes, TrafficBytes);
    tables_.Statuses.Add(HeldKey(line.Status, heldKey_), {1, 0, values.Bytes});
    const std::string_view path = RequestPath(line.Request);
    Defer(path_, tables_.Paths[static_cast<std::size_t>(kind)], HeldKey(path, heldKey_),
          {1, page, values.Bytes});
    if (line.Status == "404")
        Defer(notFound_, tables_.NotFound, path_.Key, {1, 0, 0});
    if (!split.VirtualHost.empty())
        tables_.VirtualHosts.Add(HeldKey(split.VirtualHost, heldKey_), {1, page, values.Bytes});
}

void CountAndCollectLine(TAnalysisStruct& info, TDetailTables& tables, const TLogLineView& line,
                         const TLineDetails& details) {
    TSplitLine split;
    split.Fields = line;
    split.Host = details.Host;
    split.VirtualHost = details.VirtualHost;
    split.Rest = details.Rest;
    split.Named = details.Named;
    TDetailTables gathered;
    TVisitHits hits;
    TDetailCollector(gathered, &hits).CountLine(info, split);
    AddAgentFamilies(gathered);
    const std::int64_t gap = VisitGapSeconds(info.SessionMinutes);
    tables.Merge(gathered, gap);
    hits.MoveTo(tables.Visits, gap);
}

std::string_view HeldKey(std::string_view key, std::string& scratch) {
    if (key.size() <= WrittenKeyBytes)
        return key;
    scratch.assign(Utf8Prefix(key, WrittenKeyBytes));
    scratch.push_back('\0');
    // The same in every process, so that partial results hold the same keys; little-endian
    // on every machine.
    for (const std::uint64_t value : {KeyHash(key, SampleSeed), std::uint64_t{key.size()}})
        for (int byte = 0; byte < 8; ++byte)
            scratch.push_back(static_cast<char>(value >> (8 * byte)));
    return scratch;
}

std::uint64_t KeyBytes(std::string_view held) {
    if (held.size() <= WrittenKeyBytes)
        return held.size();
    std::uint64_t length = 0;
    for (int byte = 7; byte >= 0; --byte)
        length = length << 8 | static_cast<unsigned char>(held[held.size() - 8 + byte]);
    return length;
}

std::string_view HeldText(std::string_view held) {
    return held.size() <= WrittenKeyBytes ? held : held.substr(0, held.size() - HeldKeyTail);
}

std::string WrittenKey(std::string_view held) {
    return held.size() <= WrittenKeyBytes ? std::string(held) : std::string(HeldText(held)) + "...";
}

std::vector<std::pair<std::string_view, TTraffic>> TopEntries(const TTrafficTable& table,
                                                              std::size_t limit) {
    using TEntry = std::pair<std::string_view, TTraffic>;
    const auto order = [](const TEntry& a, const TEntry& b) {
        return a.second.Hits != b.second.Hits ? a.second.Hits > b.second.Hits : a.first < b.first;
    };
    // The best `limit` entries so far, the least of them on top: the memory follows the
    // entries asked for, not the size of the table.
    std::vector<TEntry> entries;
    entries.reserve(std::min(limit, table.size()));
    table.ForEach([&](std::string_view key, const TTraffic& traffic) {
        if (entries.size() < limit) {
            entries.emplace_back(key, traffic);
            std::push_heap(entries.begin(), entries.end(), order);
        } else if (limit != 0 && order({key, traffic}, entries.front())) {
            std::pop_heap(entries.begin(), entries.end(), order);
            entries.back() = {key, traffic};
            std::push_heap(entries.begin(), entries.end(), order);
        }
    });
    std::sort_heap(entries.begin(), entries.end(), order);
    return entries;
}
