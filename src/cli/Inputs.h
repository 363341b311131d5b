// The inputs of a run of logs: files, standard input ("-"), the log files of projects
// (--project) and downloads (--fetch).

#pragma once

#include "cli/Options.h"
#include "run/AnalysisRun.h"

// Admits the files of every input into the run, in order, downloading what --fetch names;
// false when one was refused or could not be had, each told on standard error.
bool AdmitInputs(TAnalysisRun& run, const TOptions& options);
