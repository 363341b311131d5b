#include "analysis/VisitTable.h"

#include <algorithm>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Merges the visits of `add` into `into`, both in time order: visits that come within `gap`
// of each other, or overlap, become one.
void MergeVisits(std::vector<TVisit>& into, const std::vector<TVisit>& add, std::int64_t gap,
                 std::vector<TVisit>& scratch) {
    scratch.clear();
    std::merge(into.begin(), into.end(), add.begin(), add.end(), std::back_inserter(scratch),
               [](const TVisit& a, const TVisit& b) { return a.First < b.First; });
    into.clear();
    for (const TVisit& visit : scratch) {
        // The visits before are whole: every hit of `visit` comes at or after the first hit
        // of the last of them, so it joins it when it begins within the gap of its end.
        if (!into.empty() && visit.First - into.back().Last <= gap)
            into.back().Last = std::max(into.back().Last, visit.Last);
        else
            into.push_back(visit);
    }
}

} // namespace

std::int64_t VisitGapSeconds(std::int32_t sessionMinutes) {
    return std::int64_t{std::max(sessionMinutes, 0)} * 60;
}

template <typename Visit> void TVisitTable::ForEach(Visit&& visit) const {
    static const std::vector<TVisit> none;
    hosts_.ForEach([&](std::string_view host, const THostVisits& entry) {
        visit(host, entry.Earlier == 0 ? none : earlier_[entry.Earlier - 1], entry.Latest);
    });
}

std::vector<TVisit>& TVisitTable::EarlierList(THostVisits& entry) {
    if (entry.Earlier == 0) {
        earlier_.emplace_back();
        entry.Earlier = static_cast<std::uint32_t>(earlier_.size());
    }
    return earlier_[entry.Earlier - 1];
}

void TVisitTable::Store(THostVisits& entry, std::vector<TVisit>& visits) {
    entry.Latest = visits.back();
    visits.pop_back();
    if (visits.empty()) {
        if (entry.Earlier != 0)
            earlier_[entry.Earlier - 1].clear();
        return;
    }
    EarlierList(entry).swap(visits);
}

void TVisitTable::Add(std::string_view host, std::uint64_t hash, std::int64_t seconds,
                      std::int64_t gap) {
    THostVisits& entry = hosts_.Entry(host, hash);
    TVisit& latest = entry.Latest;
    if (latest.First == THostVisits::NoHit) {
        latest = {seconds, seconds};
    } else if (seconds >= latest.First) {
        // The common case, a log in time order: the hit joins the latest visit or begins the
        // next one.
        if (seconds - latest.Last <= gap) {
            latest.Last = std::max(latest.Last, seconds);
        } else {
            EarlierList(entry).push_back(latest);
            latest = {seconds, seconds};
        }
    } else {
        InsertEarlier(entry, seconds, gap);
    }
}

void TVisitTable::InsertEarlier(THostVisits& entry, std::int64_t seconds, std::int64_t gap) {
    // The hit comes before the latest visit began: it joins the visits it lies within the
    // gap of, one on either side at most, or begins one of its own between them.
    std::vector<TVisit>& earlier = EarlierList(entry);
    const auto next =
        std::upper_bound(earlier.begin(), earlier.end(), seconds,
                         [](std::int64_t time, const TVisit& visit) { return time < visit.First; });
    TVisit& after = next == earlier.end() ? entry.Latest : *next;
    const bool joinsAfter = after.First - seconds <= gap;
    if (next != earlier.begin()) {
        TVisit& before = *(next - 1);
        if (seconds - before.Last <= gap) {
            if (!joinsAfter) {
                before.Last = std::max(before.Last, seconds);
                return;
            }
            // The hit closes the pause between two visits: they become one.
            after.First = before.First;
            earlier.erase(next - 1);
            return;
        }
    }
    if (joinsAfter)
        after.First = seconds;
    else
        earlier.insert(next, TVisit{seconds, seconds});
}

void TVisitTable::Merge(const TVisitTable& other, std::int64_t gap) {
    std::vector<TVisit> mine;
    std::vector<TVisit> theirs;
    other.ForEach(
        [&](std::string_view host, const std::vector<TVisit>& earlier, const TVisit& latest) {
            THostVisits& entry = hosts_[host];
            theirs.assign(earlier.begin(), earlier.end());
            theirs.push_back(latest);
            if (entry.Latest.First == THostVisits::NoHit) {
                Store(entry, theirs);
                return;
            }
            mine.clear();
            if (entry.Earlier != 0)
                mine.swap(earlier_[entry.Earlier - 1]);
            mine.push_back(entry.Latest);
            MergeVisits(mine, theirs, gap, scratch_);
            Store(entry, mine);
        });
}

void TVisitTable::Clear() {
    hosts_.Clear();
    earlier_.clear();
}

TVisitTotals TVisitTable::Totals() const {
    TVisitTotals totals;
    ForEach([&](std::string_view, const std::vector<TVisit>& earlier, const TVisit& latest) {
        const auto visits = static_cast<std::int64_t>(earlier.size()) + 1;
        totals.Visits += visits;
        ++totals.Hosts;
        ++(visits == 1 ? totals.HostsVisitingOnce : totals.HostsVisitingMore);
        totals.Seconds += latest.Last - latest.First;
        for (const TVisit& visit : earlier)
            totals.Seconds += visit.Last - visit.First;
    });
    return totals;
}

std::map<std::int64_t, std::int64_t> TVisitTable::VisitsPerDay() const {
    std::map<std::int64_t, std::int64_t> days;
    ForEach([&](std::string_view, const std::vector<TVisit>& earlier, const TVisit& latest) {
        ++days[FloorDiv(latest.First, SecondsPerDay)];
        for (const TVisit& visit : earlier)
            ++days[FloorDiv(visit.First, SecondsPerDay)];
    });
    return days;
}

std::int64_t TVisitTable::VisitsOf(std::string_view host) const {
    const THostVisits* entry = hosts_.Find(host);
    if (entry == nullptr)
        return 0;
    return 1 + (entry->Earlier == 0
                    ? 0
                    : static_cast<std::int64_t>(earlier_[entry->Earlier - 1].size()));
}
