/*
 * Treats the many traffic tables of an analysis as one set, to clear, merge, save, load and bound
 * them together. DetailTableList fixes their order, and TrafficTables turns it into an array of
 * pointers that the other methods walk, so the same index means the same table in two sets and in
 * saved data. Days, hours and visits stand outside that list and are handled beside it.
 * CountVisitPages derives the entry and exit pages from the visits once the pages are gathered,
 * and TopEntries and AvgMicroseconds prepare the figures for output.
 */
#include "analysis/DetailTables.h"

#include "analysis/HeldKey.h"
#include "analysis/Referrers.h"

#include "core/BinaryData.h"
#include "core/Counts.h"
#include "core/SameText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

void TDetailTables::Clear() {
    Days.clear();
    Hours.fill(0);
    for (TTrafficTable* table : TrafficTables())
        table->Clear();
    Visits.Clear();
}

namespace {

// The member is a template argument, so each instance is a plain function whose address can stand
// in the constant list.
template <TTrafficTable TDetailTables::*Table> TTrafficTable& TableOf(TDetailTables& tables) {
    return tables.*Table;
}

// An element of an array has no pointer to member, so the path tables need this second form.
template <TFileKind Kind> TTrafficTable& PathsOf(TDetailTables& tables) {
    return tables.Paths[static_cast<std::size_t>(Kind)];
}

using TTables = TDetailTables;

// In the order of the partial results (TableFold.h's FoldPartOfTable follows it too): a new
// table goes last, which changes the format, with its places among the JSON members and the
// CSV files.
constexpr std::array<TDetailTable, TrafficTableCount> DetailTableList{{
    {&TableOf<&TTables::Statuses>, "statuses", 1, "statuses.csv", 1},
    {&PathsOf<TFileKind::Other>, "otherPaths", 2, "other-paths.csv", 5},
    {&PathsOf<TFileKind::Page>, "pages", 3, "pages.csv", 2},
    {&PathsOf<TFileKind::Download>, "downloads", 4, "downloads.csv", 3},
    {&PathsOf<TFileKind::Image>, "images", 5, "images.csv", 4},
    {&TableOf<&TTables::NotFound>, "notFound", 6, "not-found.csv", 6},
    {&TableOf<&TTables::Hosts>, "hosts", 7, "hosts.csv", 7, true},
    {&TableOf<&TTables::Referrers>, "referrers", 9, "referrers.csv", 9},
    {&TableOf<&TTables::Agents>, "agents", 10, "agents.csv", 10},
    {&TableOf<&TTables::VirtualHosts>, "virtualHosts", 8, "virtual-hosts.csv", 8},
    {&TableOf<&TTables::Browsers>, "browsers", 11, "browsers.csv", 11},
    {&TableOf<&TTables::Systems>, "systems", 12, "systems.csv", 12},
    {&TableOf<&TTables::Robots>, "robots", 13, "robots.csv", 13},
    {&TableOf<&TTables::Countries>, "countries", 14, "countries.csv", 14},
    {&TableOf<&TTables::Continents>, "continents", 15, "continents.csv", 15},
    {&TableOf<&TTables::Methods>, "methods", 16, "methods.csv", 16},
    {&TableOf<&TTables::Protocols>, "protocols", 17, "protocols.csv", 17},
    {&TableOf<&TTables::PageMethods>, "pageMethods", 18, "page-methods.csv", 18},
    {&TableOf<&TTables::Users>, "users", 19, "users.csv", 19},
    {&TableOf<&TTables::BrowserVersions>, "browserVersions", 20, "browser-versions.csv", 20},
    {&TableOf<&TTables::SystemVersions>, "systemVersions", 21, "system-versions.csv", 21},
    {&TableOf<&TTables::EntryPages>, "entryPages", 22, "entry-pages.csv", 22},
    {&TableOf<&TTables::ExitPages>, "exitPages", 23, "exit-pages.csv", 23},
    {&TableOf<&TTables::ReferringSites>, "referringSites", 24, "referring-sites.csv", 24, false,
     "internalReferrers"},
    {&TableOf<&TTables::SearchPhrases>, "searchPhrases", 25, "search-phrases.csv", 25},
    {&TableOf<&TTables::SearchEngines>, "searchEngines", 26, "search-engines.csv", 26},
    {&TableOf<&TTables::PageTimes>, "pageTimes", 27, "page-times.csv", 27},
}};

} // namespace

// `place` picks which of a table's two numbers orders the result: by the one after the member
// name, statuses, otherPaths and pages come first; by the one after the file name, statuses, pages
// and downloads. The pointers lead into the constant list and stay valid.
std::vector<const TDetailTable*> DetailTablesBy(int TDetailTable::*place) {
    std::vector<const TDetailTable*> tables;
    for (const TDetailTable& table : DetailTableList)
        tables.push_back(&table);
    std::ranges::sort(tables, {}, [&](const TDetailTable* table) { return table->*place; });
    return tables;
}

// Index i is the table of entry i in DetailTableList, here and in the const form; Merge and Absorb
// pair tables by that index alone.
std::array<TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() {
    std::array<TTrafficTable*, TrafficTableCount> tables{};
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table] = &DetailTableList[table].In(*this);
    return tables;
}

std::array<const TTrafficTable*, TrafficTableCount> TDetailTables::TrafficTables() const {
    std::array<const TTrafficTable*, TrafficTableCount> tables{};
    for (std::size_t table = 0; table < tables.size(); ++table)
        tables[table] = &DetailTableList[table].In(*this);
    return tables;
}

// One estimated table, or estimated visits, is enough to make the whole set count as sampled.
bool TDetailTables::Sampled() const {
    const auto tables = TrafficTables();
    return Visits.Estimated() ||
           std::any_of(tables.begin(), tables.end(),
                       [](const TTrafficTable* table) { return table->Estimated(); });
}

void TDetailTables::SetBudget(TMemoryBudget* budget) {
    for (TTrafficTable* table : TrafficTables())
        table->SetBudget(budget);
    Visits.SetBudget(budget);
}

// `other` stays as it is; Absorb is the form that empties it. The gap concerns the visits alone.
void TDetailTables::Merge(const TDetailTables& other, std::int64_t visitGap) {
    MergeDaysAndHours(other);
    const auto theirs = other.TrafficTables();
    const auto mine = TrafficTables();
    for (std::size_t table = 0; table < mine.size(); ++table)
        mine[table]->Merge(*theirs[table]);
    Visits.Merge(other.Visits, visitGap);
}

// Writes the first `trafficTables` tables of the list, so a smaller number gives a shorter layout,
// and Load must be given the same number to read it back.
void TDetailTables::Save(TDataWriter& out, std::size_t trafficTables) const {
    out.Unsigned(Days.size());
    std::int64_t previous = 0;
    for (const auto& [day, traffic] : Days) {
        // Days are written as steps from the one before, the first from 0: days 19844, 19845 and
        // 19847 become 19844, 1 and 2.
        out.Signed(day - previous);
        out.Unsigned(static_cast<std::uint64_t>(traffic.Hits));
        out.Unsigned(static_cast<std::uint64_t>(traffic.PageViews));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Bytes));
        previous = day;
    }
    for (const std::int64_t hits : Hours)
        out.Unsigned(static_cast<std::uint64_t>(hits));
    const auto tables = TrafficTables();
    for (const TTrafficTable* table :
         std::span(tables).first(std::min(trafficTables, tables.size())))
        table->Save(out);
    // Load makes the same comparison; the two must change together, or the visits are read in
    // another layout than they were written in.
    Visits.Save(out, trafficTables > TablesBeforeTimes - MethodTableCount);
}

// Reads in exactly the order of Save. The old contents go first, and an exception on the way may
// leave the tables partly filled.
void TDetailTables::Load(TDataReader& in, bool ownSampleKey, std::size_t trafficTables) {
    constexpr std::uint64_t most = MaxLoadedCount;
    Clear();
    const std::size_t days = in.Count(4);
    // Checked before the first day is inserted, so a large day count cannot take memory past the
    // budget.
    if (Budget() != nullptr && !Budget()->Holds(days, MapEntryBytes))
        throw EDataPastBudget();
    std::int64_t day = 0;
    for (std::size_t i = 0; i < days; ++i) {
        const std::int64_t step = in.Signed();
        // The first step may be zero or negative, for days up to 1970, but a later one must be
        // positive, which rules out duplicates and disorder. A sum that overflows is refused as
        // well.
        if ((i != 0 && step <= 0) || __builtin_add_overflow(day, step, &day))
            throw EDataError("the days are out of order");
        TTraffic& traffic = Days[day];
        traffic.Hits = static_cast<std::int64_t>(in.UpTo(most));
        traffic.PageViews = static_cast<std::int64_t>(in.UpTo(most));
        traffic.Bytes = static_cast<std::int64_t>(in.UpTo(most));
    }
    for (std::int64_t& hits : Hours)
        hits = static_cast<std::int64_t>(in.UpTo(most));
    const auto tables = TrafficTables();
    for (TTrafficTable* table : std::span(tables).first(std::min(trafficTables, tables.size()))) {
        table->Load(in);
        // A table that is no estimate is accepted whatever the sample key; an estimated one needs
        // the key to be our own.
        if (table->Estimated() && !ownSampleKey)
            throw EOtherSampleKey();
    }
    Visits.Load(in, ownSampleKey, trafficTables > TablesBeforeTimes - MethodTableCount);
}

// Days and hours are added by value, while the tables and visits are moved from. The final Clear
// leaves `other` empty rather than in a moved-from state.
void TDetailTables::Absorb(TDetailTables&& other, std::int64_t visitGap) {
    MergeDaysAndHours(other);
    const auto theirs = other.TrafficTables();
    const auto mine = TrafficTables();
    for (std::size_t table = 0; table < mine.size(); ++table)
        mine[table]->Absorb(std::move(*theirs[table]));
    Visits.Absorb(std::move(other.Visits), visitGap);
    other.Clear();
}

void TDetailTables::MergeDaysAndHours(const TDetailTables& other) {
    for (const auto& [day, traffic] : other.Days)
        Days[day] += traffic;
    for (std::size_t hour = 0; hour < Hours.size(); ++hour)
        AddCount(Hours[hour], other.Hours[hour], HourHits);
}

// A visit takes at least one hit, so a day's count is capped at its hits: 12 estimated visits on a
// day of 9 hits give 9, and a day without traffic gives 0.
std::map<std::int64_t, std::int64_t> TDetailTables::VisitsPerDay() const {
    std::map<std::int64_t, std::int64_t> visits = Visits.VisitsPerDay();
    for (auto& [day, count] : visits) {
        const auto traffic = Days.find(day);
        count = std::min(count, traffic == Days.end() ? 0 : traffic->second.Hits);
    }
    return visits;
}

// Starts from empty tables, so it can run again after more visits came in. `visits` is the total
// number of visits, which no page's entries or exits may exceed.
void TDetailTables::CountVisitPages(std::int64_t visits) {
    EntryPages.Clear();
    ExitPages.Clear();
    const TTrafficTable& pages = Paths[static_cast<std::size_t>(TFileKind::Page)];
    std::int64_t most = 0;
    for (const TPageVisits& page : Visits.PageVisits()) {
        // A page cannot be entered more often than it was viewed, but its views bound the count
        // only when the pages table is exact. With 5 views, 8 visits and 7 estimated entries, the
        // page gets 5; in an estimated table, or for a page not found, the bound is the 8 visits.
        const TTraffic* views = pages.Estimated() ? nullptr : pages.Find(page.Page);
        const std::int64_t bound = views != nullptr ? std::min(views->PageViews, visits) : visits;
        const std::int64_t entries = std::min(page.Entries, bound);
        const std::int64_t exits = std::min(page.Exits, bound);
        if (entries != 0)
            EntryPages.Add(page.Page, {entries, entries, 0});
        if (exits != 0)
            ExitPages.Add(page.Page, {exits, exits, 0});
        most = std::max({most, entries, exits});
    }
    // From a sample of the hosts: each count lies within the bound of the largest, besides
    // what a table past its budget left out; their pages are those the sampled hosts entered
    // and left by, and the others' may be any of the pages, as many as the visits.
    if (!Visits.Estimated())
        return;
    const auto distinctPages = static_cast<double>(pages.Distinct());
    // The distinct pages at the upper end of their error, and no more than the hits added: 1000
    // pages with an error of 0.02 give 1020, or 900 if there were just 900 hits.
    const std::int64_t mostPages = std::min(
        pages.AddedHits(), static_cast<std::int64_t>(distinctPages * (1 + pages.DistinctError())));
    const std::int64_t mostVisits = visits + Visits.ErrorBound(visits);
    for (TTrafficTable* table : {&EntryPages, &ExitPages}) {
        // The table's own error is kept and the sample's added to it, taken at the largest count
        // seen.
        table->MarkEstimate(table->HitsError() + Visits.ErrorBound(most), 0);
        // A visit has one entry and one exit page, so there are no more distinct ones than visits,
        // even at the upper bound.
        table->BoundDistinct(std::min(mostPages, mostVisits));
    }
}

// The keys returned are views into `table`, which must outlive the result unchanged. Entries that
// InternalSite matches against `leftOut` are passed over and take none of the `limit` places.
std::vector<std::pair<std::string_view, TTraffic>>
TopEntries(const TTrafficTable& table, std::size_t limit, std::string_view leftOut) {
    using TEntry = std::pair<std::string_view, TTraffic>;
    // More hits come first, and equal hits go by key, so the result does not depend on the order
    // in which the table is walked.
    const auto order = [](const TEntry& a, const TEntry& b) {
        return a.second.Hits != b.second.Hits ? a.second.Hits > b.second.Hits : a.first < b.first;
    };
    std::vector<TEntry> entries;
    entries.reserve(std::min(limit, table.size()));
    if (limit >= table.size()) { // every entry: sorted once, no heap kept on the way
        table.ForEach([&](std::string_view key, const TTraffic& traffic) {
            if (!InternalSite(key, leftOut))
                entries.emplace_back(key, traffic);
        });
        std::sort(entries.begin(), entries.end(), order);
        return entries;
    }
    // The best `limit` entries so far, the least of them on top: the memory follows the
    // entries asked for, not the size of the table.
    table.ForEach([&](std::string_view key, const TTraffic& traffic) {
        if (InternalSite(key, leftOut))
            return;
        if (entries.size() < limit) {
            entries.emplace_back(key, traffic);
            // As `order` puts better entries first, the heap's front is the worst one kept. With a
            // limit of 2 and hits of 5, 9 and 7, the front is 5 when 7 arrives; 7 replaces it, and
            // the result is 9, 7.
            std::push_heap(entries.begin(), entries.end(), order);
        } else if (limit != 0 && order({key, traffic}, entries.front())) {
            std::pop_heap(entries.begin(), entries.end(), order);
            entries.back() = {key, traffic};
            std::push_heap(entries.begin(), entries.end(), order);
        }
    });
    std::sort_heap(entries.begin(), entries.end(), order);
    return entries;
}

// Expects traffic as CountTime stores it, with the summed times in Bytes. No times give 0 instead
// of a division by zero, and halves go to the even number: 5 over 2 hits is 2.5 and gives 2, if
// PageViews is not lower.
std::int64_t AvgMicroseconds(const TTraffic& times) {
    return times.Hits == 0 ? 0
                           : std::min(RoundHalfEven(static_cast<double>(times.Bytes) /
                                                    static_cast<double>(times.Hits)),
                                      times.PageViews);
}
