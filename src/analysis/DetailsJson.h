#pragma once
// The detail tables of a run as one JSON object: the days and hours, then each keyed table of
// DetailTableList under its JSON name, cut to its top entries.

#include "analysis/DetailTables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TJsonWriter;

// A keyed table of DetailTableList as the JSON lists it, in a run of the domain name
// `domain`: a table of referring sites (TDetailTable::ApartMember) without the entries of
// the run's own site (OwnSite), which it counts apart.
struct TListedTable {
    TListedTable(const TDetailTable& entry, const TDetailTables& tables, std::string_view domain);

    const TTrafficTable& Table;
    const TVisitTable* Visits; // each key's visits, for a table of hosts
    std::string Own;           // the site left out; empty: none
    std::size_t ApartKeys = 0;
    std::int64_t ApartHits = 0;

    std::size_t size() const { return Table.size() - ApartKeys; }
};

// The first `count` entries listed of a keyed table in the order of TopEntries, as the array
// under its "top".
void WriteTableEntries(TJsonWriter& json, const TListedTable& table, std::size_t count);

void WriteDetailsJson(TJsonWriter& json, const TDetailTables& tables, std::string_view domain = {});
// The object on its own, appended to `out`.
void AppendDetailsJson(std::string& out, const TDetailTables& tables, std::string_view domain = {});
