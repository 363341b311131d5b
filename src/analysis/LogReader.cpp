#include "analysis/LogReader.h"

#include "analysis/DetailTables.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "core/TextLineReader.h"

#include <stdexcept>

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables) {
    TFileAnalysis result;
    TLogLineStruct fields;
    TLineDetails details;
    const std::int32_t hitsBefore = info.TotalHits;
    try {
        TTextLineReader reader(path);
        std::string_view line;
        while (reader.NextLine(line)) {
            if (result.LogFormat.empty())
                result.LogFormat = DetectLogFormat(line);
            if (tables == nullptr) {
                if (ParseLogLine(line, result.LogFormat, fields))
                    CountLogLine(info, fields);
            } else if (ParseLogLine(line, result.LogFormat, fields, details)) {
                CountAndCollectLine(info, *tables, fields, details);
            }
        }
    } catch (const std::runtime_error& error) {
        result.Error = error.what();
    }
    // A line whose bytes field failed has had its hit counted, so count hits, not lines.
    result.CountedLines = static_cast<std::uint64_t>(info.TotalHits - hitsBefore);
    if (!result.Error)
        ComputeSummary(info);
    return result;
}
