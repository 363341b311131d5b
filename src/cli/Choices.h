// The choices of a run of quorvane-cli: its options, else the settings of the desktop
// program.

#pragma once

#include "cli/Options.h"
#include "run/AnalysisRun.h"

// Sets the run's choices: counting, report, memory budget, workers, log format, templates.
// Throws EConvertError when the stored session minutes are no whole number, as the dialogs
// do; std::invalid_argument when the stored log format cannot be compiled.
void ApplyChoices(TAnalysisRun& run, const TOptions& options);
