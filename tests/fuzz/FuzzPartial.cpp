// The reader of partial results: any records either are refused with a message or make a
// run whose own partial result reads back as the same run, and whose files' outcomes can be
// told as the program tells them.

#include "FuzzSupport.h"

#include "analysis/LogReader.h"
#include "core/BinaryData.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "run/AnalysisRun.h"
#include "run/PartialResult.h"
#include "support/RunCounts.h"

void FuzzPartial(std::string_view input) {
    TDataWriter records;
    records.Raw(input);
    const std::string path =
        WriteFuzzFile("partial.qvp", WrapRecords(PartialRecords, PartialFormatVersion, records));
    TAnalysisRun run;
    run.Budget.SetLimit(std::size_t{16} << 20);
    try {
        MergePartialResult(run, path, true);
    } catch (const EInOutError&) {
        return;
    } catch (const ECountOverflow&) {
        return; // figures past the range: the run ends with no figures
    }
    for (const TFileOutcome& outcome : run.Outcomes()) {
        const TFileAnalysis& analysis = outcome.Analysis;
        const std::string told = LeftOutMessage(outcome.Path, analysis);
        FuzzCheck(told.empty() == (analysis.LeftOut.Count == 0),
                  "a file's lines left out are told when there are any");
        for (const TLeftOutLine& line : analysis.LeftOut.First)
            FuzzCheck(line.Text.size() <= LeftOutTextBytes, "a line left out is listed cut");
    }
    const std::string copy = WriteFuzzFile("copy.qvp", PartialResultData(run));
    TAnalysisRun again;
    again.Budget.SetLimit(std::size_t{16} << 20);
    MergePartialResult(again, copy, true);
    FuzzCheck(Counts(again) == Counts(run), "a partial result written back reads the same");
    FuzzCheck(again.Outcomes().size() == run.Outcomes().size(), "the same files read back");
}
