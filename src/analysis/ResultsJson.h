#pragma once
// The results of a run as one JSON object: every results member under its own name,
// date-times as their numeric value with a text form beside each.

#include "core/Unit_Util.h"

#include <string>

void AppendResultsJson(std::string& out, const TAnalysisStruct& info);
