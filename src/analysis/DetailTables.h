#pragma once
// The tables behind the report's detail pages, gathered in the same pass as the counting
// and over the same lines: traffic per day and per hour, status codes, requested paths,
// hosts, virtual hosts, referrers, user agents and the browser and system families drawn
// from them, with their versions, countries, request methods and protocols, the methods of
// each page, authenticated users.

#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "analysis/TrafficTable.h"
#include "analysis/VisitTable.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TDataReader;
class TDataWriter;

// The keyed traffic tables of TDetailTables.
inline constexpr std::size_t TrafficTableCount = 27;
// The last of them before the response times, from Methods on, came with the pages of the
// visits: records that hold none of them leave them empty, and their visits have no pages.
inline constexpr std::size_t MethodTableCount = 11;
// The tables that the JSON of the tables writes before the days of the week and the months, the
// first by their JSON places; the others, added later, follow the months.
inline constexpr std::size_t TablesBeforeCalendar = 15;
// The tables of the records that hold no response times: all but the last.
inline constexpr std::size_t TablesBeforeTimes = TrafficTableCount - 1;
// The hits of an hour of the day, as an overflow names them.
inline constexpr std::string_view HourHits = "the hits of an hour of the day";

struct TDetailTables {
    std::map<std::int64_t, TTraffic> Days; // day number (days since 30 December 1899)
    std::array<std::int64_t, 24> Hours{};
    TTrafficTable Statuses;
    std::array<TTrafficTable, 4> Paths; // indexed by TFileKind, without the query
    TTrafficTable NotFound;             // paths that answered 404
    TTrafficTable Hosts;
    TTrafficTable Referrers;
    TTrafficTable Agents;
    TTrafficTable VirtualHosts; // of a log with the virtual host in front, without the port
    // The families of each hit's agent (ClassifyAgent): a robot has no browser or system.
    TTrafficTable Browsers;
    TTrafficTable Systems;
    TTrafficTable Robots;
    // The countries and continents of the hosts (AddHostCountries).
    TTrafficTable Countries;
    TTrafficTable Continents;
    // The request's method and protocol as written ("none" for a request without one).
    TTrafficTable Methods;
    TTrafficTable Protocols;
    // The pages (Paths' pages) by method: "POST /login.php".
    TTrafficTable PageMethods;
    TTrafficTable Users; // the authenticated user, as written
    // The browser and system with their versions (AgentVersions): "Firefox 121", "Windows 10".
    TTrafficTable BrowserVersions;
    TTrafficTable SystemVersions;
    // The pages by which visits entered and left (CountVisitPages): each entry's hits and page
    // views are its visits.
    TTrafficTable EntryPages;
    TTrafficTable ExitPages;
    // The sites of the referrers, the phrases searched for at the search engines among them,
    // and those engines (AddReferringSites).
    TTrafficTable ReferringSites;
    TTrafficTable SearchPhrases;
    TTrafficTable SearchEngines;
    // The response times of the pages (TTrafficForm::Times), by the key of Paths.
    TTrafficTable PageTimes{TTrafficForm::Times};
    TVisitTable Visits;

    // The keyed traffic tables, in the order of DetailTableList.
    std::array<TTrafficTable*, TrafficTableCount> TrafficTables();
    std::array<const TTrafficTable*, TrafficTableCount> TrafficTables() const;
    // Whether a traffic table or the visits keep estimates from a sample of keys: those merge
    // only with samples drawn under the same words (CurrentSampleKey).
    bool Sampled() const;
    // Their memory is taken from `budget` from now on (none: no budget).
    void SetBudget(TMemoryBudget* budget);
    TMemoryBudget* Budget() const { return Statuses.Budget(); }
    // Empties every table and keeps their memory.
    void Clear();
    // Adds `other`, gathered over lines that come after this table's lines; `visitGap`: the
    // session gap in seconds.
    void Merge(const TDetailTables& other, std::int64_t visitGap);
    // The same, taking the tables: each gives back its room in the budget before its entries
    // are added here, so that tables gathered apart never need the budget twice over.
    void Absorb(TDetailTables&& other, std::int64_t visitGap);
    // Adds the traffic of each day and hour of `other`.
    void MergeDaysAndHours(const TDetailTables& other);
    // The visits that began on each day, never more than the day's hits, which are exact
    // where the visits may come from a sample.
    std::map<std::int64_t, std::int64_t> VisitsPerDay() const;
    // Counts EntryPages and ExitPages anew from the visits, once they are whole: none passes the
    // page views of its page (exact where the visits may come from a sample), nor `visits`, the
    // run's.
    void CountVisitPages(std::int64_t visits);

    // Writes every table; Load reads tables written so into these, which it empties first.
    // Throws EDataError; EDataPastBudget before the tables pass their budget, checking each
    // count against it before it makes room for what it counts; EOtherSampleKey for a sample
    // when `ownSampleKey` is false (the tables were sampled under other words than
    // CurrentSampleKey). `trafficTables`: how many of the traffic tables, the first in the
    // order of DetailTableList, the records hold (those of an older format hold fewer); Load
    // leaves the others empty.
    void Save(TDataWriter& out, std::size_t trafficTables = TrafficTableCount) const;
    void Load(TDataReader& in, bool ownSampleKey = true,
              std::size_t trafficTables = TrafficTableCount);
};

// One keyed traffic table of TDetailTables, as each output and the partial results know it.
struct TDetailTable {
    TTrafficTable& (*Table)(TDetailTables& tables);
    // Its member in the JSON of the tables and its place among them, 1 first.
    std::string_view JsonName;
    int JsonPlace = 0;
    // Its file in a CSV report and its place among them (summary.csv lists the estimated
    // tables in that order), 1 first.
    std::string_view CsvFile;
    int CsvPlace = 0;
    // Each key's visits beside its traffic: the key is a host.
    bool WithVisits = false;
    // The referring sites: the JSON leaves the run's own site (InternalSite) out of the
    // table's entries and gives its hits beside the table under this member; the CSV file
    // marks its rows in a column "internal".
    std::string_view ApartMember = {};

    TTrafficTable& In(TDetailTables& tables) const { return Table(tables); }
    const TTrafficTable& In(const TDetailTables& tables) const {
        return Table(const_cast<TDetailTables&>(tables)); // which it only points into
    }
};

// Every keyed traffic table is one entry of DetailTableList (DetailTables.cpp), in the order of
// TrafficTables(), in which the partial results hold them; the JSON, the CSV files, saving,
// loading and merging walk it. A new table is one entry there and the code that gathers it.
// The list in the order of `place` (&TDetailTable::JsonPlace or CsvPlace):
std::vector<const TDetailTable*> DetailTablesBy(int TDetailTable::*place);

// The detail tables of the desktop program's run, beside AnalysisInfo.
extern TDetailTables& AnalysisDetails;

// The top `limit` entries of a table, most hits first, then by key; those of the site
// `leftOut` (InternalSite) left out when it is given.
std::vector<std::pair<std::string_view, TTraffic>>
TopEntries(const TTrafficTable& table, std::size_t limit, std::string_view leftOut = {});

inline constexpr std::size_t TopEntryCount = 100;

// The mean response time of an entry of TTrafficForm::Times, never past its longest (which an
// estimate, whose hits fell short, could pass otherwise).
std::int64_t AvgMicroseconds(const TTraffic& times);
