#pragma once
// Counting a line and gathering it into the detail tables.

#include "analysis/AgentFamilies.h"
#include "analysis/DetailTables.h"
#include "analysis/HeldKey.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The quoted referrer and agent as a person reads them ("-" and empty give nothing).
TRefererAgent ReadRefererAgent(std::string_view rest);

// Adds to the family tables of `tables`, gathered over some lines alone, the families of
// their agents, each classified once: most lines share their agent with many others.
void AddAgentFamilies(TDetailTables& tables);

// The path of a request's target, as written, without its query ("/a/b.gif?x=1" gives
// "/a/b.gif", "http://host/a?b" gives "http://host/a").
std::string_view RequestPath(std::string_view target);

// Counts lines and gathers them into the tables, but for the families of their agents
// (AddAgentFamilies). The hits of visits go to the tables' visits a
// batch at a time, or, when the collector is given `heldBack`, there, for its owner to add. The
// updates of the tables that grow with the log (hosts, paths, referrers, agents), where a look-up
// would mostly wait on memory, are held back by one line, after their slots were asked into the
// cache; the tables are whole after Flush (or the end of the collector).
class TDetailCollector {
  public:
    explicit TDetailCollector(TDetailTables& tables, TVisitHits* heldBack = nullptr)
        : tables_(tables), hits_(heldBack != nullptr ? *heldBack : ownHits_),
          holdsBack_(heldBack != nullptr) {}
    ~TDetailCollector() { Flush(); }
    TDetailCollector(const TDetailCollector&) = delete;
    TDetailCollector& operator=(const TDetailCollector&) = delete;

    // CountLogLine that also gathers the line; nothing of a line whose time or bytes cannot
    // be read counts.
    TLineRead CountLine(TAnalysisStruct& info, const TSplitLine& line);
    // The same for a line whose values ReadLineValues read.
    void CountValues(TAnalysisStruct& info, const TSplitLine& line, const TLineValues& values);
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
    // The response time of the line just counted, whose path is path_'s key: apart from
    // CountLine, which most lines, without a time, take alone.
    [[gnu::noinline]] void CountTime(TAnalysisStruct& info, std::chrono::microseconds time,
                                     TFileKind kind);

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
    TDeferred agent_;
};

// One line through a collector of its own, its agent's family with it.
TLineRead CountAndCollectLine(TAnalysisStruct& info, TDetailTables& tables,
                              const TLogLineView& line, const TLineDetails& details);
