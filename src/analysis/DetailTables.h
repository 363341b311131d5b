#pragma once
// The tables behind the report's detail pages, gathered in the same pass as the counting
// and over the same lines: traffic per day and per hour, status codes, requested paths,
// hosts, virtual hosts, referrers, user agents and the browser and system families drawn
// from them.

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
inline constexpr std::size_t TrafficTableCount = 13;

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
    TVisitTable Visits;

    // The keyed traffic tables, in the order of DetailTableList.
    std::array<TTrafficTable*, TrafficTableCount> TrafficTables();
    std::array<const TTrafficTable*, TrafficTableCount> TrafficTables() const;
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

    // Writes every table; Load reads tables written so into these, which it empties first.
    // Throws EDataError.
    void Save(TDataWriter& out) const;
    void Load(TDataReader& in);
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

// The quoted referrer and agent as a person reads them ("-" and empty give nothing).
TRefererAgent ReadRefererAgent(std::string_view rest);

// Browser, system and robot families of a user agent; a robot has no browser or system.
struct TAgentFamily {
    std::string_view Browser;
    std::string_view System;
    std::string_view Robot;
};
TAgentFamily ClassifyAgent(std::string_view agent);
// Adds to the family tables of `tables`, gathered over some lines alone, the families of
// their agents, each classified once: most lines share their agent with many others.
void AddAgentFamilies(TDetailTables& tables);

// The path of a request without its method, protocol and query ("GET/a/b.gif?x=1HTTP/1.0"
// gives "/a/b.gif"); the request as it is when it does not have that shape.
std::string_view RequestPath(std::string_view request);

// Counts lines and gathers them into the tables, but for the families of their agents
// (AddAgentFamilies). The hits of visits go to the tables' visits a
// batch at a time, or, when the collector is given `heldBack`, there, for its owner to add. The
// updates of the tables that grow with the log (hosts, paths, referrers), where a look-up would
// mostly wait on memory, are held back by one line, after their slots were asked into the cache;
// the tables are whole after Flush (or the end of the collector).
class TDetailCollector {
  public:
    explicit TDetailCollector(TDetailTables& tables, TVisitHits* heldBack = nullptr)
        : tables_(tables), hits_(heldBack != nullptr ? *heldBack : ownHits_),
          holdsBack_(heldBack != nullptr) {}
    ~TDetailCollector() { Flush(); }
    TDetailCollector(const TDetailCollector&) = delete;
    TDetailCollector& operator=(const TDetailCollector&) = delete;

    // CountLogLine that also gathers the line; a line whose time or bytes cannot be read
    // throws before anything of it counts.
    void CountLine(TAnalysisStruct& info, const TSplitLine& line);
    void Flush();
    TDetailTables& Tables() { return tables_; }

  private:
    struct TDeferred {
        TTrafficTable* Table = nullptr; // none held back
        std::string Key;
        std::uint64_t Hash = 0;
        TTraffic Delta;
    };
    // Applies the update held back in `deferred` and holds back the new one, of a key held
    // as HeldKey holds it.
    static void Defer(TDeferred& deferred, TTrafficTable& table, std::string_view key,
                      const TTraffic& delta);
    static void Apply(TDeferred& deferred);

    TDetailTables& tables_;
    std::string heldKey_;
    TVisitHits ownHits_;
    TVisitHits& hits_;
    bool holdsBack_;
    std::int64_t visitGap_ = 0;
    std::int64_t day_ = 0;
    TTraffic* dayEntry_ = nullptr; // the entry of day_ in tables_.Days
    TDeferred host_;
    TDeferred path_;
    TDeferred notFound_;
    TDeferred referrer_;
};

// One line through a collector of its own, its agent's family with it.
void CountAndCollectLine(TAnalysisStruct& info, TDetailTables& tables, const TLogLineView& line,
                         const TLineDetails& details);

// A key longer than WrittenKeyBytes is no page, host or agent but a flood of bytes. The tables
// hold it cut there (never inside a UTF-8 sequence), followed by a zero byte, a hash of the
// whole key and its length (HeldKeyTail bytes), so that keys that differ past the cut stay
// apart and a table never holds a line's length over again; `scratch` keeps the bytes of a
// key so held.
std::string_view HeldKey(std::string_view key, std::string& scratch);
// The length of the key that `held` stands for.
std::uint64_t KeyBytes(std::string_view held);
// The bytes of the key that `held` holds: a held key's cut.
std::string_view HeldText(std::string_view held);
// A key as the report data, the JSON and the CSV files write it: a held key as its cut
// followed by "...".
std::string WrittenKey(std::string_view held);

// The top `limit` entries of a table, most hits first, then by key.
std::vector<std::pair<std::string_view, TTraffic>> TopEntries(const TTrafficTable& table,
                                                              std::size_t limit);

inline constexpr std::size_t TopEntryCount = 100;
