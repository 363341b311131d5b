#pragma once
// The fold of detail tables gathered over some lines alone (a chunk of a file, a small file)
// into the run's tables, in parts that may run side by side, and the bound that says when
// they may.

#include "analysis/DetailTables.h"
#include "analysis/TrafficTable.h"
#include "analysis/VisitTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

// Tables gathered over some lines alone, with no budget: the lines are few. Seal makes them
// ready to fold and tells what folding them may add to the run's tables.
struct TGatheredTables {
    void Clear();
    // Works out KeyBytes, Hosts, HostBytes and EarliestHit from the tables and the hits, and
    // lays out each traffic table's entries in Entries, emptying the table: done by the
    // thread that gathered them, while the tables are in its core's cache.
    void Seal();

    TDetailTables Tables;
    std::array<TTrafficEntries, TrafficTableCount> Entries; // of Tables.TrafficTables()
    TVisitHits Hits;       // the hits of visits, in the order of the lines
    std::size_t Hosts = 0; // the entries of Tables.Hosts
    // For each table of Tables.TrafficTables(), its keys' bytes kept apart from the slots;
    // the same for the hosts of the visits.
    std::array<std::size_t, TrafficTableCount> KeyBytes{};
    std::size_t HostBytes = 0;
    // The pages of the page views of Hits (those of the pages table), and their bytes so.
    std::size_t Pages = 0;
    std::size_t PageBytes = 0;
    std::int64_t EarliestHit = 0; // the time of the earliest hit of Hits
};

// The fold of tables gathered over some lines alone into the run's, after every line
// gathered there before, in parts that touch tables of their own, so that they may run side
// by side: the visits, then groups of the traffic tables (by their place in TrafficTables()),
// the last with the days and hours; the traffic tables from the entries Seal laid out. The
// hits of visits are emptied.
constexpr std::size_t FoldParts = 5;
constexpr std::array<std::size_t, TrafficTableCount> FoldPartOfTable = {
    4, 2, 2, 2, 2, 2, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4, 4, 4, 3, 3, 3, 2};

void FoldPart(std::size_t part, TDetailTables& run, TGatheredTables& gathered,
              std::int64_t visitGap);
// The whole fold, its parts in their order.
void FoldGathered(TDetailTables& run, TGatheredTables& gathered, std::int64_t visitGap);

// What the chunks whose folds may run side by side add to the run's tables at most. While the
// budget has room for it, none of the folds is refused room, and what they give does not
// depend on the order in which they take it; past that, a chunk is folded once every fold
// before it is done, its parts in their order, so that the budget is spent the same way every
// time. The bound counts from the tables as they stood when no fold ran.
class TFoldBound {
  public:
    // Called while no fold runs.
    void Restart(const TDetailTables& run);
    // Whether `chunk` may be folded side by side with the others taken since Restart; if so,
    // it is counted with them.
    bool Take(const TDetailTables& run, const TGatheredTables& chunk);

  private:
    std::array<TTrafficTable::TGrowthState, TrafficTableCount> states_{};
    TVisitTable::TGrowthState visits_;
    std::size_t used_ = 0;
    std::array<std::size_t, TrafficTableCount> entries_{};
    std::array<std::size_t, TrafficTableCount> keyBytes_{};
    TVisitTable::THitsGrowth hits_;
};
