/*
 * Groups each host's hits into visits by a session gap and counts the visits, their lengths and
 * their entry and exit pages within a memory budget. A host's latest visit lies in its entry of
 * hosts_, the earlier ones in records_, and Settle sorts and joins whatever came out of time order
 * before figures are read. When room runs out, Halve keeps a smaller sample of the hosts and
 * raises level_, by which the totals are scaled up again. Close packs old visits into the bytes of
 * closed_, and Reopen turns them back into records when a hit, a merge or a halving may touch
 * them.
 */
#include "analysis/VisitTable.h"

#include "analysis/KeyTableDefinitions.h"
#include "core/BinaryData.h"
#include "core/Counts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::string_view VisitFigures = "the visits and their lengths";

constexpr std::int64_t SecondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Division in C++ rounds towards 0, which would put times shortly before 1970 on day 0. For -1
    // second, -1 / 86400 is 0 with a remainder, so the result is -1; for -86400 there is no
    // remainder and -1 stands.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A visit as the data holds it: its beginning less the end of the one before it (of the same
// host; 0 before the first), and its length.
void WriteVisit(TDataWriter& out, const TVisit& visit, std::int64_t& previous) {
    // The small differences make short numbers: visits 1000 to 1060 and 5000 to 5090 are written
    // as 1000, 60, 3940, 90. The caller sets `previous` to 0 before each host. The first number is
    // signed, as a time before 1970 is negative.
    out.Signed(visit.First - previous);
    out.Unsigned(static_cast<std::uint64_t>(visit.Last - visit.First));
    previous = visit.Last;
}

// Reads a visit written so; `step`: its beginning less the end of the one before. Its times
// lie within the years 1 to 9999, as a log's do.
TVisit ReadVisit(TDataReader& in, std::int64_t& previous, std::int64_t& step) {
    constexpr std::int64_t most = std::int64_t{1} << 38;
    TVisit visit;
    step = in.Signed();
    const auto length = static_cast<std::int64_t>(in.UpTo(most));
    // A damaged file can hold any step, and signed overflow is undefined, so the sums are checked
    // as they are made and compared with the range afterwards.
    if (__builtin_add_overflow(previous, step, &visit.First) ||
        __builtin_add_overflow(visit.First, length, &visit.Last) || visit.First < -most ||
        visit.Last > most)
        throw EDataError("a visit lies out of time");
    previous = visit.Last;
    return visit;
}

// A visit's pages as the data holds them, after its times: the entry page (0: none), then for a
// visit with a page view the times of its entry after the beginning and of its exit before the
// end, the exit page and the hits' numbers.
void WritePages(TDataWriter& out, const TVisit& visit, const TVisitPages& pages) {
    out.Unsigned(pages.Entry);
    // A visit without a page view takes this single 0, and ReadPages stops at the same place.
    if (pages.Entry == 0)
        return;
    // For a visit from 1000 to 1060 entered at 1005 and left at 1050, the two times are written as
    // 5 and 10. Neither can be negative, since page views lie within their visit.
    out.Unsigned(static_cast<std::uint64_t>(pages.EntrySeconds - visit.First));
    out.Unsigned(static_cast<std::uint64_t>(visit.Last - pages.ExitSeconds));
    out.Unsigned(pages.Exit);
    out.Unsigned(pages.EntryHit);
    out.Unsigned(pages.ExitHit);
}

// Reads the pages of `visit` written so, of a table of `pages` pages and `hits` hits.
TVisitPages ReadPages(TDataReader& in, const TVisit& visit, std::uint32_t pages,
                      std::uint64_t hits) {
    TVisitPages read;
    read.Entry = static_cast<std::uint32_t>(in.UpTo(pages));
    if (read.Entry == 0)
        return read;
    const auto length = static_cast<std::uint64_t>(visit.Last - visit.First);
    read.EntrySeconds = visit.First + static_cast<std::int64_t>(in.UpTo(length));
    read.ExitSeconds = visit.Last - static_cast<std::int64_t>(in.UpTo(length));
    read.Exit = static_cast<std::uint32_t>(in.UpTo(pages));
    read.EntryHit = in.UpTo(hits);
    read.ExitHit = in.UpTo(hits);
    // Hits are numbered from 0, so a number equal to `hits` is one too high. The entry may equal
    // the exit, as with a single page view, but must not come after it; the hit numbers decide
    // within one second.
    if (read.Exit == 0 || read.EntryHit == hits || read.ExitHit == hits ||
        std::pair(read.EntrySeconds, read.EntryHit) > std::pair(read.ExitSeconds, read.ExitHit))
        throw EDataError("the pages of a visit do not match it");
    return read;
}

// Counts visits by the day they began, the day counted last at hand: a host's visits lie
// mostly on few days.
class TDayCounter {
  public:
    explicit TDayCounter(std::map<std::int64_t, std::int64_t>& days) : days_(days) {}
    void Count(const TVisit& visit) {
        const std::int64_t day = FloorDiv(visit.First, SecondsPerDay);
        // Insertions leave the iterators of a std::map valid, so the last day can be kept from
        // call to call. At the start it is the end of the map, which sends the first visit to the
        // look-up.
        if (last_ == days_.end() || last_->first != day)
            last_ = days_.try_emplace(day, 0).first;
        ++last_->second;
    }

  private:
    std::map<std::int64_t, std::int64_t>& days_;
    std::map<std::int64_t, std::int64_t>::iterator last_ = days_.end();
};

} // namespace

void TVisitPages::Join(const TVisitPages& other) {
    // Keeps the earliest entry and the latest exit of both. Hits of the same second are told apart
    // by their numbers: of hits 7 and 9 in one second, 7 gives the entry page and 9 the exit page.
    // A side without page views is settled first, as its times mean nothing and must not be
    // compared.
    if (other.Entry == 0)
        return;
    if (Entry == 0) {
        *this = other;
        return;
    }
    if (std::pair(other.EntrySeconds, other.EntryHit) < std::pair(EntrySeconds, EntryHit)) {
        EntrySeconds = other.EntrySeconds;
        EntryHit = other.EntryHit;
        Entry = other.Entry;
    }
    if (std::pair(other.ExitSeconds, other.ExitHit) > std::pair(ExitSeconds, ExitHit)) {
        ExitSeconds = other.ExitSeconds;
        ExitHit = other.ExitHit;
        Exit = other.Exit;
    }
}

std::int64_t VisitGapSeconds(std::int32_t sessionMinutes) {
    // Widened to 64 bits before the multiplication, so that no number of minutes overflows. 30
    // gives 1800; a negative number counts as 0, and then just hits of the same second share a
    // visit.
    return std::int64_t{std::max(sessionMinutes, 0)} * 60;
}

THostVisits& TVisitTable::EntryOf(std::string_view host, std::uint64_t hash) {
    const std::size_t hosts = hosts_.size();
    THostVisits& entry = hosts_.Entry(host, hash);
    // Only a growing table tells a new host from a known one. A new host gets the next number, and
    // latestPages_ grows with it, so that Index is valid in both.
    if (hosts_.size() != hosts) {
        entry.Index = static_cast<std::uint32_t>(hosts);
        latestPages_.push_back({});
    }
    return entry;
}

void TVisitTable::Record(THostVisits& entry, const TVisit& visit, const TVisitPages& pages) {
    records_.push_back({visit, pages, entry.Index});
    // Earlier must match the host's records, because ByHost cuts its ranges by it. Merge also adds
    // records without raising it, and leaves the recount to Settle.
    ++entry.Earlier;
}

std::uint32_t TVisitTable::PageOf(const TPageView& page, std::string_view host) {
    for (;;) {
        // Asked again on each turn, since Halve may have dropped this very host from the sample.
        // Its pages are then not wanted either, and 0 stands for none.
        if (!Holds(host))
            return 0;
        const std::size_t pages = pages_.size();
        std::uint32_t* number = pages_.TryEntry(page.Page, page.Hash);
        if (number == nullptr && pages_.empty())
            number = &pages_.Entry(page.Page, page.Hash); // no room at all: one page regardless
        if (number == nullptr) {
            Halve();
            continue;
        }
        // Page numbers start at 1, to leave 0 for no page: the third page added gets 3, the size
        // after adding it.
        if (pages_.size() != pages)
            *number = static_cast<std::uint32_t>(pages_.size());
        return *number;
    }
}

THostVisits* TVisitTable::SampledEntryOf(std::string_view host, std::uint64_t hash) {
    for (;;) {
        if (!Holds(host))
            return nullptr;
        // Add may need one more record and a new host one more set of pages, so room for both is
        // found first. Halve replaces hosts_, and an entry fetched before it would be left
        // dangling.
        if (!RoomForOneMore(records_) || !RoomForOneMore(latestPages_)) {
            Halve();
            continue;
        }
        const std::size_t hosts = hosts_.size();
        THostVisits* entry = hosts_.TryEntry(host, hash);
        if (entry == nullptr && hosts_.empty())
            entry = &hosts_.Entry(host, hash); // no room at all: one host regardless
        if (entry == nullptr) {
            Halve();
            continue;
        }
        if (hosts_.size() != hosts) {
            entry->Index = static_cast<std::uint32_t>(hosts);
            latestPages_.push_back({});
        }
        return entry;
    }
}

template <typename T> bool TVisitTable::RoomForOneMore(TPlainArray<T>& array) {
    // Reserves the growth of an array from the budget before growing it, so that the push that
    // follows needs no new memory. Without a budget the array may grow by itself.
    TMemoryBudget* budget = hosts_.Budget();
    if (budget == nullptr || array.size() < array.capacity())
        return true;
    const std::size_t capacity = array.NextCapacity();
    const std::size_t growth = (capacity - array.capacity()) * sizeof(T);
    // An empty array is let through even when the budget refuses, so that a table can hold at
    // least one host and record; AccountRecords books the memory later.
    if (!budget->Reserve(growth))
        return array.empty();
    recordsReserved_ += growth;
    array.Reserve(capacity);
    return true;
}

void TVisitTable::AccountRecords() {
    TMemoryBudget* budget = hosts_.Budget();
    if (budget == nullptr)
        return;
    // Counted by capacity, not size, as that is the memory held. Just the difference goes to the
    // budget: with 10000 bytes booked and 7000 held now, 3000 are released.
    const std::size_t bytes =
        records_.capacity() * sizeof(TRecord) + latestPages_.capacity() * sizeof(TVisitPages) +
        closed_.Data.capacity() + closed_.Pages.capacity() +
        closed_.PerHost.capacity() * sizeof(std::uint32_t) +
        (closed_.Entries.capacity() + closed_.Exits.capacity()) * sizeof(std::int64_t);
    if (bytes > recordsReserved_)
        budget->Force(bytes - recordsReserved_);
    else
        budget->Release(recordsReserved_ - bytes);
    recordsReserved_ = bytes;
}

void TVisitTable::SetBudget(TMemoryBudget* budget) {
    // The old budget gets back what the arrays had booked, and recordsReserved_ starts at 0, so
    // that AccountRecords books the full amount with the new one. A null budget ends the booking.
    if (hosts_.Budget() != nullptr)
        hosts_.Budget()->Release(recordsReserved_);
    recordsReserved_ = 0;
    hosts_.SetBudget(budget);
    pages_.SetBudget(budget);
    AccountRecords();
}

void TVisitTable::Halve() {
    // The packed visits name hosts and pages by the numbers that are about to change, so they must
    // become records before anything is renumbered.
    Reopen();
    Settle();
    // Raised before Holds is asked below, so that the hosts are chosen for the smaller sample.
    ++level_;
    constexpr std::uint32_t gone = std::numeric_limits<std::uint32_t>::max();
    // Maps each old host number to its new one. The first pass marks the kept hosts with 0, the
    // second puts in the real number: if host 1 of three goes, the others may become 0 and 1.
    std::vector<std::uint32_t> kept(hosts_.size(), gone);
    // The hosts kept are counted first, so that the sample's slots are made once, as large as
    // adding them one by one makes them.
    std::size_t held = 0;
    hosts_.ForEach([&](std::string_view host, const THostVisits& entry) {
        if (Holds(host)) {
            kept[entry.Index] = 0;
            ++held;
        }
    });
    TKeyTable<THostVisits> sample;
    sample.SizeSlotsFor(held);
    TPlainArray<TVisitPages> latestPages;
    latestPages.Reserve(held);
    hosts_.ForEachAhead(sample,
                        [&](std::string_view host, std::uint64_t hash, const THostVisits& entry) {
                            if (kept[entry.Index] == gone)
                                return;
                            THostVisits& copy = sample.Entry(host, hash);
                            // Copies the old Index along with the rest, so the new one has to be
                            // set after it.
                            copy = entry;
                            copy.Index = static_cast<std::uint32_t>(sample.size() - 1);
                            kept[entry.Index] = copy.Index;
                            latestPages.push_back(latestPages_[entry.Index]);
                        });
    std::size_t count = 0;
    // Moves the kept records forward in place. The write position cannot pass the read position,
    // and the order stays, so settled records remain settled.
    for (const TRecord& record : records_)
        if (kept[record.Host] != gone)
            records_[count++] = {record.Visit, record.Pages, kept[record.Host]};
    records_.Truncate(count);
    records_.ShrinkToFit();
    settledRecords_ = count;
    // Read before the move, since hosts_ takes over the sample's state; setting it again
    // afterwards puts the new table under the same budget.
    TMemoryBudget* budget = hosts_.Budget();
    hosts_ = std::move(sample);
    hosts_.SetBudget(budget);
    latestPages_.swap(latestPages);
    // Runs after the records of the dropped hosts are gone, so that pages which just those hosts
    // viewed go too.
    KeepUsedPages();
    AccountRecords();
}

void TVisitTable::KeepUsedPages() {
    // Has one slot more than there are pages, as they are numbered from 1. It holds marks at
    // first, then the new numbers.
    std::vector<std::uint32_t> number(pages_.size() + 1, 0);
    const auto mark = [&](const TVisitPages& pages) {
        number[pages.Entry] = 1;
        number[pages.Exit] = 1;
    };
    for (const TRecord& record : records_)
        mark(record.Pages);
    for (const TVisitPages& pages : latestPages_)
        mark(pages);
    // Add may hold a page that no record names yet; without this mark, a halving while the host's
    // entry is made would drop it.
    number[pinnedPage_] = 1;
    // Visits without a page view marked slot 0 as well. It must read 0 again, so that no page
    // stays no page after the renumbering.
    number[0] = 0;
    TKeyTable<std::uint32_t> kept;
    pages_.ForEachAhead(kept, [&](std::string_view page, std::uint64_t hash, std::uint32_t at) {
        if (number[at] == 0)
            return;
        std::uint32_t& renumbered = kept.Entry(page, hash);
        // With pages 2 and 4 of four in use, the two get the numbers 1 and 2, and the records and
        // latest pages are then rewritten to match.
        renumbered = static_cast<std::uint32_t>(kept.size());
        number[at] = renumbered;
    });
    const auto renumber = [&](TVisitPages& pages) {
        pages.Entry = number[pages.Entry];
        pages.Exit = number[pages.Exit];
    };
    for (TRecord& record : records_)
        renumber(record.Pages);
    for (TVisitPages& pages : latestPages_)
        renumber(pages);
    pinnedPage_ = number[pinnedPage_];
    TMemoryBudget* budget = pages_.Budget();
    pages_ = std::move(kept);
    pages_.SetBudget(budget);
}

double TVisitTable::Error() const {
    return hosts_.empty() ? 0.0 : ErrorOf(static_cast<std::int64_t>(hosts_.size()) << level_);
}

double TVisitTable::ErrorOf(std::int64_t figure) const {
    if (level_ == 0)
        return 0.0;
    // The scaled figure is brought back to what the sample really counted. At level 3, a figure of
    // 7200 rests on 900 counted, which gives 3 / 30 = 0.1. At least 1 is taken, to keep the root
    // from being 0.
    const std::int64_t sampled = std::max<std::int64_t>(figure >> level_, 1);
    return 3.0 / std::sqrt(static_cast<double>(sampled));
}

std::int64_t TVisitTable::ErrorBound(std::int64_t figure) const {
    // A figure of 0 from the sample may still stand for a few hosts outside it.
    const std::int64_t least = std::max(figure, std::int64_t{1} << level_);
    // At level 3 a figure of 0 is taken as 8 with a relative error of 3, so the bound is 24. At
    // level 0 the error is 0 and so is the bound.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(least) * ErrorOf(figure)));
}

void TVisitTable::Add(std::string_view host, std::uint64_t hash, std::int64_t seconds,
                      std::int64_t gap, std::optional<TPageView> page) {
    gap_ = gap;
    // Numbered even if the host is outside the sample, so that the numbers give the order in which
    // the hits came.
    const std::uint64_t hit = hits_++;
    // A hit this early may belong to a packed visit or join two of them, which can be worked out
    // on records alone.
    if (seconds < closed_.ReopenBelow)
        Reopen();
    // The page is found first and kept while the host's entry is made, which may halve the
    // sample.
    pinnedPage_ = page ? PageOf(*page, host) : 0;
    THostVisits* sampled = SampledEntryOf(host, hash);
    // Read back from the member, not kept from PageOf, because a halving in between may have given
    // the page another number. The exchange also lifts the pin.
    const std::uint32_t pageNumber = std::exchange(pinnedPage_, 0);
    if (sampled == nullptr)
        return;
    // The references taken here stay valid to the end: Record grows only records_, and no host is
    // added below.
    THostVisits& entry = *sampled;
    TVisit& latest = entry.Latest;
    TVisitPages& latestPages = latestPages_[entry.Index];
    TVisitPages viewed;
    // A single page view is both the entry and the exit of its visit, until Join widens it.
    if (pageNumber != 0)
        viewed = {seconds, seconds, hit, hit, pageNumber, pageNumber};
    if (latest.First == THostVisits::NoHit) {
        latest = {seconds, seconds};
        latestPages = viewed;
    } else if (seconds >= latest.First) {
        // The common case, a log in time order: the hit joins the latest visit or begins the
        // next one, and the latest one is whole.
        if (seconds - latest.Last <= gap) {
            // The hit may lie inside the visit, after its beginning but before its end, so the end
            // must not move back. With a gap of 1800 and an end at 1060, a hit at 2860 still joins
            // and one at 2861 begins a new visit.
            latest.Last = std::max(latest.Last, seconds);
            latestPages.Join(viewed);
        } else {
            Record(entry, latest, latestPages);
            latest = {seconds, seconds};
            latestPages = viewed;
        }
    } else {
        // Out of time order: kept as a visit of its own until Settle joins it to its
        // neighbours. Settling once the records doubled keeps them in proportion to the
        // visits, whatever the order of the lines.
        Record(entry, {seconds, seconds}, viewed);
        unsettled_ = true;
        // With 10000 settled records, the next settling comes above 24096. The fixed part spares
        // small tables a sort at every few stray lines.
        if (records_.size() > 2 * settledRecords_ + 4096)
            Settle();
    }
}

void TVisitTable::Merge(const TVisitTable& other, std::int64_t gap) {
    if (other.hosts_.empty())
        return;
    if (!other.closed_.PerHost.empty()) {
        // The other table is const and Reopen changes its hosts, so the work is done on a copy,
        // which then has no packed visits.
        TVisitTable open(other);
        open.Reopen();
        Merge(open, gap);
        return;
    }
    Reopen();
    gap_ = gap;
    other.Settle();
    // Both sides must stand for the same share of the hosts. This table is halved down to the
    // other's level; if the other is the fuller one, its surplus hosts are skipped by Holds below.
    while (level_ < other.level_)
        Halve();
    // The other table's page numbers in this one, and its hits' numbers after this one's.
    std::vector<std::uint32_t> pageOf(other.pages_.size() + 1, 0);
    other.pages_.ForEach([&](std::string_view page, std::uint32_t theirs) {
        const std::size_t pages = pages_.size();
        std::uint32_t& mine = pages_.Entry(page, KeyHash(page));
        if (pages_.size() != pages)
            mine = static_cast<std::uint32_t>(pages_.size());
        pageOf[theirs] = mine;
    });
    // With 500 hits counted here, the other's hit 3 becomes 503. In a tie within one second, the
    // hits of this table therefore count as the earlier ones.
    const std::uint64_t hitsBefore = hits_;
    hits_ += other.hits_;
    const auto pagesOf = [&](TVisitPages pages) {
        pages.Entry = pageOf[pages.Entry];
        pages.Exit = pageOf[pages.Exit];
        pages.EntryHit += hitsBefore;
        pages.ExitHit += hitsBefore;
        return pages;
    };
    // The other table's host numbers in this one.
    constexpr std::uint32_t outside = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> hostOf(other.hosts_.size(), outside);
    other.hosts_.ForEach([&](std::string_view host, const THostVisits& theirs) {
        if (!Holds(host))
            return;
        THostVisits& entry = EntryOf(host, KeyHash(host));
        hostOf[theirs.Index] = entry.Index;
        TVisitPages& latestPages = latestPages_[entry.Index];
        TVisitPages earlierPages = pagesOf(other.latestPages_[theirs.Index]);
        if (entry.Latest.First == THostVisits::NoHit) {
            entry.Latest = theirs.Latest;
            latestPages = earlierPages;
            return;
        }
        // The visit that began last stays at hand; Settle joins the other where it belongs.
        TVisit earlier = theirs.Latest;
        if (earlier.First > entry.Latest.First) {
            std::swap(earlier, entry.Latest);
            std::swap(earlierPages, latestPages);
        }
        Record(entry, earlier, earlierPages);
    });

    // These records are added without raising Earlier and behind newer ones, so the table is
    // marked unsettled below, and Settle sorts them and counts anew.
    records_.Reserve(records_.size() + other.records_.size());
    for (const TRecord& record : other.records_)
        if (hostOf[record.Host] != outside)
            records_.push_back({record.Visit, pagesOf(record.Pages), hostOf[record.Host]});
    AccountRecords();
    unsettled_ = true;
    FitBudget();
}

void TVisitTable::FitBudget() {
    // Merging adds hosts and pages without asking for room, so the size is put right afterwards.
    // It stops at one host, as a further halving could leave nothing.
    for (const TMemoryBudget* budget = hosts_.Budget();
         budget != nullptr && budget->Exceeded() && hosts_.size() > 1;)
        Halve();
}

void TVisitTable::Absorb(TVisitTable&& other, std::int64_t gap) {
    // An empty table can simply take over the other's contents. The level is checked too: an empty
    // sample has still left out hosts, and taking over a fuller table would forget that.
    if (!hosts_.empty() || level_ != 0) {
        Merge(other, gap);
        return;
    }
    TMemoryBudget* budget = hosts_.Budget();
    // Both tables leave their budgets before the swap, so that no booking ends up with the wrong
    // one. The filled table then books everything afresh with its own.
    other.SetBudget(nullptr);
    SetBudget(nullptr);
    std::swap(hosts_, other.hosts_);
    records_.swap(other.records_);
    latestPages_.swap(other.latestPages_);
    std::swap(pages_, other.pages_);
    std::swap(hits_, other.hits_);
    std::swap(unsettled_, other.unsettled_);
    std::swap(settledRecords_, other.settledRecords_);
    std::swap(level_, other.level_);
    std::swap(gap_, other.gap_);
    std::swap(closed_, other.closed_);
    std::swap(closeAt_, other.closeAt_);
    // Visits joined under another gap are joined anew.
    unsettled_ = unsettled_ || gap_ != gap;
    gap_ = gap;
    other.Clear();
    SetBudget(budget);
    FitBudget();
}

void TVisitTable::Settle() const {
    // Sorts all visits by host and beginning, joins neighbours no further apart than gap_, and
    // hands the last visit of each host back to its entry. Callers rely on it for records in time
    // order per host and a correct Earlier.
    if (!unsettled_)
        return;
    // Each host's latest visit joins its records for the sort, and comes back out of it.
    std::vector<THostVisits*> entries(hosts_.size());
    records_.Reserve(records_.size() + hosts_.size());
    hosts_.ForEachValue([&](THostVisits& entry) {
        entries[entry.Index] = &entry;
        records_.push_back({entry.Latest, latestPages_[entry.Index], entry.Index});
        // Counted anew in the last loop, as joining changes the number of visits.
        entry.Earlier = 0;
    });
    std::sort(records_.begin(), records_.end(), [](const TRecord& a, const TRecord& b) {
        return a.Host != b.Host ? a.Host < b.Host : a.Visit.First < b.Visit.First;
    });
    // Joined in place: a host's records in time order, the last of them its latest visit.
    std::size_t kept = 0;
    // With a gap of 1800, one host's visits 1000 to 1060, 2500 to 2500 and 9000 to 9100 become
    // 1000 to 2500 and 9000 to 9100. Thanks to the sort, each record needs comparing with the last
    // kept one alone.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const TRecord& record = records_[i];
        if (kept != 0 && records_[kept - 1].Host == record.Host &&
            record.Visit.First - records_[kept - 1].Visit.Last <= gap_) {
            TVisit& visit = records_[kept - 1].Visit;
            // A visit that began later may have ended earlier, so the later of the two ends is
            // taken.
            visit.Last = std::max(visit.Last, record.Visit.Last);
            records_[kept - 1].Pages.Join(record.Pages);
        } else {
            // The number kept is at most i, so a record not yet looked at is not overwritten.
            records_[kept++] = record;
        }
    }
    records_.Truncate(kept);
    // Each host's last record goes back to be its latest visit.
    kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        THostVisits& entry = *entries[records_[i].Host];
        // The last record of a host is its latest visit and leaves records_; the others close up
        // behind one another in the same order.
        if (i + 1 == records_.size() || records_[i + 1].Host != records_[i].Host) {
            entry.Latest = records_[i].Visit;
            latestPages_[records_[i].Host] = records_[i].Pages;
        } else {
            ++entry.Earlier;
            records_[kept++] = records_[i];
        }
    }
    records_.Truncate(kept);
    settledRecords_ = kept;
    unsettled_ = false;
}

void TVisitTable::Clear() {
    hosts_.Clear();
    records_.clear();
    latestPages_.clear();
    pages_.Clear();
    hits_ = 0;
    unsettled_ = false;
    settledRecords_ = 0;
    level_ = 0;
    // The packed visits go with the tables, since they name hosts and pages by number. The gap
    // stays until the next Add, Merge or Load sets it.
    closed_ = {};
    closeAt_ = MinRecordsClosed;
}

TVisitTotals TVisitTable::Totals() const {
    Settle();
    TVisitTotals totals;
    hosts_.ForEach([&](std::string_view, const THostVisits& entry) {
        // A host's visits lie in three places: its records, the packed data and its entry. The
        // latest one is not in either count, hence the 1 added below.
        const std::int64_t earlier = std::int64_t{entry.Earlier} + ClosedOf(entry);
        AddCount(totals.Visits, earlier + 1, VisitFigures);
        ++totals.Hosts;
        ++(earlier == 0 ? totals.HostsVisitingOnce : totals.HostsVisitingMore);
        AddCount(totals.Seconds, entry.Latest.Last - entry.Latest.First, VisitFigures);
    });
    // Close keeps this sum up to date, so the packed visits need not be read to total them.
    AddCount(totals.Seconds, closed_.Seconds, VisitFigures);
    for (const TRecord& record : records_)
        AddCount(totals.Seconds, record.Visit.Last - record.Visit.First, VisitFigures);
    // A sample of 1 in 2^level_ hosts stands for all of them.
    for (std::int64_t* figure : {&totals.Visits, &totals.Hosts, &totals.HostsVisitingOnce,
                                 &totals.HostsVisitingMore, &totals.Seconds}) {
        // Tested before the shift, which would lose the high bits: at level 3, anything above an
        // eighth of the largest value is refused.
        if (*figure > std::numeric_limits<std::int64_t>::max() >> level_)
            ThrowCountOverflow(VisitFigures);
        *figure <<= level_;
    }
    return totals;
}

std::map<std::int64_t, std::int64_t> TVisitTable::VisitsPerDay() const {
    Settle();
    // Begins with the packed visits' days, counted when they were closed, and adds the open ones.
    // A visit that runs past midnight counts on the day it began.
    std::map<std::int64_t, std::int64_t> days = closed_.Days;
    TDayCounter counter(days);
    hosts_.ForEach(
        [&](std::string_view, const THostVisits& entry) { counter.Count(entry.Latest); });
    for (const TRecord& record : records_)
        counter.Count(record.Visit);
    for (auto& [day, visits] : days)
        visits <<= level_;
    return days;
}

std::optional<std::int64_t> TVisitTable::VisitsOf(std::string_view host) const {
    // No value means that the sample cannot tell; 0 means that the host belongs to it but has no
    // visits. The count is the host's own and is not scaled up.
    if (!Holds(host))
        return std::nullopt;
    Settle();
    const THostVisits* entry = hosts_.Find(host);
    return entry == nullptr ? 0 : std::int64_t{entry->Earlier} + ClosedOf(*entry) + 1;
}

std::vector<TPageVisits> TVisitTable::PageVisits() const {
    Settle();
    std::vector<std::int64_t> entries = closed_.Entries;
    std::vector<std::int64_t> exits = closed_.Exits;
    // Pages may have been added since the last closing, so the copied counts can be too short.
    // Slot 0 gathers the visits without a page view and is not reported.
    entries.resize(pages_.size() + 1, 0);
    exits.resize(pages_.size() + 1, 0);
    const auto count = [&](const TVisitPages& pages) {
        ++entries[pages.Entry];
        ++exits[pages.Exit];
    };
    for (const TVisitPages& pages : latestPages_)
        count(pages);
    for (const TRecord& record : records_)
        count(record.Pages);
    std::vector<TPageVisits> visits;
    pages_.ForEach([&](std::string_view page, std::uint32_t number) {
        if (entries[number] == 0 && exits[number] == 0)
            return;
        // No page has more visits than there are, which Totals checks to scale up.
        visits.push_back({page, entries[number] << level_, exits[number] << level_});
    });
    return visits;
}

std::vector<std::uint32_t> TVisitTable::ByHost(std::vector<std::uint32_t>& start) const {
    Settle();
    // Gives the places of each host's records, as hits of many hosts come mixed. Earlier counts of
    // 2, 0 and 3 make `start` 0, 2, 2, 5, and host h has the places from start[h] up to start[h +
    // 1].
    start.assign(hosts_.size() + 1, 0);
    hosts_.ForEach([&](std::string_view, const THostVisits& entry) {
        start[entry.Index + 1] = entry.Earlier;
    });
    for (std::size_t host = 0; host < hosts_.size(); ++host)
        start[host + 1] += start[host];
    std::vector<std::uint32_t> order(records_.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    // Going through the records from first to last keeps each host's own in time order, which
    // WriteVisit and Close depend on.
    for (std::size_t record = 0; record < records_.size(); ++record)
        order[next[records_[record].Host]++] = static_cast<std::uint32_t>(record);
    return order;
}

void TVisitTable::Save(TDataWriter& out, bool withPages) const {
    out.Unsigned(level_);
    out.Signed(gap_);
    // Hosts are written in the order of their numbers. Load numbers them as it reads, so they get
    // the same numbers back, and the packed visits that name them still fit.
    std::vector<std::pair<std::string_view, const THostVisits*>> hosts(hosts_.size());
    hosts_.ForEach([&](std::string_view host, const THostVisits& entry) {
        hosts[entry.Index] = {host, &entry};
    });
    std::vector<std::uint32_t> start;
    const std::vector<std::uint32_t> order = ByHost(start);
    out.Unsigned(hosts.size());
    for (std::size_t host = 0; host < hosts.size(); ++host) {
        const THostVisits& entry = *hosts[host].second;
        out.Text(hosts[host].first);
        out.Unsigned(ClosedOf(entry));
        out.Unsigned(entry.Earlier);
        std::int64_t previous = 0;
        for (std::uint32_t i = start[host]; i < start[host + 1]; ++i)
            WriteVisit(out, records_[order[i]].Visit, previous);
        WriteVisit(out, entry.Latest, previous);
    }
    // The closed visits as they are.
    out.Signed(closed_.ReopenBelow);
    out.Unsigned(static_cast<std::uint64_t>(closed_.Seconds));
    out.Unsigned(closed_.Days.size());
    std::int64_t previousDay = 0;
    for (const auto& [day, visits] : closed_.Days) {
        // Days 19000, 19001 and 19005 are written as 19000, 1 and 4. The map is sorted, so every
        // step after the first is above 0, as Load demands.
        out.Signed(day - previousDay);
        out.Unsigned(static_cast<std::uint64_t>(visits));
        previousDay = day;
    }
    out.Text(closed_.Data);
    if (!withPages)
        return;
    // After the visits, as the format that held no pages had them: the hits counted, the
    // pages by their number, each visit's pages in the order of the visits above.
    out.Unsigned(hits_);
    std::vector<std::string_view> pages(pages_.size());
    pages_.ForEach([&](std::string_view page, std::uint32_t number) { pages[number - 1] = page; });
    out.Unsigned(pages.size());
    for (const std::string_view page : pages)
        out.Text(page);
    for (std::size_t host = 0; host < hosts.size(); ++host) {
        // The same order as the visits above, because ReadPages needs the times of the visit to
        // work out those of its pages.
        for (std::uint32_t i = start[host]; i < start[host + 1]; ++i)
            WritePages(out, records_[order[i]].Visit, records_[order[i]].Pages);
        WritePages(out, hosts[host].second->Latest, latestPages_[host]);
    }
    out.Text(closed_.Pages);
}

void TVisitTable::Load(TDataReader& in, bool ownSampleKey, bool withPages) {
    Clear();
    level_ = static_cast<unsigned>(in.UpTo(MaxLoadedLevel));
    // The key decides which hosts a sample holds, so one drawn with another key cannot be
    // continued here. A table at level 0 holds all hosts and loads under any key.
    if (level_ != 0 && !ownSampleKey)
        throw EOtherSampleKey();
    gap_ = in.Signed();
    if (gap_ < 0)
        throw EDataError("the session gap is below 0");
    const std::size_t count = in.Count(4);
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw EDataError("a table of visits holds too many hosts");
    // The lengths of the visits, added up and scaled up from the sample, stay in range.
    const std::int64_t mostSeconds = std::numeric_limits<std::int64_t>::max() >> (level_ + 1);
    std::int64_t seconds = 0;
    // Each host's visits in time order, each one begun more than the gap after the one before.
    bool inOrder = true;
    std::vector<std::uint32_t> closed(count);
    std::uint64_t closedVisits = 0;
    if (!hosts_.Reserve(count))
        throw EDataPastBudget();
    latestPages_.Reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view host = in.Text();
        if (!Holds(host))
            throw EDataError("a table of visits holds a host outside its sample");
        const std::size_t hosts = hosts_.size();
        // Hosts get their numbers in the order read, so host i has Index i, and `closed` can later
        // serve as PerHost unchanged.
        THostVisits& entry = EntryOf(host, KeyHash(host));
        if (hosts_.size() == hosts)
            throw EDataError("a host of a table of visits comes twice");
        closed[i] = static_cast<std::uint32_t>(in.UpTo(std::numeric_limits<std::uint32_t>::max()));
        closedVisits += closed[i];
        const std::size_t earlier = in.Count(2);
        std::int64_t previous = 0;
        // Runs one past the number of earlier visits: the last one read is the host's latest and
        // goes to its entry, not to the records.
        for (std::size_t v = 0; v <= earlier; ++v) {
            std::int64_t step = 0;
            const TVisit visit = ReadVisit(in, previous, step);
            seconds += visit.Last - visit.First;
            if (seconds > mostSeconds)
                throw EDataError("the visits last too long");
            // The first step counts from 0 and says nothing. With a gap of 1800, a step of 1800
            // would still be one visit, so such data is marked unsettled and joined before use.
            inOrder = inOrder && (v == 0 || step > gap_);
            if (v < earlier)
                Record(entry, visit, {});
            else
                entry.Latest = visit;
        }
        // Booked and checked after each host, so that a file too large for the budget is refused
        // early and not after it has been read whole.
        AccountRecords();
        if (hosts_.Budget() != nullptr && hosts_.Budget()->Exceeded())
            throw EDataPastBudget();
    }
    // The closed visits are taken back as records when the table halves or merges: they must
    // fit as such.
    if (hosts_.Budget() != nullptr && !hosts_.Budget()->Holds(closedVisits, sizeof(TRecord)))
        throw EDataPastBudget();
    closed_.ReopenBelow = in.Signed();
    closed_.Seconds = static_cast<std::int64_t>(in.UpTo(static_cast<std::uint64_t>(mostSeconds)));
    const std::size_t days = in.Count(2);
    if (hosts_.Budget() != nullptr && !hosts_.Budget()->Holds(days, MapEntryBytes))
        throw EDataPastBudget();
    std::int64_t day = 0;
    std::uint64_t dayVisits = 0;
    for (std::size_t i = 0; i < days; ++i) {
        const std::int64_t step = in.Signed();
        // Not more than one entry per day: a step of 0 would name the same day twice, and one
        // below 0 would go back.
        if ((i != 0 && step <= 0) || __builtin_add_overflow(day, step, &day))
            throw EDataError("the days of closed visits are out of order");
        const std::uint64_t visits = in.UpTo(closedVisits);
        dayVisits += visits;
        closed_.Days[day] = static_cast<std::int64_t>(visits);
    }
    closed_.Data = in.Text();
    // The lengths are compared by subtraction, as their sum is only known to be in range after
    // this test. Packed bytes must be there exactly when the hosts claim closed visits.
    if (dayVisits != closedVisits || seconds > mostSeconds - closed_.Seconds ||
        (closedVisits == 0) != closed_.Data.empty())
        throw EDataError("the closed visits do not add up");
    if (withPages) {
        LoadPages(in);
    } else {
        // The visits of an older format have no pages.
        TDataWriter none;
        // A 0 for each closed visit is what WritePages writes for a visit without a page view, so
        // ReadClosed needs no second way of reading.
        for (std::uint64_t visit = 0; visit < closedVisits; ++visit)
            none.Unsigned(0);
        closed_.Pages = none.Data();
    }
    // PerHost stays empty when nothing is closed; Reopen and Merge tell by it whether there is
    // anything to unpack.
    if (closedVisits != 0) {
        closed_.PerHost = std::move(closed);
        closed_.Entries.assign(pages_.size() + 1, 0);
        closed_.Exits.assign(pages_.size() + 1, 0);
        // Read back at once, so that a damaged file is refused here and not in the middle of
        // a later run.
        ReadClosed([&](std::uint32_t, const TVisit&, const TVisitPages& pages) {
            ++closed_.Entries[pages.Entry];
            ++closed_.Exits[pages.Exit];
        });
    }
    AccountRecords();
    // Written settled, they are read so; data in any other order is put in order before it
    // is read.
    unsettled_ = !inOrder;
    settledRecords_ = records_.size();
}

void TVisitTable::LoadPages(TDataReader& in) {
    // Read before the visits' pages, whose hit numbers are checked against it.
    hits_ = in.UpTo(MaxLoadedCount);
    const std::size_t pages = in.Count(1);
    if (pages >= std::numeric_limits<std::uint32_t>::max())
        throw EDataError("a table of visits holds too many pages");
    if (!pages_.Reserve(pages))
        throw EDataPastBudget();
    for (std::size_t number = 1; number <= pages; ++number) {
        const std::string_view page = in.Text();
        // A page's number is its place in the file. If the table did not grow, the page was there
        // already, and every later number would be off by one.
        pages_.Entry(page, KeyHash(page)) = static_cast<std::uint32_t>(number);
        if (pages_.size() != number)
            throw EDataError("a page of a table of visits comes twice");
    }
    const auto count = static_cast<std::uint32_t>(pages);
    std::vector<const TVisit*> latest(hosts_.size());
    hosts_.ForEach(
        [&](std::string_view, const THostVisits& entry) { latest[entry.Index] = &entry.Latest; });
    // The records lie host by host, as Load read them.
    std::size_t record = 0;
    for (std::uint32_t host = 0; host < latest.size(); ++host) {
        // Each host's earlier visits come before its latest, the order in which Save wrote them.
        for (; record < records_.size() && records_[record].Host == host; ++record)
            records_[record].Pages = ReadPages(in, records_[record].Visit, count, hits_);
        latestPages_[host] = ReadPages(in, *latest[host], count, hits_);
    }
    closed_.Pages = in.Text();
    if (pages_.Budget() != nullptr && pages_.Budget()->Exceeded())
        throw EDataPastBudget();
}

void TVisitTable::Close(std::int64_t margin) {
    if (hosts_.empty())
        return;
    std::vector<std::uint32_t> start;
    const std::vector<std::uint32_t> order = ByHost(start);
    std::vector<THostVisits*> entries(hosts_.size());
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    hosts_.ForEachValue([&](THostVisits& entry) {
        entries[entry.Index] = &entry;
        latest = std::max(latest, entry.Latest.Last);
    });
    // Counted back from the latest visit of all hosts. With an end at 100000 and a margin of 7200,
    // records that ended before 92800 are closed; each host's latest visit stays in its entry,
    // however old.
    const std::int64_t before = latest - margin;
    closed_.PerHost.resize(hosts_.size(), 0);
    closed_.Entries.resize(pages_.size() + 1, 0);
    closed_.Exits.resize(pages_.size() + 1, 0);
    TDataWriter out;
    TDataWriter pages;
    TDayCounter days(closed_.Days);
    // A host's records in time order: those that ended before `before` come first. The open
    // ones take the room they need, not that of every record.
    TPlainArray<TRecord> open;
    for (std::uint32_t host = 0; host < entries.size(); ++host) {
        // After the loop, `at` is the first record to stay open. Stopping there is right because
        // ByHost gives the records in time order.
        std::uint32_t at = start[host];
        while (at < start[host + 1] && records_[order[at]].Visit.Last < before)
            ++at;
        if (const std::uint32_t closing = at - start[host]; closing != 0) {
            // Each block names its host and its number of visits and starts again from 0, so a
            // later closing can simply append its blocks.
            out.Unsigned(host);
            out.Unsigned(closing);
            std::int64_t previous = 0;
            for (std::uint32_t i = start[host]; i < at; ++i) {
                const TVisit& visit = records_[order[i]].Visit;
                const TVisitPages& visitPages = records_[order[i]].Pages;
                WriteVisit(out, visit, previous);
                // Pages go to data of their own, in the same order as the visits; ReadClosed reads
                // the two side by side.
                WritePages(pages, visit, visitPages);
                ++closed_.Entries[visitPages.Entry];
                ++closed_.Exits[visitPages.Exit];
                closed_.Seconds += visit.Last - visit.First;
                days.Count(visit);
            }
            // What leaves Earlier is added here, so that the sum of both, from which Totals
            // counts, does not change.
            closed_.PerHost[host] += closing;
            entries[host]->Earlier -= closing;
        }
        for (; at < start[host + 1]; ++at)
            open.push_back(records_[order[at]]);
    }
    records_.swap(open);
    settledRecords_ = records_.size();
    closed_.Data += out.Data();
    closed_.Pages += pages.Data();
    // With 92800 and a gap of 1800, the bound is 94600. A closed visit ended at 92799 at the
    // latest, so a hit from 94600 on is at least 1801 seconds away and cannot join it. The higher
    // bound of earlier closings stays in force.
    closed_.ReopenBelow = std::max(closed_.ReopenBelow, before + gap_);
    // If nothing has been closed so far, the arrays sized above are dropped again, so that an
    // empty PerHost goes on meaning that there is nothing to reopen.
    if (closed_.Data.empty())
        closed_ = {};
    AccountRecords();
}

void TVisitTable::CloseWhenMany() {
    if (records_.size() < closeAt_)
        return;
    Close(OpenVisitSeconds);
    // A closing goes through every host and record: it comes again once as many have come.
    closeAt_ = std::max({MinRecordsClosed, 2 * records_.size(), 2 * hosts_.size()});
}

std::optional<std::size_t> TVisitTable::GrowthBound(const TGrowthState& state,
                                                    const THitsGrowth& hits) {
    // No bound is given if a hit might reopen packed visits or the records might reach the next
    // closing, as both change far more than the hits add. Each hit counts as one record, the most
    // it can make.
    if (hits.Earliest < state.ReopenBelow || state.Records + hits.Hits >= state.CloseAt)
        return std::nullopt;
    std::size_t growth =
        TKeyTable<THostVisits>::GrowthBound(state.Hosts, hits.Hosts, hits.HostBytes) +
        TKeyTable<std::uint32_t>::GrowthBound(state.Pages, hits.Pages, hits.PageBytes);
    // The records, and the pages of each host's latest visit, grow as TPlainArray does.
    const auto arrayGrowth = [](std::size_t capacity, std::size_t size, std::size_t record) {
        std::size_t bytes = 0;
        // From a capacity of 0, 2000 records need two steps: 1024, then 1024 + 256 + 1024 = 2304.
        // Together the steps add the bytes of 2304 records.
        while (size > capacity) {
            const std::size_t next = capacity + capacity / 4 + 1024;
            bytes += (next - capacity) * record;
            capacity = next;
        }
        return bytes;
    };
    return growth + arrayGrowth(state.RecordCapacity, state.Records + hits.Hits, sizeof(TRecord)) +
           // A full array grows at any hit, one of a host it holds too.
           arrayGrowth(state.LatestCapacity, state.Hosts.Entries + hits.Hosts + 1,
                       sizeof(TVisitPages));
}

template <typename TVisitFound> void TVisitTable::ReadClosed(TVisitFound&& found) const {
    // PerHost may be shorter than the table, as hosts can have come since the last closing, but a
    // longer one would name hosts that do not exist.
    if (closed_.PerHost.size() > hosts_.size())
        throw EDataError("the closed visits do not match their hosts");
    std::vector<std::uint32_t> left = closed_.PerHost;
    TDataReader in(closed_.Data);
    TDataReader pages(closed_.Pages);
    const auto pageCount = static_cast<std::uint32_t>(pages_.size());
    while (!in.AtEnd()) {
        // At most the highest host number that PerHost covers, so that it can be used as an index
        // at once.
        const auto host = static_cast<std::uint32_t>(in.UpTo(left.size() - 1));
        const std::size_t count = in.Count(2);
        // Tested before the subtraction, which would wrap around below 0. A host may have several
        // blocks, one for each closing, that use up its count together.
        if (count > left[host])
            throw EDataError("the closed visits do not match their hosts");
        left[host] -= static_cast<std::uint32_t>(count);
        std::int64_t previous = 0;
        std::int64_t step = 0;
        for (std::size_t visit = 0; visit < count; ++visit) {
            const TVisit read = ReadVisit(in, previous, step);
            found(host, read, ReadPages(pages, read, pageCount, hits_));
        }
    }
    // Both data must be read to their ends and each host's count used up; otherwise visits and
    // pages would be out of step.
    if (!pages.AtEnd() ||
        std::any_of(left.begin(), left.end(), [](std::uint32_t count) { return count != 0; }))
        throw EDataError("the closed visits do not match their hosts");
}

void TVisitTable::Reopen() {
    if (closed_.PerHost.empty())
        return;
    std::vector<THostVisits*> entries(hosts_.size());
    hosts_.ForEachValue([&](THostVisits& entry) { entries[entry.Index] = &entry; });
    // Read whole (at load) before, the data holds no surprise now.
    ReadClosed([&](std::uint32_t host, const TVisit& visit, const TVisitPages& pages) {
        records_.push_back({visit, pages, host});
        ++entries[host]->Earlier;
    });
    // Emptied after the reading, as ReadClosed reads from it. The counts per host, day and page go
    // with it, since the visits now count as records.
    closed_ = {};
    // The old visits were added behind newer ones, so the records are no longer in time order, and
    // the hit that caused this may join some of them.
    unsettled_ = true;
    // Puts the next closing off until the records have doubled, or repeated early hits would pack
    // and unpack the same visits over and over.
    closeAt_ = std::max(closeAt_, 2 * records_.size());
    AccountRecords();
}

void TVisitHits::MoveTo(TVisitTable& table, std::int64_t gap) {
    // The look-up of a hit a few places on is asked into the cache while this one is added.
    constexpr std::size_t ahead = 32;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (i + ahead < hits_.size()) {
            table.Prefetch(hits_[i + ahead].Hash);
            if (hits_[i + ahead].PageLength != NoPage)
                table.PrefetchPage(hits_[i + ahead].PageHash);
        }
        const THit& hit = hits_[i];
        const std::string_view keys(keys_);
        std::optional<TPageView> page;
        // A page's text follows its host's directly: with offset 10, host length 4 and page length
        // 6, the host is bytes 10 to 13 and the page 14 to 19. NoPage sets a hit without a page
        // apart from one with an empty text.
        if (hit.PageLength != NoPage)
            page = TPageView{keys.substr(hit.Offset + hit.Length, hit.PageLength), hit.PageHash};
        table.Add(keys.substr(hit.Offset, hit.Length), hit.Hash, hit.Seconds, gap, page);
    }
    // Comes after the loop, as the texts handed to Add are views into keys_.
    Clear();
    table.CloseWhenMany();
}
// Explicit instantiations: the member functions of both kinds of table are made in this source,
// where others can link to them.
template class TKeyTable<THostVisits>;
template class TKeyTable<std::uint32_t>;
