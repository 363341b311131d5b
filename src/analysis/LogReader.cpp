#include "analysis/LogReader.h"

#include "analysis/DetailTables.h"
#include "analysis/FileReading.h"
#include "analysis/LineCounter.h"
#include "analysis/TableFold.h"
#include "analysis/formats/LogFormats.h"
#include "core/Counts.h"
#include "core/LogSource.h"
#include "core/TextLineReader.h"
#include "core/Utf8.h"
#include "core/Workers.h"

#include <algorithm>
#include <stdexcept>

void TLeftOutLines::Take(const TLeftOutLines& later, std::uint64_t lineOffset) {
    Count += later.Count;
    for (const TLeftOutLine& line : later.First) {
        if (First.size() == ListedLeftOutLines)
            break;
        First.push_back(line);
        First.back().Number += lineOffset;
    }
}

std::string NoKnownFormatText(const std::string& path) {
    return "No line of " + path + " is in a known log format; nothing of it was counted.";
}

std::string LeftOutMessage(const std::string& path, const TFileAnalysis& analysis) {
    if (analysis.LeftOut.Count == 0)
        return {};
    const TLeftOutLine& first = analysis.LeftOut.First.front();
    return std::to_string(analysis.LeftOut.Count) + " lines of " + path +
           " could not be read and were left out. The first, line " + std::to_string(first.Number) +
           ": " + first.Message;
}

void ReadLineByLine(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                    TDetailTables* tables, TFileAnalysis& result, TReadEnd& end) {
    TTextLineReader reader(source, path);
    TGatheredTables gathered;
    TLineCounter counter(info, tables != nullptr ? &gathered.Tables : nullptr, result.LeftOut,
                         gathered.Hits);
    const auto fold = [&] {
        counter.Finish();
        if (tables != nullptr) {
            gathered.Seal();
            FoldGathered(*tables, gathered, VisitGapSeconds(info.SessionMinutes));
        }
    };
    const std::uint64_t lineBreaksBefore = end.Point.LineBreaks;
    TLogFormat format = end.Point.Format;
    const auto reached = [&] {
        end.Point = {reader.TextOffset(), lineBreaksBefore + reader.LineBreaks(), format};
        end.EndMark = reader.EndMarked();
    };
    std::string_view line;
    try {
        while (reader.NextLine(line)) {
            end.AnyLine = true;
            const bool counted = FollowLogFormat(line, format);
            if (result.LogFormat.empty())
                result.LogFormat = format.Tag;
            if (counted)
                counter.Count(line, format, lineBreaksBefore + reader.LineNumber());
        }
    } catch (const std::runtime_error&) {
        reached();
        fold();
        throw;
    }
    reached();
    fold();
    end.Taken = source.BytesTaken();
}

void SummariseRun(TAnalysisStruct& info, TDetailTables* tables) {
    if (tables != nullptr) {
        // Estimated from a sample of the hosts, they stay within what the exact hits allow:
        // no more visits than hits, no more hosts than visits.
        const TVisitTotals totals = tables->Visits.Totals();
        info.TotalVisits = std::min<std::int64_t>(totals.Visits, info.TotalHits);
        info.TotalHosts = std::min(totals.Hosts, info.TotalVisits);
        info.HostsVisitingOnce = std::min(totals.HostsVisitingOnce, info.TotalHosts);
        info.HostsVisitingMore = info.TotalHosts - info.HostsVisitingOnce;
        info.VisitSeconds = totals.Seconds;
        info.VisitsError = tables->Visits.Error();
        tables->CountVisitPages(info.TotalVisits);
    }
    ComputeSummary(info);
}

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             const TReadOptions& options) {
    TFileAnalysis result;
    const std::int64_t hitsBefore = info.TotalHits;
    const unsigned threads = options.Threads != 0 ? options.Threads : WorkerCount(0, 0);
    std::uint64_t total = 0;
    std::optional<TLogSource> source;
    TReadEnd end;
    bool reading = false; // the text was open and stood where the reading starts
    if (options.Resume) {
        end.Point = *options.Resume;
        result.LogFormat = end.Point.Format.Tag;
    }
    if (end.Point.Format.empty() && !options.Format.empty())
        end.Point.Format = options.Format;
    else if (end.Point.Format.empty() && path != StandardInputName)
        end.Point.Format.Preferred = PreferredFormatTag(ReadLogHead(path, DetectionHeadBytes));
    try {
        source.emplace(path);
        total = source->DiskSize();
        if (options.Resume) {
            source->EndAtLastLineBreak();
            result.ShortOfResume = source->Skip(end.Point.Offset) < end.Point.Offset;
        }
        reading = !result.ShortOfResume;
        // A plain file with one chunk or less to read gains nothing from threads; a
        // compressed one or standard input may hold any number of chunks.
        const bool small = path != StandardInputName && !source->Compressed() &&
                           total - std::min(total, end.Point.Offset) <= options.ChunkBytes;
        // Line by line and in chunks give the same tables within the budget, and past it
        // tables that depend on the text alone: a file is read the one way or the other
        // whatever the number of workers.
        if (reading && small)
            ReadLineByLine(info, *source, path, options.Tables, result, end);
        else if (reading)
            ReadInChunks(info, *source, path, options, threads, result, end);
    } catch (const ECountOverflow&) {
        throw;
    } catch (const std::runtime_error& error) {
        result.Error = error.what();
        // A line too long or a read error ends the reading where the source stands.
        if (source)
            end.Taken = source->BytesTaken();
    }
    result.Stopped = result.Error.has_value() || end.EndMark;
    if (options.Resume && reading)
        result.Reached = end.Point;
    if (!result.Error && end.AnyLine && result.LogFormat.empty())
        result.Error = NoKnownFormatText(path);
    result.CountedLines = static_cast<std::uint64_t>(info.TotalHits - hitsBefore);
    AddCount(info.LeftOutLines, static_cast<std::int64_t>(result.LeftOut.Count), "LeftOutLines");
    // The summary covers the lines counted, whether the file was read to its end or not.
    SummariseRun(info, options.Tables);
    if (options.Progress)
        options.Progress(result.Error ? std::min(end.Taken, total) : total, total);
    return result;
}

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables) {
    TReadOptions options;
    options.Tables = tables;
    return AnalyseLogFile(info, path, options);
}
