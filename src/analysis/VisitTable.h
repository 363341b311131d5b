#pragma once
// The visits of each host. The counted hits of one host, ordered by time, belong to one visit
// as long as each follows the one before it by at most the session gap; the lines may come in
// any order, and tables gathered apart merge into the visits of all their hits together.
// Memory grows with the hosts and their visits, never with the lines.

#include "analysis/TrafficTable.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

// One visit: the times of its first and its last hit, in seconds.
struct TVisit {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

// A host's visits: the one that began last kept at hand, where the hits of a log in time
// order land, the earlier ones apart.
struct THostVisits {
    static constexpr std::int64_t NoHit = std::numeric_limits<std::int64_t>::min();
    TVisit Latest{NoHit, NoHit};
    std::uint32_t Earlier = 0; // 1 + the index of the list of earlier visits; 0: none
};

// What the visits add up to over every host.
struct TVisitTotals {
    std::int64_t Visits = 0;
    std::int64_t Hosts = 0;
    std::int64_t HostsVisitingOnce = 0;
    std::int64_t HostsVisitingMore = 0;
    std::int64_t Seconds = 0; // the visits' lengths, last hit less first hit, added up
};

class TVisitTable {
  public:
    // A hit of `host` (whose KeyHash is `hash`) at `seconds`; `gap`: the longest pause, in
    // seconds, within one visit.
    void Add(std::string_view host, std::uint64_t hash, std::int64_t seconds, std::int64_t gap);
    void Prefetch(std::uint64_t hash) const { hosts_.Prefetch(hash); }
    // Adds the hits behind `other`, whatever their times.
    void Merge(const TVisitTable& other, std::int64_t gap);
    // Empties the table and keeps its memory.
    void Clear();

    TVisitTotals Totals() const;
    // The visits that began on each day (days since 30 December 1899).
    std::map<std::int64_t, std::int64_t> VisitsPerDay() const;
    // 0 for a host with no hit.
    std::int64_t VisitsOf(std::string_view host) const;

  private:
    // Calls visit(host, earlier visits, latest visit) for each host.
    template <typename Visit> void ForEach(Visit&& visit) const;
    // The list of earlier visits of `entry`, made when it has none.
    std::vector<TVisit>& EarlierList(THostVisits& entry);
    // Adds a hit that came before the latest visit of `entry` began.
    void InsertEarlier(THostVisits& entry, std::int64_t seconds, std::int64_t gap);
    // Puts `visits` (in time order, apart by more than the gap) in place of those of `entry`.
    void Store(THostVisits& entry, std::vector<TVisit>& visits);

    TKeyTable<THostVisits> hosts_;
    std::vector<std::vector<TVisit>> earlier_;
    std::vector<TVisit> scratch_;
};

// The session gap of a run in seconds: SessionMinutes, none below 0.
std::int64_t VisitGapSeconds(std::int32_t sessionMinutes);
