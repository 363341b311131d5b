#pragma once
// The results of a run as one JSON object: every results member under its own name,
// date-times as their numeric value with a text form beside each.

#include "core/Unit_Util.h"

#include <string>

class TJsonWriter;

void WriteResultsJson(TJsonWriter& json, const TAnalysisStruct& info);
// The object on its own, appended to `out`.
void AppendResultsJson(std::string& out, const TAnalysisStruct& info);
