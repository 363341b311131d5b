// What a run gives once it has counted: the partial result (--save-partial), the JSON
// (--json) or the summary, and the report.

#pragma once

#include "cli/Options.h"
#include "run/AnalysisRun.h"

// Writes the run's outputs as the options ask; false when one could not be written, told on
// standard error.
bool WriteOutputs(const TAnalysisRun& run, const TOptions& options);
