#pragma once
// The detail tables of a run as one JSON object: the days and hours, then each keyed table of
// DetailTableList under its JSON name, cut to its top entries.

#include "analysis/DetailTables.h"

#include <string>

class TJsonWriter;

void WriteDetailsJson(TJsonWriter& json, const TDetailTables& tables);
// The object on its own, appended to `out`.
void AppendDetailsJson(std::string& out, const TDetailTables& tables);
