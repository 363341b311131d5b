#pragma once
// Counting a line and gathering it into the detail tables.

#include "analysis/AgentFamilies.h"
#include "analysis/DetailTables.h"
#include "analysis/HeldKey.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The quoted referrer and agent as a person reads them ("-" and empty give nothing).
TRefererAgent ReadRefererAgent(std::string_view rest);

// Adds to the family and version tables of `tables`, gathered over some lines alone, the
// families of their agents and their versions, each agent classified once: most lines share
// their agent with many others.
void AddAgentFamilies(TDetailTables& tables);
// Adds to `tables`, gathered over some lines alone, what is worked out once per distinct key
// of theirs: the families of the agents (AddAgentFamilies), the countries of the hosts
// (AddHostCountries) and the sites of the referrers (AddReferringSites).
void AddPerKeyTables(TDetailTables& tables);

// The path of a request's target, as written, without its query ("/a/b.gif?x=1" gives
// "/a/b.gif", "http://host/a?b" gives "http://host/a").
std::string_view RequestPath(std::string_view target);

// The method or protocol of a request that names none, as the tables key it.
inline constexpr std::string_view NoRequestPart = "none";

// The traffic of the few keys that most lines of a table share (the methods, the protocols),
// summed apart: a line compares its key with a few short texts and the table is looked up once
// a key, when the sums move to it. A key past those kept goes to the table at once.
class TFewKeys {
  public:
    explicit TFewKeys(TTrafficTable& table) : table_(table) {}
    void Add(std::string_view key, const TTraffic& delta, std::string& scratch) {
        for (std::size_t i = 0; i < size_; ++i)
            if (std::string_view(keys_[i]) == key) {
                sums_[i] += delta;
                return;
            }
        AddNew(key, delta, scratch);
    }
    void MoveToTable();

  private:
    void AddNew(std::string_view key, const TTraffic& delta, std::string& scratch);

    static constexpr std::size_t Most = 8;
    static constexpr std::size_t LongestKey = 24;
    TTrafficTable& table_;
    std::array<std::string, Most> keys_;
    std::array<TTraffic, Most> sums_{};
    std::size_t size_ = 0;
};

// Counts lines and gathers them into the tables, but for the families of their agents
// (AddAgentFamilies). A page's hits by GET, most of them, are worked out as the collector ends
// (Flush), from its hits and those by the other methods, each counted as its line is. The hits of
// visits go to the tables' visits a batch at a time, or, when the collector is given `heldBack`,
// there, for its owner to add. The updates of the tables that grow with the log (hosts, paths,
// referrers, agents), where a look-up would mostly wait on memory, are held back by one line, after
// their slots were asked into the cache; the tables are whole after Flush (or the end of the
// collector).
class TDetailCollector {
  public:
    explicit TDetailCollector(TDetailTables& tables, TVisitHits* heldBack = nullptr)
        : tables_(tables), hits_(heldBack != nullptr ? *heldBack : ownHits_),
          holdsBack_(heldBack != nullptr), methods_(tables.Methods), protocols_(tables.Protocols) {}
    ~TDetailCollector() { Flush(); }
    TDetailCollector(const TDetailCollector&) = delete;
    TDetailCollector& operator=(const TDetailCollector&) = delete;

    // CountLogLine that also gathers the line; nothing of a line whose time or bytes cannot
    // be read counts.
    TLineRead CountLine(TAnalysisStruct& info, const TSplitLine& line);
    // The same for a line whose values ReadLineValues read.
    void CountValues(TAnalysisStruct& info, const TSplitLine& line, const TLineValues& values);
    // Makes the tables whole; the collector counts no line after it.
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
    // The key of a page's hits by `method` in PageMethods: "METHOD path", of the page's key in
    // the pages table (held cut as that is).
    std::string_view PageMethodKey(std::string_view method, std::string_view page);
    // Adds the hits of each page by GET to PageMethods: its hits less those by the other methods.
    void AddPageGets();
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
    std::string pageMethodKey_; // "METHOD path"
    // The traffic of each page (by its key in the pages table) by the methods but GET.
    TTrafficTable otherPageMethods_;
    bool pageLines_ = false; // lines of pages were counted since the last Flush
    TFewKeys methods_;
    TFewKeys protocols_;
};

// One line through a collector of its own, its agent's family with it.
TLineRead CountAndCollectLine(TAnalysisStruct& info, TDetailTables& tables,
                              const TLogLineView& line, const TLineDetails& details);
