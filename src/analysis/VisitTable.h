#pragma once
// The visits of each host. The counted hits of one host, ordered by time, belong to one visit
// as long as each follows the one before it by at most the session gap; the lines may come in
// any order, and tables gathered apart merge into the visits of all their hits together. Each
// visit keeps its first and its last page view, by which it entered and left.
// Memory grows with the hosts, their visits and the pages they entered and left by, never with
// the lines.

#include "analysis/TrafficTable.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One visit: the times of its first and its last hit, in seconds.
struct TVisit {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

// The first and the last page view of a visit, by time and, at the same time, by the order of
// the hits: each one's page (its number among the table's pages, from 1; 0 for a visit with no
// page view), its time and its hit's number among the hits of the table.
struct TVisitPages {
    std::int64_t EntrySeconds = 0;
    std::int64_t ExitSeconds = 0;
    std::uint64_t EntryHit = 0;
    std::uint64_t ExitHit = 0;
    std::uint32_t Entry = 0;
    std::uint32_t Exit = 0;
    // Takes in the page views of a visit joined to this one.
    void Join(const TVisitPages& other);
};

// A page viewed by a hit, and its KeyHash.
struct TPageView {
    std::string_view Page;
    std::uint64_t Hash = 0;
};

// The visits that entered and that left by one page.
struct TPageVisits {
    std::string_view Page;
    std::int64_t Entries = 0;
    std::int64_t Exits = 0;
};

// A host's visits: the one that began last, where the hits of a log in time order land, and
// how many began before it.
struct THostVisits {
    static constexpr std::int64_t NoHit = std::numeric_limits<std::int64_t>::min();
    TVisit Latest{NoHit, NoHit};
    std::uint32_t Index = 0;   // the host's number in its table, counted from 0 as they came
    std::uint32_t Earlier = 0; // the visits before Latest
};

// What the visits add up to over every host.
struct TVisitTotals {
    std::int64_t Visits = 0;
    std::int64_t Hosts = 0;
    std::int64_t HostsVisitingOnce = 0;
    std::int64_t HostsVisitingMore = 0;
    std::int64_t Seconds = 0; // the visits' lengths, last hit less first hit, added up
};

// The visits that ended this long before the latest hit are closed (TVisitTable::Close) as a
// state is saved and while a run gathers many: a log read on in time order, long requests
// logged late included, will not join them again.
inline constexpr std::int64_t OpenVisitSeconds = 86400;

class TVisitTable {
  public:
    TVisitTable() = default;
    // A copy has no budget; a move takes the budget and what was taken from it along.
    TVisitTable(const TVisitTable&) = default;
    TVisitTable(TVisitTable&&) noexcept = default;
    TVisitTable& operator=(const TVisitTable&) = delete;
    TVisitTable& operator=(TVisitTable&&) = delete;
    // Gives back to the budget the room of the hosts and of the earlier visits.
    ~TVisitTable() { SetBudget(nullptr); }

    // A hit of `host` (whose KeyHash is `hash`) at `seconds`, a view of `page` when given;
    // `gap`: the longest pause, in seconds, within one visit, the same for every hit and table
    // of a run. The hits are numbered as they come, in the order of the lines.
    void Add(std::string_view host, std::uint64_t hash, std::int64_t seconds, std::int64_t gap,
             std::optional<TPageView> page = std::nullopt);
    void Prefetch(std::uint64_t hash) const { hosts_.Prefetch(hash); }
    void PrefetchPage(std::uint64_t hash) const { pages_.Prefetch(hash); }
    // Adds the hits behind `other`, whatever their times; its hits come after this table's in
    // the order of the lines.
    void Merge(const TVisitTable& other, std::int64_t gap);
    // The same, taking the table: into an empty table, its visits move as they are.
    void Absorb(TVisitTable&& other, std::int64_t gap);
    // Empties the table and keeps its memory.
    void Clear();
    // The memory of the table is taken from `budget` from now on (none: no budget). When the
    // budget refuses it room, the table keeps the visits of a sample of the hosts, chosen by
    // their hash, halved as often as needed, and scales its figures up.
    void SetBudget(TMemoryBudget* budget);

    // Whether the figures are estimates, and three standard errors of them, relative.
    bool Estimated() const { return level_ != 0; }
    double Error() const;
    // The same for one figure scaled up from the sample (0 when exact), and its bound in
    // units of the figure: the figure lies within `figure` ± ErrorBound(figure).
    double ErrorOf(std::int64_t figure) const;
    std::int64_t ErrorBound(std::int64_t figure) const;
    TVisitTotals Totals() const;
    // The visits that began on each day (days since 30 December 1899).
    std::map<std::int64_t, std::int64_t> VisitsPerDay() const;
    // 0 for a host with no hit; none for a host outside the sample.
    std::optional<std::int64_t> VisitsOf(std::string_view host) const;
    // Each page that visits entered or left by, with how many; a visit with no page view
    // counts in neither.
    std::vector<TPageVisits> PageVisits() const;

    // Writes the visits of every host, with the sample they stand for; Load reads visits
    // written so into this table, empty before. Throws EDataError; EDataPastBudget before
    // the table passes its budget; EOtherSampleKey for a sample when `ownSampleKey` is false
    // (the visits were sampled under other words than CurrentSampleKey). Without `withPages`,
    // the data is of a format that held no pages of the visits: its visits have none.
    void Save(TDataWriter& out, bool withPages = true) const;
    void Load(TDataReader& in, bool ownSampleKey = true, bool withPages = true);

    // Closes the visits that ended more than `margin` seconds before the latest hit: a log
    // read on in time order will not join them again, so they are kept as counts, their times
    // written out apart and read back only should a hit join them after all (or a merge or
    // the sample need them). A table kept from run to run then costs what its open visits
    // cost, not what all of them do; every figure stays the same.
    void Close(std::int64_t margin);
    // Closes the visits OpenVisitSeconds old once the records have doubled since the last
    // time (and are many, and as many as twice the hosts), so that a long log in time order takes
    // the memory of its hosts and their open visits rather than of every visit; once a hit took
    // closed visits back, the next closing waits for twice as many records, so that a log out of
    // time order is not closed and reopened over and over.
    void CloseWhenMany();
    // What the growth of the table depends on.
    struct TGrowthState {
        TKeyTable<THostVisits>::TGrowthState Hosts;
        TKeyTable<std::uint32_t>::TGrowthState Pages;
        std::size_t Records = 0;
        std::size_t RecordCapacity = 0;
        std::size_t LatestCapacity = 0;
        std::int64_t ReopenBelow = 0;
        std::size_t CloseAt = 0;
    };
    TGrowthState GrowthState() const {
        return {hosts_.GrowthState(),    pages_.GrowthState(), records_.size(), records_.capacity(),
                latestPages_.capacity(), closed_.ReopenBelow,  closeAt_};
    }
    // What hits added to a table bring: how many, of how many hosts and pages, whose bytes past
    // a slot's come to HostBytes and PageBytes, none before Earliest.
    struct THitsGrowth {
        std::size_t Hits = 0;
        std::size_t Hosts = 0;
        std::size_t HostBytes = 0;
        std::size_t Pages = 0;
        std::size_t PageBytes = 0;
        std::int64_t Earliest = 0;
    };
    // The most a table in `state` can take from its budget while `hits` are added a batch at a
    // time; none when it cannot tell: such hits may take closed visits back, or close some.
    static std::optional<std::size_t> GrowthBound(const TGrowthState& state,
                                                  const THitsGrowth& hits);

    // Sorts the records by host and time and joins those that make one visit, once a hit
    // came out of time order or a table was merged in; the readers do it first, so that
    // several threads may read the table at once once it was called.
    void Settle() const;

  private:
    // A visit before a host's latest one.
    struct TRecord {
        TVisit Visit;
        TVisitPages Pages;
        std::uint32_t Host = 0; // THostVisits::Index
    };
    THostVisits& EntryOf(std::string_view host, std::uint64_t hash);
    // The entry of a host of the sample; none when the host fell out of it to make room.
    THostVisits* SampledEntryOf(std::string_view host, std::uint64_t hash);
    bool Holds(std::string_view host) const {
        return level_ == 0 || (SampleHash(host) >> (64 - level_)) == 0;
    }
    // Halves the sample of hosts: those whose hash is past the new threshold go.
    void Halve();
    // Halves the sample as long as the budget is past its limit: hosts merged in whole may
    // take more room than the budget has.
    void FitBudget();
    // Room in the budget for one more record of `array` (the records, the latest visits'
    // pages); false when the budget refuses it.
    template <typename T> bool RoomForOneMore(TPlainArray<T>& array);
    void AccountRecords();
    void Record(THostVisits& entry, const TVisit& visit, const TVisitPages& pages);
    // The number of `page` among the pages, added when new; 0 when the host of its hit fell out
    // of the sample to make room for it.
    std::uint32_t PageOf(const TPageView& page, std::string_view host);
    // Keeps the pages that a visit enters or leaves by (or pinnedPage_ names), numbered anew.
    void KeepUsedPages();
    // Reads the pages of the visits that Load read, and of the closed ones.
    void LoadPages(TDataReader& in);

    // Takes the closed visits back among the records.
    void Reopen();

    // The visits closed, apart from the records.
    struct TClosed {
        std::vector<std::uint32_t> PerHost; // by host number; empty when none is closed
        std::string Data;  // per host with closed visits: its number, how many, their times
        std::string Pages; // each closed visit's pages, in the order of Data
        // The closed visits that entered and that left by each page, by its number.
        std::vector<std::int64_t> Entries;
        std::vector<std::int64_t> Exits;
        std::int64_t ReopenBelow = std::numeric_limits<std::int64_t>::min(); // a hit before
                                                                             // may join one
        std::int64_t Seconds = 0; // their lengths added up
        std::map<std::int64_t, std::int64_t> Days;
    };
    std::uint32_t ClosedOf(const THostVisits& entry) const {
        return entry.Index < closed_.PerHost.size() ? closed_.PerHost[entry.Index] : 0;
    }
    // Reads the closed visits back, telling `found` each one's host number, times and pages;
    // throws EDataError when their data is damaged.
    template <typename TVisitFound> void ReadClosed(TVisitFound&& found) const;
    // The records' places by host, each host's in time order: host h's from start[h] on.
    std::vector<std::uint32_t> ByHost(std::vector<std::uint32_t>& start) const;

    // Mutable for Settle: the same visits, only put in order.
    mutable TKeyTable<THostVisits> hosts_;
    mutable TPlainArray<TRecord> records_;
    mutable TPlainArray<TVisitPages> latestPages_; // of each host's latest visit, by its number
    TKeyTable<std::uint32_t> pages_;               // each page's number, from 1
    std::uint64_t hits_ = 0;                       // the hits added, kept in the sample or not
    std::uint32_t pinnedPage_ = 0; // a page kept by KeepUsedPages, of a hit being added
    mutable bool unsettled_ = false;
    mutable std::size_t settledRecords_ = 0; // records_.size() after the last Settle
    std::int64_t gap_ = 0;
    unsigned level_ = 0; // the sample holds the hosts whose hash lies below 2^(64 - level_)
    std::size_t recordsReserved_ = 0;
    TClosed closed_;
    std::size_t closeAt_ = MinRecordsClosed; // the records at which CloseWhenMany closes
    static constexpr std::size_t MinRecordsClosed = std::size_t{1} << 20;
};

// The hits of visits held back, in the order they came, to be added to a table later: by a
// chunk, until the outcome takes it; line by line, a batch at a time, so that the table's
// look-ups can be asked into the cache ahead.
class TVisitHits {
  public:
    // A hit of `host`, a view of `page` when given.
    void Add(std::string_view host, std::uint64_t hash, std::int64_t seconds,
             std::optional<TPageView> page = std::nullopt) {
        hits_.push_back({hash, seconds, keys_.size(), page ? page->Hash : 0,
                         static_cast<std::uint32_t>(host.size()),
                         page ? static_cast<std::uint32_t>(page->Page.size()) : NoPage});
        keys_.append(host);
        if (page)
            keys_.append(page->Page);
    }
    std::size_t size() const { return hits_.size(); }
    // The time of the earliest hit; the largest time when there is none.
    std::int64_t Earliest() const {
        std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
        for (const THit& hit : hits_)
            earliest = std::min(earliest, hit.Seconds);
        return earliest;
    }
    void Clear() {
        hits_.clear();
        keys_.clear();
    }
    // Adds the hits to `table`, then forgets them.
    void MoveTo(TVisitTable& table, std::int64_t gap);

  private:
    // Held keys (HeldKey) are short.
    static constexpr std::uint32_t NoPage = std::numeric_limits<std::uint32_t>::max();
    struct THit {
        std::uint64_t Hash;
        std::int64_t Seconds;
        std::size_t Offset; // of the host, the page after it
        std::uint64_t PageHash;
        std::uint32_t Length;
        std::uint32_t PageLength; // NoPage: no page view
    };
    std::vector<THit> hits_;
    std::string keys_;
};

// The session gap of a run in seconds: SessionMinutes, none below 0.
std::int64_t VisitGapSeconds(std::int32_t sessionMinutes);
