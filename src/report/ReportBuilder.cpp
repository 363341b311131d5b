/*
 * Builds the HTML report of one analysis run out of the template folder. Run stages the assets,
 * the filled pages and the data scripts in files_, one step after the other, and the closing
 * Commit is what changes the visible report, so an exception on the way leaves the older one in
 * place. The data script and the rows scripts are made by MakeTextsInOrder, possibly on several
 * threads, but staged by the calling thread. ProgressFigure turns page_, StepIndex and the step
 * budgets into the percentage shown.
 */
#include "report/ReportBuilder.h"

#include "analysis/DetailsJson.h"
#include "analysis/ResultsJson.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/ProgramFolders.h"
#include "report/TextsInOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// These budgets must equal the entry counts of SummarySequence and DetailSequence, or the
// percentage no longer fits the work: 36 + 8 * 6 gives 84 steps in all.
constexpr std::int32_t SummaryPageSteps = 36;
constexpr std::int32_t DetailPageSteps = 6;

void WriteReading(TJsonWriter& json, const TReportReading& reading) {
    json.Key("reading").BeginObject().Key("formats").BeginArray();
    for (const TReadFormat& format : reading.Formats) {
        // The key tells the reader of the data file which kind of text follows: a known format
        // comes out as "name", a format string of the user's as "formatString".
        json.BeginObject().Key(format.FormatString ? "formatString" : "name").String(format.Text);
        json.Key("files").Integer(format.Files).EndObject();
    }
    json.EndArray().Key("withoutFormat").Integer(reading.WithoutFormat);
    json.Key("extensions").BeginObject().Key("page").String(reading.Lists.Page);
    json.Key("download").String(reading.Lists.Download);
    json.Key("image").String(reading.Lists.Image).EndObject().EndObject();
}

} // namespace

std::string ReportPageFileName(int page) {
    return "r0" + std::to_string(page) + ".htm";
}

std::string ReportRowsFile(std::string_view tableName) {
    return "rows-" + std::string(tableName) + ".js";
}

std::string TemplateFolder(const std::string& appDir) {
    return ProgramFile("template/english", appDir) + PathSeparator;
}

// The build keeps references or pointers to info, details and reading and copies none of them, so
// all three must outlive it and stay unchanged while Run works.
TReportBuild::TReportBuild(std::string templateFolder, std::string reportFolder,
                           const TAnalysisStruct& info, std::string homePageUrl,
                           TBuildProgress progress, const TDetailTables* details,
                           const TReportReading* reading)
    : templateFolder_(std::move(templateFolder)), reportFolder_(std::move(reportFolder)),
      info_(info), homePageUrl_(std::move(homePageUrl)), progress_(std::move(progress)),
      details_(details), reading_(reading) {
    PageSteps[1] = SummaryPageSteps;
    for (int page = 2; page <= ReportPageCount; ++page)
        PageSteps[page] = DetailPageSteps;
    TotalSteps = std::accumulate(PageSteps.begin() + 1, PageSteps.end(), 0);
}

void TReportBuild::Run() {
    CopyTemplateAssets();
    FillPage(1, ReportPageFileName(1), SummarySequence(info_, homePageUrl_));
    const TPlaceholderSequence detail = DetailSequence(info_, homePageUrl_);
    // Pages are filled in ascending order because ProgressFigure counts the budgets of all lower
    // pages as done. The eight detail pages share one sequence.
    for (int page = 2; page <= ReportPageCount; ++page)
        FillPage(page, ReportPageFileName(page), detail);
    WriteReportData();
    Commit();
}

void TReportBuild::CopyTemplateAssets() {
    const auto copy = [this](const char* source, const char* target) {
        std::string bytes;
        try {
            bytes = ReadRegularFile(templateFolder_ + source);
        } catch (const EInOutError&) {
            return; // passed over: its target stays as it was
        }
        // Outside the try block on purpose: only a failed read of the template is passed over,
        // while a file that cannot be staged in the report folder ends the build.
        files_.Add(reportFolder_ + PathSeparator + target, std::move(bytes));
    };
    for (const TReportAsset& asset : ReportAssets)
        copy(asset.Source, asset.Target);
    copy(ReportScriptFile, ReportScriptFile);
}

void TReportBuild::WriteReportData() {
    // The run's own tables, never a copy of them: they may take the whole memory budget.
    const TDetailTables empty{};
    const TDetailTables& details = details_ != nullptr ? *details_ : empty;
    std::vector<std::pair<const TDetailTable*, TListedTable>> whole;
    std::vector<const TDetailTable*> without; // no rows file of theirs in this report
    for (const TDetailTable* table : DetailTablesBy(&TDetailTable::JsonPlace)) {
        // A table with exactly TopEntryCount rows gets no rows file, since the data file already
        // holds all of them; one row more and it does.
        if (TListedTable listed(*table, details, info_.DomainName); listed.size() > TopEntryCount)
            whole.emplace_back(table, std::move(listed));
        else
            without.push_back(table);
    }
    // The data file, then the rows file of each table in `whole`, read by several threads.
    details.Visits.Settle();
    // File 0 is the data script and file n the rows file of whole[n - 1], so file 3 belongs to
    // whole[2]. Several threads may run this at once: it only reads what they share and writes to
    // a text of its own.
    const auto make = [&](std::size_t file) {
        if (file == 0)
            return DataScript(details, whole);
        const auto& [table, listed] = whole[file - 1];
        std::string text(ReportRowsPrefix);
        // The prefix creates window.QuorvaneRows only if no other rows script has, so these
        // scripts can be loaded in any order without wiping each other's rows.
        text += "window.QuorvaneRows[" + JsonString(table->JsonName) + "] = ";
        TJsonWriter entries(text);
        WriteTableEntries(entries, listed, listed.size());
        text += ";\r\n";
        return text;
    };
    // The callback runs on the calling thread, so files_ needs no lock. The count is at least 1,
    // as the data script is made even when no table has a rows file.
    MakeTextsInOrder(whole.size() + 1, Threads, make, [&](std::size_t file, std::string text) {
        if (file != 0) {
            files_.Add(reportFolder_ + PathSeparator +
                           ReportRowsFile(whole[file - 1].first->JsonName),
                       std::move(text));
            return;
        }
        files_.Add(reportFolder_ + PathSeparator + ReportDataFile, std::move(text));
        for (const TDetailTable* table : without)
            files_.Remove(reportFolder_ + PathSeparator + ReportRowsFile(table->JsonName));
    });
}

std::string TReportBuild::DataScript(
    const TDetailTables& details,
    const std::vector<std::pair<const TDetailTable*, TListedTable>>& whole) const {
    std::string script(ReportDataPrefix);
    TJsonWriter json(script);
    json.BeginObject().Key("results");
    WriteResultsJson(json, info_);
    json.Key("details");
    WriteDetailsJson(json, details, info_.DomainName);
    // Without a rows file the key "rows" is left out altogether rather than written as an empty
    // object; "reading" is likewise absent without a reading.
    if (!whole.empty()) {
        json.Key("rows").BeginObject();
        for (const auto& [table, listed] : whole)
            json.Key(table->JsonName).Integer(static_cast<std::int64_t>(listed.size()));
        json.EndObject();
    }
    if (reading_ != nullptr)
        WriteReading(json, *reading_);
    json.EndObject();
    script += ";\r\n";
    return script;
}

void TReportBuild::Commit() {
    files_.Commit();
}

// The steps of the whole build done so far, as a share of all of them: the budgets of the
// pages before this one, whether or not their templates held every placeholder, plus this
// page's steps. So the figure only climbs, and a full build ends at 100.
std::int32_t TReportBuild::ProgressFigure() const {
    // page_ is 0 until a page is begun; clamped to 1, it gives an empty sum below.
    const int page = std::clamp(page_, 1, ReportPageCount);
    const std::int64_t done =
        std::accumulate(PageSteps.begin() + 1, PageSteps.begin() + page, std::int64_t{0}) +
        StepIndex;
    // Rounds to the nearest percent in whole numbers: with page 1 done, (200 * 36 + 84) / 168
    // gives 43 for 42.86.
    const std::int64_t percent = (200 * done + TotalSteps) / (2 * std::int64_t{TotalSteps});
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(percent, 0, 100));
}
