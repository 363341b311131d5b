/*
 * Writes the results of a counted run one after another: the partial result, then the JSON or the
 * summary, then the report. A failure to write the partial result or the report is told and
 * remembered, but the next output is still attempted. Where the partial result takes standard
 * output, the summary is left out, so that it does not mix with the data.
 */
#include "cli/Outputs.h"

#include "cli/Complain.h"
#include "core/Errors.h"
#include "core/LogSource.h"
#include "core/ReplaceFile.h"
#include "run/PartialResult.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void PrintSummary(const TAnalysisRun& run) {
    for (const auto& [label, value] : run.SummaryRows())
        std::printf("%-28s %s\n", label.c_str(), value.c_str());
}

// Writes the run's partial result to `path`, "-" being standard output; false when it
// cannot be written.
bool SavePartial(const TAnalysisRun& run, const std::string& path) {
    const std::string data = PartialResultData(run);
    if (path == StandardInputName) {
        // fwrite may only fill the buffer of stdio, so the flush is part of the test: a full disk
        // can first show there.
        if (std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
            std::fflush(stdout) == 0)
            return true;
        Complain("cannot write the partial result to standard output");
        return false;
    }
    try {
        ReplaceFileContent(path, data);
        return true;
    } catch (const EInOutError& error) {
        Complain(error.what());
        return false;
    }
}

} // namespace

bool WriteOutputs(const TAnalysisRun& run, const TOptions& options) {
    bool written = !options.SavePartial || SavePartial(run, *options.SavePartial);
    // A partial result on standard output is all that goes there.
    if (options.Json)
        std::cout << run.Json();
    else if (options.SavePartial != StandardInputName)
        PrintSummary(run);
    std::fflush(stdout);
    if (!options.NoReport) {
        try {
            run.BuildReport();
        } catch (const EInOutError& error) {
            Complain(error.what());
            written = false;
        }
    }
    return written;
}
