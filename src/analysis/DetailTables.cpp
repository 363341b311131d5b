#include "analysis/DetailTables.h"

#include "analysis/HeldKey.h"

#include "core/BinaryData.h"
#include "core/DateTime.h"
#include "core/Json.h"
#include "core/SameText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

void WriteTraffic(TJsonWriter& json, const TTraffic& traffic) {
    json.Key("hits").Integer(traffic.Hits);
    json.Key("pageViews").Integer(traffic.PageViews);
    json.Key("bytes").Integer(traffic.Bytes);
}

// `visits`, when given, adds each key's visits.
void WriteTable(TJsonWriter& json, std::string_view name, const TTrafficTable& table,
                const TVisitTable* visits = nullptr) {
    json.Key(name).BeginObject();
    json.Key("distinct").Integer(table.Distinct());
    // Past the memory budget: the bounds of the estimates. Each entry's hits lie between
    // "hits" and "hits" + "hitsError", its page views and bytes fall short by at most the
    // errors named; the number of distinct keys is within "distinctError" of it (relative).
    if (table.Estimated()) {
        json.Key("estimate").BeginObject();
        json.Key("hitsError").Integer(table.HitsError());
        json.Key("pageViewsError").Integer(table.HitsError());
        json.Key("bytesError").Integer(table.BytesError());
        json.Key("distinctError").Real(table.DistinctError());
        json.EndObject();
    }
    json.Key("top").BeginArray();
    for (const auto& [key, traffic] : TopEntries(table, TopEntryCount)) {
        json.BeginObject().Key("key").String(WrittenKey(key));
        if (key.size() > WrittenKeyBytes)
            json.Key("keyBytes").Integer(static_cast<std::int64_t>(KeyBytes(key)));
        WriteTraffic(json, traffic);
        if (table.Estimated())
            json.Key("hitsError").Integer(table.HitsError());
        if (visits != nullptr) {
            // A host outside the sample of a table past its budget: not known.
            const std::optional<std::int64_t> count = visits->VisitsOf(key);
            json.Key("visits");
            if (count)
                json.Integer(*count);
            else
                json.Null();
        }
        json.EndObject();
    }
    json.EndArray().EndObject();
}

} // namespace

void TDetailTables::Clear() {
    Days.clear();
    Hours.fill(0);
    for (TTrafficTable* table : TrafficTables())
        table->Clear();
    Visits.Clear();
}

std::array<const TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() const {
    return {&Statuses,  &Paths[0], &Paths[1],     &Paths[2], &Paths[3], &NotFound, &Hosts,
            &Referrers, &Agents,   &VirtualHosts, &Browsers, &Systems,  &Robots};
}

std::array<TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() {
    std::array<TTrafficTable*, TrafficTableCount> tables{};
    const auto shown = std::as_const(*this).TrafficTables();
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table] = const_cast<TTrafficTable*>(shown[table]);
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
        Hours[hour] += other.Hours[hour];
}

std::map<std::int64_t, std::int64_t> TDetailTables::VisitsPerDay() const {
    std::map<std::int64_t, std::int64_t> visits = Visits.VisitsPerDay();
    for (auto& [day, count] : visits) {
        const auto traffic = Days.find(day);
        count = std::min(count, traffic == Days.end() ? 0 : traffic->second.Hits);
    }
    return visits;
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

void WriteDetailsJson(TJsonWriter& json, const TDetailTables& tables) {
    json.BeginObject().Key("days").BeginArray();
    const std::map<std::int64_t, std::int64_t> visits = tables.VisitsPerDay();
    for (const auto& [day, traffic] : tables.Days) {
        json.BeginObject().Key("day").Integer(day).Key("date").String(
            IsoDate(static_cast<TDateTime>(day)));
        WriteTraffic(json, traffic);
        const auto dayVisits = visits.find(day);
        const std::int64_t dayCount = dayVisits == visits.end() ? 0 : dayVisits->second;
        json.Key("visits").Integer(dayCount);
        // From a sample of the hosts, past the memory budget: within "visits" ± "visitsError".
        if (tables.Visits.Estimated())
            json.Key("visitsError").Integer(tables.Visits.ErrorBound(dayCount));
        json.EndObject();
    }
    json.EndArray().Key("hours").BeginArray();
    for (const std::int64_t hits : tables.Hours)
        json.Integer(hits);
    json.EndArray();
    WriteTable(json, "statuses", tables.Statuses);
    static constexpr std::string_view pathNames[] = {"otherPaths", "pages", "downloads", "images"};
    for (std::size_t kind = 0; kind < tables.Paths.size(); ++kind)
        WriteTable(json, pathNames[kind], tables.Paths[kind]);
    WriteTable(json, "notFound", tables.NotFound);
    WriteTable(json, "hosts", tables.Hosts, &tables.Visits);
    WriteTable(json, "virtualHosts", tables.VirtualHosts);
    WriteTable(json, "referrers", tables.Referrers);
    WriteTable(json, "agents", tables.Agents);
    WriteTable(json, "browsers", tables.Browsers);
    WriteTable(json, "systems", tables.Systems);
    WriteTable(json, "robots", tables.Robots);
    json.EndObject();
}

void AppendDetailsJson(std::string& out, const TDetailTables& tables) {
    TJsonWriter json(out);
    WriteDetailsJson(json, tables);
}
