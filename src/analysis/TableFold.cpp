/*
 * Prepares tables gathered over some lines for folding, folds them into the run's tables, and
 * bounds what a group of such folds may add. Seal first takes the measures the bound needs, then
 * moves the traffic entries out; FoldPart consumes those entries and the hits. Restart records the
 * run's state, and each Take weighs one more chunk against it together with those already taken.
 */
#include "analysis/TableFold.h"

#include <algorithm>
#include <string_view>
#include <utility>

void TGatheredTables::Clear() {
    Tables.Clear();
    Hits.Clear();
}

void TGatheredTables::Seal() {
    // The keys a traffic table keeps apart are those its like keeps apart; the visits keep
    // their hosts by another measure.
    const auto tables = Tables.TrafficTables();
    for (std::size_t table = 0; table < tables.size(); ++table)
        KeyBytes[table] = tables[table]->GrowthState().KeyBytes;
    Hosts = Tables.Hosts.size();
    HostBytes = 0;
    // How many bytes a key keeps outside its slot is asked of the table type it will enter, so the
    // hosts are summed anew for THostVisits.
    Tables.Hosts.ForEach([&](std::string_view host, const TTraffic&) {
        HostBytes += TKeyTable<THostVisits>::OutOfSlotBytes(host);
    });
    const TTrafficTable& pages = Tables.Paths[static_cast<std::size_t>(TFileKind::Page)];
    Pages = pages.size();
    PageBytes = 0;
    pages.ForEach([&](std::string_view page, const TTraffic&) {
        PageBytes += TKeyTable<std::uint32_t>::OutOfSlotBytes(page);
    });
    EarliestHit = Hits.Earliest();
    // Last, because this empties the tables that the sizes and key bytes above are read from.
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table]->MoveEntriesTo(Entries[table]);
}

void FoldPart(std::size_t part, TDetailTables& run, TGatheredTables& gathered,
              std::int64_t visitGap) {
    if (part == 0) {
        gathered.Hits.MoveTo(run.Visits, visitGap);
        return;
    }
    const auto mine = run.TrafficTables();
    // Table 0 is merged by part 4 and table 1 by part 2, for example; no table belongs to part 0.
    for (std::size_t table = 0; table < mine.size(); ++table)
        if (FoldPartOfTable[table] == part)
            mine[table]->Merge(gathered.Entries[table]);
    // Days and hours come from gathered.Tables itself, so it must not be cleared before this part
    // is done.
    if (part == FoldParts - 1)
        run.MergeDaysAndHours(gathered.Tables);
}

void FoldGathered(TDetailTables& run, TGatheredTables& gathered, std::int64_t visitGap) {
    for (std::size_t part = 0; part < FoldParts; ++part)
        FoldPart(part, run, gathered, visitGap);
}

void TFoldBound::Restart(const TDetailTables& run) {
    const auto tables = run.TrafficTables();
    for (std::size_t table = 0; table < tables.size(); ++table)
        states_[table] = tables[table]->GrowthState();
    visits_ = run.Visits.GrowthState();
    used_ = run.Budget() != nullptr ? run.Budget()->Used() : 0;
    entries_ = {};
    keyBytes_ = {};
    hits_ = {};
    // The largest value, so that the first chunk's earliest hit replaces it in Take's std::min.
    hits_.Earliest = std::numeric_limits<std::int64_t>::max();
}

bool TFoldBound::Take(const TDetailTables& run, const TGatheredTables& chunk) {
    const TMemoryBudget* budget = run.Budget();
    if (budget == nullptr)
        return true;
    // Summed in a local, so that a refused chunk leaves the totals as they were.
    const TVisitTable::THitsGrowth hits{
        hits_.Hits + chunk.Hits.size(),    hits_.Hosts + chunk.Hosts,
        hits_.HostBytes + chunk.HostBytes, hits_.Pages + chunk.Pages,
        hits_.PageBytes + chunk.PageBytes, std::min(hits_.Earliest, chunk.EarliestHit)};
    const std::optional<std::size_t> visits = TVisitTable::GrowthBound(visits_, hits);
    if (!visits)
        return false;
    std::size_t growth = *visits;
    for (std::size_t table = 0; table < states_.size(); ++table)
        growth += TTrafficTable::GrowthBound(states_[table],
                                             entries_[table] + chunk.Entries[table].size(),
                                             keyBytes_[table] + chunk.KeyBytes[table]);
    // The growth covers all chunks taken since Restart and this one: with 600 used and a limit of
    // 1000, 400 is accepted and 401 refused.
    if (used_ + growth > budget->Limit())
        return false;
    for (std::size_t table = 0; table < states_.size(); ++table) {
        entries_[table] += chunk.Entries[table].size();
        keyBytes_[table] += chunk.KeyBytes[table];
    }
    hits_ = hits;
    return true;
}
