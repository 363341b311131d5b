#include "report/CsvReport.h"

#include "analysis/Calendar.h"

#include "analysis/HeldKey.h"
#include "analysis/Referrers.h"
#include "core/DateTime.h"
#include "core/ReplaceFile.h"
#include "core/Utf8.h"
#include "report/PlaceholderSequences.h"
#include "report/TextsInOrder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// The first characters by which a spreadsheet takes a cell for a formula.
constexpr std::string_view FormulaStarts = "=+-@\t\r";

// The text of one CSV file: cells separated by commas, each row ended by CR LF.
class TCsvText {
  public:
    TCsvText() : text_(ByteOrderMark) {}

    TCsvText& Text(std::string_view text);
    TCsvText& Number(std::int64_t value) {
        Separate();
        text_ += std::to_string(value);
        return *this;
    }
    TCsvText& Real(double value) {
        Separate();
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        text_.append(text, end);
        return *this;
    }
    TCsvText& Empty() {
        Separate();
        return *this;
    }
    void EndRow() {
        text_ += "\r\n";
        rowStart_ = true;
    }
    const std::string& Content() const { return text_; }

  private:
    void Separate() {
        if (!rowStart_)
            text_ += ',';
        rowStart_ = false;
    }

    std::string text_;
    bool rowStart_ = true;
};

TCsvText& TCsvText::Text(std::string_view text) {
    Separate();
    std::string cell;
    cell.reserve(text.size() + 1);
    if (!text.empty() && FormulaStarts.find(text.front()) != std::string_view::npos)
        cell += '\'';
    for (std::size_t pos = 0; pos < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length =
            static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : Utf8Sequence(text, pos, code);
        if (length == 0) {
            cell += ReplacementCharacter;
            ++pos;
        } else {
            cell.append(text, pos, length);
            pos += length;
        }
    }
    if (cell.find_first_of("\",\r\n") == std::string::npos) {
        text_ += cell;
        return *this;
    }
    text_ += '"';
    for (const char c : cell) {
        if (c == '"')
            text_ += '"';
        text_ += c;
    }
    text_ += '"';
    return *this;
}

// A number column of a table file: its header and its value for a row.
struct TCsvColumn {
    std::string_view Name;
    // None: not known (the visits of a host outside the sample of a table past its budget).
    std::function<std::optional<std::int64_t>(std::string_view key, const TTraffic& traffic)> Value;
};
using TCsvColumns = std::vector<TCsvColumn>;
using TCsvRows = std::vector<std::pair<std::string_view, TTraffic>>;

// The columns of every table, named as in the JSON of the tables.
TCsvColumns TrafficColumns() {
    return {
        {"hits", [](std::string_view, const TTraffic& traffic) { return traffic.Hits; }},
        {"pageViews", [](std::string_view, const TTraffic& traffic) { return traffic.PageViews; }},
        {"bytes", [](std::string_view, const TTraffic& traffic) { return traffic.Bytes; }},
    };
}

// The columns of a table of TTrafficForm::Times.
TCsvColumns TimesColumns() {
    return {
        {"hits", [](std::string_view, const TTraffic& times) { return times.Hits; }},
        {"totalMicroseconds", [](std::string_view, const TTraffic& times) { return times.Bytes; }},
        {"avgMicroseconds",
         [](std::string_view, const TTraffic& times) { return AvgMicroseconds(times); }},
        {"maxMicroseconds",
         [](std::string_view, const TTraffic& times) { return times.PageViews; }},
    };
}

// Past the memory budget, the columns of a table that became an estimate gain its bounds:
// each row's hits, page views and bytes (of a table of times: its total) may fall short by up
// to the errors named.
TCsvColumns WithErrors(const TTrafficTable& table, const TCsvColumns& columns) {
    TCsvColumns marked = columns;
    if (!table.Estimated())
        return marked;
    const auto bound = [](std::int64_t error) {
        return [error](std::string_view, const TTraffic&) {
            return std::optional<std::int64_t>(error);
        };
    };
    marked.push_back({"hitsError", bound(table.HitsError())});
    if (table.Times()) {
        marked.push_back({"totalMicrosecondsError", bound(table.BytesError())});
        return marked;
    }
    marked.push_back({"pageViewsError", bound(table.HitsError())});
    marked.push_back({"bytesError", bound(table.BytesError())});
    return marked;
}

std::string TableFile(std::string_view keyName, const TCsvRows& rows, const TCsvColumns& columns) {
    TCsvText csv;
    csv.Text(keyName);
    for (const TCsvColumn& column : columns)
        csv.Text(column.Name);
    csv.EndRow();
    for (const auto& [key, traffic] : rows) {
        csv.Text(WrittenKey(key));
        for (const TCsvColumn& column : columns) {
            if (const std::optional<std::int64_t> value = column.Value(key, traffic))
                csv.Number(*value);
            else
                csv.Empty();
        }
        csv.EndRow();
    }
    return csv.Content();
}

// One file of a detail table: every row, in the order of its top entries.
struct TTableFile {
    std::string_view Name;
    const TTrafficTable& Table;
    const TCsvColumns& Columns;
};

// Past the memory budget, a figure drawn from a sample gets its relative error in a fourth
// column, and each table that became an estimate a row with its number of distinct keys.
std::string SummaryFile(const TAnalysisStruct& info, const std::vector<TTableFile>& tables) {
    const std::vector<TSummaryFigure> figures = SummaryFigures(info);
    const bool estimated =
        std::any_of(figures.begin(), figures.end(),
                    [](const TSummaryFigure& figure) { return figure.Error > 0.0; }) ||
        std::any_of(tables.begin(), tables.end(),
                    [](const TTableFile& table) { return table.Table.Estimated(); });
    TCsvText csv;
    csv.Text("name").Text("number").Text("shown");
    if (estimated)
        csv.Text("relativeError");
    csv.EndRow();
    for (const TSummaryFigure& figure : figures) {
        if (figure.OfTimes && info.TimedHits == 0)
            continue; // a log without response times
        csv.Text(figure.Name).Number(figure.Number).Text(figure.Shown);
        if (figure.Error > 0.0)
            csv.Real(figure.Error);
        else if (estimated)
            csv.Empty();
        csv.EndRow();
    }
    for (const TTableFile& table : tables) {
        if (!table.Table.Estimated())
            continue;
        const std::int64_t distinct = table.Table.Distinct();
        csv.Text("distinct keys of " + std::string(table.Name))
            .Number(distinct)
            .Text(std::to_string(distinct))
            .Real(table.Table.DistinctError())
            .EndRow();
    }
    return csv.Content();
}

std::string HourlyFile(const TDetailTables& details) {
    TCsvText csv;
    csv.Text("hour").Text("hits").EndRow();
    for (std::size_t hour = 0; hour < details.Hours.size(); ++hour)
        csv.Number(static_cast<std::int64_t>(hour)).Number(details.Hours[hour]).EndRow();
    return csv.Content();
}

// A file of periods of time (days, days of the week, months), each with its traffic and the
// visits that began in it.
std::string PeriodFile(std::string_view keyName, const std::vector<TNamedPeriod>& periods,
                       const TDetailTables& details) {
    TCsvRows rows;
    rows.reserve(periods.size());
    std::map<std::string_view, std::int64_t, std::less<>> visits;
    for (const auto& [name, period] : periods) {
        rows.emplace_back(name, period.Traffic);
        visits.emplace(name, period.Visits);
    }
    const auto visitsOf = [&](std::string_view name) { return visits.find(name)->second; };
    TCsvColumns columns = TrafficColumns();
    columns.push_back({"visits", [&](std::string_view name, const TTraffic&) {
                           return std::optional<std::int64_t>(visitsOf(name));
                       }});
    // From a sample of the hosts: each period's visits within "visits" ± "visitsError".
    if (details.Visits.Estimated())
        columns.push_back({"visitsError", [&](std::string_view name, const TTraffic&) {
                               return std::optional<std::int64_t>(
                                   details.Visits.ErrorBound(visitsOf(name)));
                           }});
    return TableFile(keyName, rows, columns);
}

std::string WeekdaysFile(const TDetailTables& details) {
    const std::array<TPeriodTraffic, 7> traffic = WeekdayTraffic(details);
    std::vector<TNamedPeriod> weekdays;
    for (std::size_t weekday = 0; weekday < traffic.size(); ++weekday)
        weekdays.emplace_back(WeekdayNames[weekday], traffic[weekday]);
    return PeriodFile("weekday", weekdays, details);
}

} // namespace

void WriteCsvReport(const std::string& reportFolder, const TAnalysisStruct& info,
                    const TDetailTables& details, const TBuildProgress& progress,
                    unsigned threads) {
    const TCsvColumns traffic = TrafficColumns();
    const TCsvColumns times = TimesColumns();
    TCsvColumns hosts = traffic;
    hosts.push_back({"visits", [&](std::string_view host, const TTraffic&) {
                         return details.Visits.VisitsOf(host);
                     }});
    // The rows of the run's own site among the referring sites (InternalSite): 1, else 0.
    const std::string own = OwnSite(info.DomainName);
    TCsvColumns sites = traffic;
    sites.push_back({"internal", [&](std::string_view site, const TTraffic&) {
                         return std::optional<std::int64_t>(InternalSite(site, own));
                     }});
    std::vector<TTableFile> tables;
    for (const TDetailTable* table : DetailTablesBy(&TDetailTable::CsvPlace))
        tables.push_back({table->CsvFile, table->In(details),
                          table->WithVisits             ? hosts
                          : !table->ApartMember.empty() ? sites
                          : table->In(details).Times()  ? times
                                                        : traffic});
    // Summary, daily, hourly, weekdays, monthly, then the tables.
    constexpr std::size_t fixedFiles = 5;
    const std::size_t totalFiles = fixedFiles + tables.size();
    details.Visits.Settle(); // read by several threads
    const auto make = [&](std::size_t file) -> std::string {
        switch (file) {
        case 0:
            return SummaryFile(info, tables);
        case 1:
            return PeriodFile("date", DayTraffic(details), details);
        case 2:
            return HourlyFile(details);
        case 3:
            return WeekdaysFile(details);
        case 4:
            return PeriodFile("month", MonthTraffic(details), details);
        default:
            const TTableFile& table = tables[file - fixedFiles];
            return TableFile("key", TopEntries(table.Table, table.Table.size()),
                             WithErrors(table.Table, table.Columns));
        }
    };
    const std::array<std::string_view, fixedFiles> fixedNames = {
        CsvSummaryFile, "daily.csv", "hourly.csv", "weekdays.csv", "monthly.csv"};
    // The files replace an older report together, as the pages of one do.
    TFileReplacement files(TForeignFiles::Refuse);
    MakeTextsInOrder(totalFiles, threads, make, [&](std::size_t file, std::string content) {
        const std::string_view name =
            file < fixedFiles ? fixedNames[file] : tables[file - fixedFiles].Name;
        files.Add(reportFolder + PathSeparator + std::string(name), std::move(content));
        if (progress)
            progress(static_cast<std::int32_t>((file + 1) * 100 / totalFiles));
    });
    files.Commit();
}

bool HoldsOtherReportFormat(const std::string& folder, TReportFormat format) {
    const char* other = format == TReportFormat::Csv ? ReportStartPage : CsvSummaryFile;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(folder) / other, error);
}
