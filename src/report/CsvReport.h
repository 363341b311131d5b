#pragma once
// The report as CSV files for spreadsheet programs: the figures of the summary page and
// every row of each detail table, one file each, in place of the HTML pages.
//
// Each file is RFC 4180 text in UTF-8 with a byte-order mark, CR LF line ends and a header
// row; bytes that are not valid UTF-8 become U+FFFD. Number cells are plain digits. Log
// texts come from strangers: a text cell that begins with "=", "+", "-", "@", a tab or a
// CR gets a "'" in front, so that no spreadsheet takes it for a formula.

#include "analysis/DetailTables.h"
#include "core/Unit_Util.h"
#include "report/ReportBuilder.h"

#include <string>

// The first file of a CSV report, which the desktop program opens.
inline constexpr const char* CsvSummaryFile = "summary.csv";

// Whether `folder` holds a report of the other format than `format`: an HTML report's start
// page, or a CSV report's summary. A report of `format` would lie beside its files.
bool HoldsOtherReportFormat(const std::string& folder, TReportFormat format);

// Writes CsvSummaryFile and the table files into `reportFolder`, which must exist; the files
// replace those of an older report together, once every one is whole (core/ReplaceFile.h:
// a file there that another user owns is refused). `progress` is told the share of the
// files written. Throws EInOutError when a file cannot be written; the files of an older
// report then stay as they were. `threads` make the files' texts, which do not depend on it.
void WriteCsvReport(const std::string& reportFolder, const TAnalysisStruct& info,
                    const TDetailTables& details, const TBuildProgress& progress = {},
                    unsigned threads = 1);
