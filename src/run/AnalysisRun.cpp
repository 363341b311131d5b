/*
 * Carries one analysis run from its settings to its outputs. The Settings functions turn stored
 * texts into the values a run works with, telling the caller of those they cannot read. ReadFile
 * adds log files one by one to the shared Info and Details and notes the outcome of each;
 * SummaryRows, BuildReport and Json then draw on that state without changing it, so they belong
 * after the reading. Reset empties the state for the next run. ProgramRun holds the one run that
 * the program's global references point into.
 */
#include "run/AnalysisRun.h"

#include "analysis/DetailsJson.h"
#include "analysis/LineFilters.h"
#include "analysis/ResultsJson.h"
#include "analysis/formats/LogFormats.h"
#include "core/Counts.h"
#include "core/DateTime.h"
#include "core/Figures.h"
#include "core/Helpers.h"
#include "core/Json.h"
#include "core/Workers.h"
#include "report/CsvReport.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <random>
#include <variant>

namespace {

// One file's outcome as the JSON lists it.
void WriteFileJson(TJsonWriter& json, const TFileOutcome& outcome) {
    json.BeginObject().Key("path").String(outcome.Path);
    json.Key("countedLines").Integer(static_cast<std::int64_t>(outcome.Analysis.CountedLines));
    json.Key("logFormat").String(outcome.Analysis.LogFormat);
    const TLeftOutLines& leftOut = outcome.Analysis.LeftOut;
    json.Key("leftOutLines").Integer(static_cast<std::int64_t>(leftOut.Count));
    json.Key("firstLeftOut").BeginArray();
    for (const TLeftOutLine& line : leftOut.First) {
        json.BeginObject().Key("line").Integer(static_cast<std::int64_t>(line.Number));
        json.Key("message").String(line.Message).Key("text").String(line.Text).EndObject();
    }
    json.EndArray();
    // The key is written for every file, with null where reading met no error, so a reader of the
    // JSON can rely on its being there.
    json.Key("error");
    if (outcome.Analysis.Error)
        json.String(*outcome.Analysis.Error);
    else
        json.Null();
    json.EndObject();
}

// How the files of the run were read, for the report: the formats by their names (the one the
// user chose for its files, of a tag that units share) or format strings, the files of each.
TReportReading ReadingOf(const std::vector<TFileOutcome>& outcomes, const TLogFormat& given) {
    TReportReading reading;
    reading.Lists = ExtensionListsInUse();
    for (const TFileOutcome& outcome : outcomes) {
        const std::string& tag = outcome.Analysis.LogFormat;
        // A file without a format tag is counted apart and makes no entry in Formats.
        if (tag.empty()) {
            ++reading.WithoutFormat;
            continue;
        }
        // The tag is taken for a format string until a unit is found for it. The user's own name
        // for the format wins over the unit's, but only for files whose tag is the one the user
        // chose.
        TReadFormat read{tag, true};
        if (const TFormatUnit* unit = FormatUnitOfTag(tag))
            read = {std::string(!given.Name.empty() && given.Tag == tag ? given.Name : unit->Name),
                    false};
        // Both text and kind must agree, so that a format string which happens to read like a
        // format's name keeps an entry of its own. Three files, two of one format and one of
        // another, give two entries with Files 2 and 1.
        const auto same = [&](const TReadFormat& format) {
            return format.Text == read.Text && format.FormatString == read.FormatString;
        };
        const auto known = std::ranges::find_if(reading.Formats, same);
        (known != reading.Formats.end() ? *known : reading.Formats.emplace_back(read)).Files += 1;
    }
    return reading;
}

// A time of exactly 0 stands for no time at all and is shown as a dash, not as a date.
std::string DateTimeText(TDateTime value) {
    return value == 0.0 ? "-" : FormatDateTime(value);
}

// The common part of ReadFile and ReadText. It adds to run.Info and, when details are gathered, to
// run.Details, so the figures of several files pile up until Reset. Without a `from` no resume
// point is set.
TFileAnalysis ReadInto(TAnalysisRun& run, const std::string& path, TReadProgress progress,
                       std::optional<TTextPoint> from) {
    run.Info.LogFileName = path;
    run.Details.SetBudget(&run.Budget);
    TReadOptions options;
    options.Tables = run.GatherDetails ? &run.Details : nullptr;
    options.Progress = std::move(progress);
    options.Threads = run.Threads;
    options.Resume = std::move(from);
    options.Format = run.LogFormat;
    TFileAnalysis analysis;
    try {
        analysis = AnalyseLogFile(run.Info, path, options);
    } catch (const ECountOverflow&) {
        throw;
    } catch (const std::exception& error) {
        // Out of memory or threads: the file stops like one that cannot be read.
        analysis.Error = error.what();
    }
    return analysis;
}

} // namespace

// Gives the same key on every run with the same settings: if none is stored, a random one is made
// and saved at once. Both the stored and the new text go through SampleKeyOf, so the run that
// makes the key already uses the one that later runs will read.
THashKey SettingsSampleKey(const TSettingsFile& settings) {
    std::string text = settings.ReadString(SampleKeySetting);
    if (text.empty()) {
        std::random_device source;
        constexpr char digits[] = "0123456789abcdef";
        // Each 32-bit word gives eight hex digits, the lowest four bits first, so 0x1234abcd
        // becomes "dcba4321"; four words make 32 digits.
        for (int word = 0; word < 4; ++word)
            for (std::uint32_t bits = source(), digit = 0; digit < 8; ++digit, bits >>= 4)
                text.push_back(digits[bits & 15]);
        settings.WriteStringQuiet(SampleKeySetting, text);
    }
    return SampleKeyOf(text);
}

TLogFormat SettingsLogFormat(const TSettingsFile& settings,
                             const std::function<void(const std::string&)>& tell) {
    const std::string text = settings.ReadString(LogFormatSetting);
    // The variant holds either the format or the reason why the text is none. In the second case
    // the reason goes into the message, and a default TLogFormat is returned, so the caller always
    // gets a usable value.
    std::variant<TLogFormat, std::string> format = LogFormatNamed(text);
    if (TLogFormat* named = std::get_if<TLogFormat>(&format))
        return std::move(*named);
    tell(settings.HoldsText(LogFormatSetting, text) + ", which cannot be read as a log format: " +
         std::get<std::string>(format) + "; " + std::string(AutomaticFormat) + " is taken.");
    return {};
}

TLineFilters SettingsLineFilters(const TSettingsFile& settings,
                                 const std::function<void(const std::string&)>& tell) {
    TLineFilters filters;
    const std::string text = settings.ReadString(ExcludeHostsSetting);
    for (std::string& item : HostListItems(text)) {
        // Each item is tested by itself, so one bad item costs only itself: of three items with
        // one unreadable, two are kept and `tell` is called once.
        if (UnreadableHostItem({item}))
            tell(settings.HoldsText(ExcludeHostsSetting, text) + ", whose item '" + item +
                 "' names no host: it is passed over.");
        else
            filters.ExcludedHosts.push_back(std::move(item));
    }
    filters.IgnoreRobots = settings.ReadBool(IgnoreRobotsSetting);
    filters.Anonymize = settings.ReadBool(AnonymizeSetting);
    return filters;
}

TExtensionLists SettingsExtensionLists(const TSettingsFile& settings) {
    // The values are matched by position, so their order here must stay that of the fields in
    // TExtensionLists.
    return {settings.ReadString(PageExtensionsSetting),
            settings.ReadString(DownloadExtensionsSetting),
            settings.ReadString(ImageExtensionsSetting)};
}

// Clears what reading has gathered. Refused and LogFormat are not touched, so a caller that starts
// afresh must see to them itself.
void TAnalysisRun::Reset() {
    ResetAnalysis(Info);
    Details.Clear();
    outcomes_.clear();
}

const TFileOutcome& TAnalysisRun::ReadFile(const std::string& path, TReadProgress progress) {
    // A file that fails is listed too, with its error in the outcome. The reference returned
    // points into outcomes_, a vector, and holds only until the next ReadFile or Reset.
    outcomes_.push_back({path, ReadInto(*this, path, std::move(progress), std::nullopt)});
    return outcomes_.back();
}

// Reads on from a given point and leaves outcomes_ alone: the result goes to the caller only, and
// this reading adds no entry to the file list of Json or to the formats in the report.
TFileAnalysis TAnalysisRun::ReadText(const std::string& path, TReadProgress progress,
                                     const TTextPoint& from) {
    return ReadInto(*this, path, std::move(progress), from);
}

std::vector<std::pair<std::string, std::string>> TAnalysisRun::SummaryRows() const {
    // Visits are formed with the detail tables; past the memory budget, from a sample of the
    // hosts, and marked as estimates.
    const std::string estimate =
        Info.VisitsError > 0.0 ? " (estimate, " + ErrorPercentText(Info.VisitsError) + ")" : "";
    std::vector<std::pair<std::string, std::string>> rows;
    const auto add = [&](const TFigure& figure) {
        // Rows that would say nothing are dropped: visit figures when no details were gathered,
        // filter figures at 0, and time figures when no hit carried a time. A filter figure
        // therefore needs its Number set, whatever its Kind.
        if ((figure.OfVisits && !GatherDetails) || (figure.OfFilters && Info.*figure.Number == 0) ||
            (figure.OfTimes && Info.TimedHits == 0))
            return;
        std::string value;
        // The kind decides which member pointer is valid: Real for a time, Number for all the
        // others.
        switch (figure.Kind) {
        case TFigureKind::Time:
            value = DateTimeText(Info.*figure.Real);
            break;
        case TFigureKind::Duration:
            value = FormatDuration(Info.*figure.Number);
            break;
        case TFigureKind::Microseconds:
            value = FormatMilliseconds(Info.*figure.Number);
            break;
        default:
            value = std::to_string(Info.*figure.Number);
        }
        rows.emplace_back(figure.Row, figure.OfVisits ? value + estimate : value);
    };
    for (const TFigure& figure : RunFigures()) {
        // A figure with a RowAfter is passed over here and added right behind the figure it names:
        // with A, B and C, where C names A, the rows come out as A, C, B. This goes one level deep
        // only, so RowAfter must name a figure that has none itself. C is still added when A's own
        // row is dropped.
        if (figure.Row.empty() || !figure.RowAfter.empty())
            continue;
        add(figure);
        for (const TFigure& after : RunFigures())
            if (after.RowAfter == figure.Key)
                add(after);
    }
    return rows;
}

void TAnalysisRun::BuildReport(TBuildProgress progress) const {
    if (Info.ReportFormat == TReportFormat::Csv)
        WriteCsvReport(Info.ReportDir, Info, Details, progress, WorkerCount(Threads, 0));
    else {
        // Declared before the build, which keeps a pointer to it, so that it is still there while
        // Run works.
        const TReportReading reading = ReadingOf(outcomes_, LogFormat);
        TReportBuild build(Templates, Info.ReportDir, Info, HomePageURL, std::move(progress),
                           &Details, &reading);
        build.Threads = WorkerCount(Threads, 0);
        build.Run();
    }
}

std::string TAnalysisRun::ReportStartFile() const {
    // No program opens a CSV file on every system; the folder shows all of them.
    if (Info.ReportFormat == TReportFormat::Csv)
        return Info.ReportDir;
    return Info.ReportDir + PathSeparator + ReportStartPage;
}

std::string TAnalysisRun::Json() const {
    std::string out;
    TJsonWriter json(out);
    json.BeginObject().Key("results");
    WriteResultsJson(json, Info);
    json.Key("details");
    WriteDetailsJson(json, Details, Info.DomainName);
    json.Key("choices").BeginObject();
    // An open end of the range and no range at all both come out as null.
    const auto time = [&](std::optional<std::int64_t> seconds) {
        if (seconds)
            json.String(FormatDateTime(SecondsToDateTime(*seconds)));
        else
            json.Null();
    };
    json.Key("from");
    time(Info.Range ? Info.Range->From : std::nullopt);
    json.Key("to");
    time(Info.Range ? Info.Range->To : std::nullopt);
    // Whole hours by integer division: a shift of -7200 seconds gives -2.
    json.Key("timeShiftHours").Integer(Info.TimeShiftSeconds / 3600);
    json.Key("sessionMinutes").Integer(Info.SessionMinutes);
    json.Key("format").String(Info.ReportFormat == TReportFormat::Csv ? "csv" : "html");
    json.Key("excludeHosts").BeginArray();
    for (const std::string& host : Info.Filters.ExcludedHosts)
        json.String(host);
    json.EndArray();
    json.Key("ignoreRobots").Bool(Info.Filters.IgnoreRobots);
    json.Key("anonymize").Bool(Info.Filters.Anonymize);
    json.Key("countryDatabase");
    if (Info.CountryDatabase) {
        json.BeginObject();
        json.Key("type").String(Info.CountryDatabase->Type);
        // The epoch is unsigned and the writer takes a signed number, so a value above INT64_MAX
        // is cut to that limit instead of turning negative.
        json.Key("buildEpoch")
            .Integer(static_cast<std::int64_t>(std::min<std::uint64_t>(
                Info.CountryDatabase->BuildEpoch, std::uint64_t{INT64_MAX})));
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
    json.Key("files").BeginArray();
    // Files that were read and files that were refused share one array, the read ones first.
    for (const TFileOutcome& outcome : outcomes_)
        WriteFileJson(json, outcome);
    for (const TFileOutcome& refused : Refused)
        WriteFileJson(json, refused);
    json.EndArray().EndObject();
    out += '\n';
    return out;
}

TAnalysisRun& ProgramRun() {
    // Created on the first call, so it is ready even when static initialisation in another source
    // file asks for it before the references below are bound.
    static TAnalysisRun run;
    return run;
}

// Both are other names for members of the one run, not copies. Reset empties those members in
// place, so the references stay valid across runs.
TAnalysisStruct& AnalysisInfo = ProgramRun().Info;
TDetailTables& AnalysisDetails = ProgramRun().Details;
