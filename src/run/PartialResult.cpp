#include "run/PartialResult.h"

#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "core/BinaryData.h"
#include "core/Errors.h"
#include "core/Figures.h"
#include "run/AnalysisRun.h"

#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view PartialMagic = "QUORVANE PARTIAL\n";
constexpr std::string_view EndMark = "END";

void SaveChoices(TDataWriter& out, const TAnalysisStruct& info) {
    out.Signed(info.TimeShiftSeconds);
    out.Signed(info.SessionMinutes);
    const std::optional<std::int64_t> from = info.Range ? info.Range->From : std::nullopt;
    const std::optional<std::int64_t> to = info.Range ? info.Range->To : std::nullopt;
    out.Unsigned((from ? 1u : 0u) | (to ? 2u : 0u));
    if (from)
        out.Signed(*from);
    if (to)
        out.Signed(*to);
}

void LoadChoices(TDataReader& in, TAnalysisStruct& info) {
    info.TimeShiftSeconds = in.Signed();
    const std::int64_t minutes = in.Signed();
    if (minutes < 0 || minutes > std::numeric_limits<std::int32_t>::max())
        throw EDataError("the session minutes are out of range");
    info.SessionMinutes = static_cast<std::int32_t>(minutes);
    const std::uint64_t range = in.UpTo(3);
    info.Range.reset();
    if (range != 0) {
        info.Range.emplace();
        if ((range & 1) != 0)
            info.Range->From = in.Signed();
        if ((range & 2) != 0)
            info.Range->To = in.Signed();
    }
}

bool SameChoices(const TAnalysisStruct& a, const TAnalysisStruct& b) {
    const auto from = [](const TAnalysisStruct& info) {
        return info.Range ? info.Range->From : std::nullopt;
    };
    const auto to = [](const TAnalysisStruct& info) {
        return info.Range ? info.Range->To : std::nullopt;
    };
    return a.TimeShiftSeconds == b.TimeShiftSeconds && a.SessionMinutes == b.SessionMinutes &&
           from(a) == from(b) && to(a) == to(b);
}

// The figures that are counted, not derived, in the order of RunFigures: the times as
// doubles, the sums as unsigned numbers.
void SaveResults(TDataWriter& out, const TAnalysisStruct& info) {
    for (const TFigure& figure : RunFigures()) {
        if (figure.Merge == TFigureMerge::Derived)
            continue;
        if (figure.Merge == TFigureMerge::Sum)
            out.Unsigned(static_cast<std::uint64_t>(info.*figure.Number));
        else
            out.Double(info.*figure.Real);
    }
}

void LoadResults(TDataReader& in, TAnalysisStruct& info) {
    for (const TFigure& figure : RunFigures()) {
        if (figure.Merge == TFigureMerge::Derived)
            continue;
        if (figure.Merge == TFigureMerge::Sum) {
            info.*figure.Number = static_cast<std::int64_t>(
                in.UpTo(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
        } else {
            // 0 (none) or a day of the years 1 to 9999.
            const TDateTime time = in.Double();
            if (!(time >= -693593.0 && time <= 2958466.0))
                throw EDataError("a time is out of range");
            info.*figure.Real = time;
        }
    }
}

void SaveOutcome(TDataWriter& out, const TFileOutcome& outcome) {
    const TFileAnalysis& analysis = outcome.Analysis;
    out.Text(outcome.Path);
    out.Unsigned(analysis.CountedLines);
    out.Text(analysis.LogFormat);
    out.Unsigned(analysis.LeftOut.Count);
    out.Unsigned(analysis.LeftOut.First.size());
    for (const TLeftOutLine& line : analysis.LeftOut.First) {
        out.Unsigned(line.Number);
        out.Text(line.Message);
        out.Text(line.Text);
    }
    out.Unsigned(analysis.Error ? 1 : 0);
    if (analysis.Error)
        out.Text(*analysis.Error);
}

TFileOutcome LoadOutcome(TDataReader& in) {
    TFileOutcome outcome;
    TFileAnalysis& analysis = outcome.Analysis;
    outcome.Path = in.Text();
    // Counts of lines, which a run gives as 64-bit signed numbers.
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    analysis.CountedLines = in.UpTo(most);
    analysis.LogFormat = in.Text();
    analysis.LeftOut.Count = in.UpTo(most);
    const std::size_t listed = in.Count(3);
    if (listed > ListedLeftOutLines || listed > analysis.LeftOut.Count)
        throw EDataError("a file lists too many lines left out");
    for (std::size_t i = 0; i < listed; ++i) {
        TLeftOutLine line;
        line.Number = in.Unsigned();
        line.Message = in.Text();
        line.Text = in.Text();
        analysis.LeftOut.First.push_back(std::move(line));
    }
    if (in.UpTo(1) == 1)
        analysis.Error = std::string(in.Text());
    return outcome;
}

} // namespace

void SaveCounts(TDataWriter& out, const TAnalysisRun& run) {
    SaveChoices(out, run.Info);
    SaveResults(out, run.Info);
    run.Details.Save(out);
    out.Unsigned(run.Outcomes().size());
    for (const TFileOutcome& outcome : run.Outcomes())
        SaveOutcome(out, outcome);
    out.Raw(EndMark);
}

void MergeCounts(TDataReader& in, TAnalysisRun& run, bool takeChoices, const std::string& path) {
    // Everything is read before anything of the run changes.
    TAnalysisStruct part;
    LoadChoices(in, part);
    if (!takeChoices && !SameChoices(part, run.Info))
        throw EInOutError("\"" + path +
                          "\" was counted with other choices (time zone, session minutes or "
                          "report range) than the results it would join; they cannot be "
                          "put together.");
    LoadResults(in, part);
    TDetailTables tables;
    tables.SetBudget(&run.Budget);
    tables.Load(in);
    std::vector<TFileOutcome> outcomes(in.Count(6));
    for (TFileOutcome& outcome : outcomes)
        outcome = LoadOutcome(in);
    if (in.Raw(EndMark.size()) != EndMark || !in.AtEnd())
        throw EDataError("the data does not end where its records do");

    if (takeChoices) {
        run.Info.TimeShiftSeconds = part.TimeShiftSeconds;
        run.Info.SessionMinutes = part.SessionMinutes;
        run.Info.Range = part.Range;
    }
    MergeResults(run.Info, part);
    run.Details.SetBudget(&run.Budget);
    run.Details.Absorb(std::move(tables), VisitGapSeconds(run.Info.SessionMinutes));
    for (TFileOutcome& outcome : outcomes)
        run.Outcomes().push_back(std::move(outcome));
    SummariseRun(run.Info, &run.Details);
}

std::string WrapRecords(std::string_view magic, unsigned version, const TDataWriter& records) {
    TDataWriter header;
    header.Raw(magic);
    header.Unsigned(version);
    return GzipCompress({header.Data(), records.Data()});
}

TRecords UnwrapRecords(const std::string& path, std::string_view magic, std::string_view what,
                       unsigned newest, unsigned oldest) {
    std::string data;
    try {
        data = ReadFileData(path);
    } catch (const EInOutError& error) {
        throw EInOutError("Cannot read the " + std::string(what) + " \"" + path +
                          "\": " + error.what());
    }
    if (!data.starts_with(magic))
        throw EInOutError("\"" + path + "\" is not a " + std::string(what) + " of Quorvane.");
    TDataReader in(std::string_view(data).substr(magic.size()));
    std::uint64_t version = 0;
    try {
        version = in.Unsigned();
    } catch (const EDataError&) {
    }
    if (version < oldest || version > newest)
        throw EInOutError(
            "\"" + path + "\" is a " + std::string(what) + " of format version " +
            std::to_string(version) + "; this Quorvane reads " +
            (oldest == newest ? "version " : "versions " + std::to_string(oldest) + " to ") +
            std::to_string(newest) + ".");
    data.erase(0, magic.size() + in.Position());
    return {static_cast<unsigned>(version), std::move(data)};
}

std::string PartialResultData(const TAnalysisRun& run) {
    TDataWriter records;
    SaveCounts(records, run);
    return WrapRecords(PartialMagic, PartialFormatVersion, records);
}

void MergePartialResult(TAnalysisRun& run, const std::string& path, bool takeChoices) {
    const TRecords records = UnwrapRecords(path, PartialMagic, "partial result",
                                           PartialFormatVersion, PartialFormatVersion);
    TDataReader in(records.Data);
    try {
        MergeCounts(in, run, takeChoices, path);
    } catch (const EDataError& error) {
        throw EInOutError("\"" + path + "\" is cut short or damaged (" + error.what() +
                          "); it is no whole partial result.");
    }
}
