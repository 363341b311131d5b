// The run drivers: the logs analysed, in one go or from a state (--state), or partial
// results merged (--merge).

#pragma once

#include "cli/Options.h"
#include "run/AnalysisRun.h"

// How far a driver counted: every input taken and read to its end; some refused or failed,
// each told on standard error (the run goes on to its outputs, then fails); or nothing at
// all to report on (the run ends there, and fails).
enum class TCounted { Everything, SomeFailed, Nothing };

// Admits the inputs and reads the files, in order; with --state, only what the state does
// not hold yet, then the state is kept for the next run.
TCounted AnalyseLogs(TAnalysisRun& run, const TOptions& options);

// Merges the partial results given into the run, the first bringing the counting choices.
TCounted MergePartialResults(TAnalysisRun& run, const TOptions& options);
