// A whole file through the reading routine: read line by line and read in small chunks on
// two threads, twice in one run, the outcomes must agree figure for figure, table for
// table and message for message.

#include "FuzzSupport.h"

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "core/Counts.h"

namespace {

std::string Outcome(const std::string& path, unsigned threads, std::size_t chunkBytes) {
    TAnalysisStruct info;
    TDetailTables tables;
    TReadOptions options;
    options.Tables = &tables;
    options.Threads = threads;
    options.ChunkBytes = chunkBytes;
    std::string out;
    try {
        for (int pass = 0; pass < 2; ++pass) {
            const TFileAnalysis file = AnalyseLogFile(info, path, options);
            out += file.LogFormat + " " + std::to_string(file.CountedLines) + " " +
                   file.Error.value_or("(no error)") + "\n";
        }
    } catch (const ECountOverflow& error) {
        // The bytes of the lines read so far pass the range: the run ends there, whichever
        // way it reads.
        return out + error.what();
    }
    info.ReportDate.clear();
    AppendResultsJson(out, info);
    AppendDetailsJson(out, tables);
    return out;
}

} // namespace

void FuzzRead(std::string_view input) {
    TFuzzInput pieces(input);
    const std::size_t chunkBytes = 1 + pieces.Byte() % 64;
    const std::string path = WriteFuzzFile("read.log", pieces.Rest());
    FuzzCheck(Outcome(path, 1, chunkBytes) == Outcome(path, 2, chunkBytes),
              "chunked reading agrees with reading line by line");
}
