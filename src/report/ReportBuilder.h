#pragma once
// The report build: copies the fixed assets of the template folder into the report
// folder, fills the nine page templates with the figures of an analysis run, and writes
// the figures and the detail tables for the script of the detail pages.
//
// It needs no window: a window runs Run() (on a worker thread if it likes) and shows the
// figures that the progress callback hands it. The callback is called on the thread that
// runs the build.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/Statistics.h"
#include "core/ReplaceFile.h"
#include "core/Unit_Util.h"
#include "report/PlaceholderSequences.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int ReportPageCount = 9;

// The page of the built report that a person opens first.
inline constexpr const char* ReportStartPage = "index.htm";

// The files copied unchanged, in this order: source in the template folder, target in
// the report folder.
struct TReportAsset {
    const char* Source;
    const char* Target;
};
inline constexpr std::array<TReportAsset, 14> ReportAssets = {{
    {"ftv2blank.gif", "ftv2blank.gif"},
    {"ftv2doc.gif", "ftv2doc.gif"},
    {"ftv2folderclosed.gif", "ftv2folderclosed.gif"},
    {"ftv2folderopen.gif", "ftv2folderopen.gif"},
    {"ftv2lastnode.gif", "ftv2lastnode.gif"},
    {"ftv2mlastnode.gif", "ftv2mlastnode.gif"},
    {"ftv2mnode.gif", "ftv2mnode.gif"},
    {"ftv2node.gif", "ftv2node.gif"},
    {"ftv2plastnode.gif", "ftv2plastnode.gif"},
    {"ftv2pnode.gif", "ftv2pnode.gif"},
    {"ftv2vertline.gif", "ftv2vertline.gif"},
    {"style.css", "style.css"},
    {"r00.htm", ReportStartPage},
    {"leftmenu.htm", "leftmenu.htm"},
}};

// Beside the assets: the script that draws the tables and charts of the detail pages,
// copied unchanged from the template folder like an asset, and the data it draws from,
// written by the build as one script that sets window.QuorvaneData.
inline constexpr const char* ReportScriptFile = "report.js";
inline constexpr const char* ReportDataFile = "report-data.js";
inline constexpr std::string_view ReportDataPrefix = "window.QuorvaneData = ";

// A keyed table with more rows than its TopEntryCount in the data file has every row it
// kept in a script of its own, "rows-<its JSON name>.js", which report.js loads when a
// reader asks for them: ReportRowsPrefix, then `window.QuorvaneRows["<name>"] = `, the
// array of its entries written as those under "top", and ";".
std::string ReportRowsFile(std::string_view tableName);
inline constexpr std::string_view ReportRowsPrefix =
    "window.QuorvaneRows = window.QuorvaneRows || {};\r\n";

// "r01.htm" to "r09.htm": the same name in the template folder and the report folder.
std::string ReportPageFileName(int page);

// The program's folder "template/english" (ProgramFile), with a separator at the end.
std::string TemplateFolder(const std::string& appDir = AppDir);

// Where the values inserted into a line lie in it: [begin, end) each.
using TInsertedValues = std::vector<std::pair<std::size_t, std::size_t>>;

// How the run read its logs, as the pages tell it: the formats its files were read in and
// the extension lists it counted by.
struct TReadFormat {
    std::string Text;          // the format's name ("combined"), or the format string given
    bool FormatString = false; // Text is a format string of the user's
    std::int64_t Files = 0;
};
struct TReportReading {
    std::vector<TReadFormat> Formats; // in the order of the first file of each
    std::int64_t WithoutFormat = 0;   // files of which no line was in a format
    TExtensionLists Lists;
};

// The figure shown while the report is built, 0 to 100.
using TBuildProgress = std::function<void(std::int32_t percent)>;

class TReportBuild {
  public:
    // templateFolder ends with a separator (TemplateFolder()); reportFolder does not, and
    // must exist: the build never creates it. `details` are the tables gathered with
    // `info`; without them the data file carries empty tables. `reading`: how the run read
    // its logs; without it the data file does not tell.
    TReportBuild(std::string templateFolder, std::string reportFolder, const TAnalysisStruct& info,
                 std::string homePageUrl, TBuildProgress progress = {},
                 const TDetailTables* details = nullptr, const TReportReading* reading = nullptr);

    // The assets, then page 1, then pages 2 to 9, then the data file, then Commit. A missing
    // page template skips its page. Throws EInOutError with the system's text when a page
    // or the data file cannot be read or written, or a file of the report folder cannot be
    // replaced; nothing after it is built, and every file of an older report stays as it
    // was.
    void Run();

    // The methods below stage their files: each is written to its hidden file in the report
    // folder at once (core/ReplaceFile.h), and Commit puts them all in place together, so
    // that the report folder holds the older report whole until the new one is. A file of
    // the report folder that another user owns or that cannot be written is refused with
    // its name, never kept beside the new pages.

    // Copies the fourteen assets and the script. A template file that is missing or cannot
    // be read is passed over and its target left as it was.
    void CopyTemplateAssets();

    // Writes ReportDataFile: ReportDataPrefix, then one JSON object with the results under
    // "results", the detail tables under "details", when some table has a rows file, under
    // "rows" the number of rows of each such table by its JSON name, and with the reading,
    // under "reading" its formats ("formats": objects of "name" or "formatString", and
    // "files"), "withoutFormat" and the lists ("extensions": "page", "download", "image");
    // then ";". Then the rows file of each such table (ReportRowsFile); the rows file of
    // every other table that an earlier report left in the folder is removed with the
    // replacement (TFileReplacement::Remove), as no data file names it any more.
    void WriteReportData();

    // Fills one page from its template by the page's placeholder sequence: each line is
    // tested for the next expected placeholder only, as often as one is found in it.
    void FillPage(int page, const std::string& fileName, const TPlaceholderSequence& sequence);

    // Puts every file staged so far in place. Throws EInOutError naming a file that fails.
    void Commit();

    // The line with the first occurrence of the placeholder outside the values inserted
    // into it so far replaced by the value, which joins them; one step further, and the
    // progress figure handed on.
    std::string ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                                   std::string line, TInsertedValues& inserted);

    // The state of the page in hand, as a window may show it.
    bool Retest = false;
    std::int32_t StepIndex = 0;
    std::int32_t TotalSteps = 0;
    // Step budgets by page number: index 0 is unused, 36 for page 1, 6 for pages 2 to 9.
    std::array<std::int32_t, ReportPageCount + 1> PageSteps{};

    // The threads that make the data file and the rows files (their texts do not depend on
    // it); 1: the calling thread alone.
    unsigned Threads = 1;

  private:
    std::int32_t ProgressFigure() const;
    // The text of ReportDataFile; `whole`: the tables that have a rows file.
    std::string
    DataScript(const TDetailTables& details,
               const std::vector<std::pair<const TDetailTable*, TListedTable>>& whole) const;

    std::string templateFolder_;
    std::string reportFolder_;
    const TAnalysisStruct& info_;
    std::string homePageUrl_;
    TBuildProgress progress_;
    const TDetailTables* details_;
    const TReportReading* reading_;
    int page_ = 0; // the page being filled
    TFileReplacement files_{TForeignFiles::Refuse};
};
