#pragma once
// The detail tables of a run as one JSON object: the days and hours, then each keyed table of
// DetailTableList under its JSON name, cut to its top entries.

#include "analysis/DetailTables.h"

#include <cstddef>
#include <string>

class TJsonWriter;

// The first `count` entries of a keyed table in the order of TopEntries, as the array under
// its "top"; `visits`, when given, adds each key's visits.
void WriteTableEntries(TJsonWriter& json, const TTrafficTable& table, std::size_t count,
                       const TVisitTable* visits = nullptr);

void WriteDetailsJson(TJsonWriter& json, const TDetailTables& tables);
// The object on its own, appended to `out`.
void AppendDetailsJson(std::string& out, const TDetailTables& tables);
