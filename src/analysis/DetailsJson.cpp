#include "analysis/DetailsJson.h"

#include "analysis/Calendar.h"
#include "analysis/HeldKey.h"
#include "analysis/Referrers.h"
#include "core/DateTime.h"
#include "core/Json.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

void WriteTraffic(TJsonWriter& json, const TTraffic& traffic) {
    json.Key("hits").Integer(traffic.Hits);
    json.Key("pageViews").Integer(traffic.PageViews);
    json.Key("bytes").Integer(traffic.Bytes);
}

// An entry of TTrafficForm::Times: its hits with a time and their times.
void WriteTimes(TJsonWriter& json, const TTraffic& times) {
    json.Key("hits").Integer(times.Hits);
    json.Key("totalMicroseconds").Integer(times.Bytes);
    json.Key("avgMicroseconds").Integer(AvgMicroseconds(times));
    json.Key("maxMicroseconds").Integer(times.PageViews);
}

void WriteTable(TJsonWriter& json, std::string_view name, const TListedTable& listed) {
    const TTrafficTable& table = listed.Table;
    json.Key(name).BeginObject();
    json.Key("distinct")
        .Integer(std::max<std::int64_t>(
            table.Distinct() - static_cast<std::int64_t>(listed.ApartKeys), 0));
    // Past the memory budget: the bounds of the estimates. Each entry's hits lie between
    // "hits" and "hits" + "hitsError", its page views and bytes fall short by at most the
    // errors named; the number of distinct keys is within "distinctError" of it (relative).
    // A table of times: each entry's total falls short by at most "totalMicrosecondsError", its
    // longest may be longer than the one kept.
    if (table.Estimated()) {
        json.Key("estimate").BeginObject();
        json.Key("hitsError").Integer(table.HitsError());
        if (table.Times()) {
            json.Key("totalMicrosecondsError").Integer(table.BytesError());
        } else {
            json.Key("pageViewsError").Integer(table.HitsError());
            json.Key("bytesError").Integer(table.BytesError());
        }
        json.Key("distinctError").Real(table.DistinctError());
        json.EndObject();
    }
    json.Key("top");
    WriteTableEntries(json, listed, TopEntryCount);
    json.EndObject();
}

// The traffic of a period of time (a day, a day of the week, a month) and the visits that
// began in it.
void WritePeriod(TJsonWriter& json, const TDetailTables& tables, const TTraffic& traffic,
                 std::int64_t visits) {
    WriteTraffic(json, traffic);
    json.Key("visits").Integer(visits);
    // From a sample of the hosts, past the memory budget: within "visits" ± "visitsError".
    if (tables.Visits.Estimated())
        json.Key("visitsError").Integer(tables.Visits.ErrorBound(visits));
}

} // namespace

TListedTable::TListedTable(const TDetailTable& entry, const TDetailTables& tables,
                           std::string_view domain)
    : Table(entry.In(tables)), Visits(entry.WithVisits ? &tables.Visits : nullptr) {
    if (entry.ApartMember.empty())
        return;
    Own = OwnSite(domain);
    if (Own.empty())
        return;
    Table.ForEach([&](std::string_view key, const TTraffic& traffic) {
        if (InternalSite(key, Own)) {
            ++ApartKeys;
            ApartHits += traffic.Hits;
        }
    });
}

void WriteTableEntries(TJsonWriter& json, const TListedTable& listed, std::size_t count) {
    const TTrafficTable& table = listed.Table;
    const TVisitTable* visits = listed.Visits;
    json.BeginArray();
    for (const auto& [key, traffic] : TopEntries(table, count, listed.Own)) {
        json.BeginObject().Key("key").String(WrittenKey(key));
        if (key.size() > WrittenKeyBytes)
            json.Key("keyBytes").Integer(static_cast<std::int64_t>(KeyBytes(key)));
        if (table.Times())
            WriteTimes(json, traffic);
        else
            WriteTraffic(json, traffic);
        if (table.Estimated())
            json.Key("hitsError").Integer(table.HitsError());
        if (visits != nullptr) {
            // A host outside the sample of a table past its budget: not known.
            const std::optional<std::int64_t> visitCount = visits->VisitsOf(key);
            json.Key("visits");
            if (visitCount)
                json.Integer(*visitCount);
            else
                json.Null();
        }
        json.EndObject();
    }
    json.EndArray();
}

void WriteDetailsJson(TJsonWriter& json, const TDetailTables& tables, std::string_view domain) {
    json.BeginObject().Key("days").BeginArray();
    const std::map<std::int64_t, std::int64_t> visits = tables.VisitsPerDay();
    for (const auto& [day, traffic] : tables.Days) {
        json.BeginObject().Key("day").Integer(day).Key("date").String(
            IsoDate(static_cast<TDateTime>(day)));
        const auto dayVisits = visits.find(day);
        WritePeriod(json, tables, traffic, dayVisits == visits.end() ? 0 : dayVisits->second);
        json.EndObject();
    }
    json.EndArray().Key("hours").BeginArray();
    for (const std::int64_t hits : tables.Hours)
        json.Integer(hits);
    json.EndArray();
    const std::vector<const TDetailTable*> list = DetailTablesBy(&TDetailTable::JsonPlace);
    const auto writeTables = [&](std::span<const TDetailTable* const> some) {
        for (const TDetailTable* table : some) {
            const TListedTable listed(*table, tables, domain);
            WriteTable(json, table->JsonName, listed);
            if (!table->ApartMember.empty())
                json.Key(table->ApartMember).Integer(listed.ApartHits);
        }
    };
    writeTables(std::span(list).first(TablesBeforeCalendar));
    json.Key("weekdays").BeginArray();
    const std::array<TPeriodTraffic, 7> weekdays = WeekdayTraffic(tables);
    for (std::size_t weekday = 0; weekday < weekdays.size(); ++weekday) {
        json.BeginObject().Key("weekday").String(WeekdayNames[weekday]);
        WritePeriod(json, tables, weekdays[weekday].Traffic, weekdays[weekday].Visits);
        json.EndObject();
    }
    json.EndArray().Key("months").BeginArray();
    for (const auto& [month, period] : MonthTraffic(tables)) {
        json.BeginObject().Key("month").String(month);
        WritePeriod(json, tables, period.Traffic, period.Visits);
        json.EndObject();
    }
    json.EndArray();
    writeTables(std::span(list).subspan(TablesBeforeCalendar));
    json.EndObject();
}

void AppendDetailsJson(std::string& out, const TDetailTables& tables, std::string_view domain) {
    TJsonWriter json(out);
    WriteDetailsJson(json, tables, domain);
}
