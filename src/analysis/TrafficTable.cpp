/*
 * Counts traffic or response times per text key, exactly while the budget has room and then as an
 * estimate with bounds. Traffic comes in through Add, which the merges also use; when TryEntry
 * finds no room, Add makes the table an estimate and thins it until the key fits. Thinning lowers
 * hits and raises the error bound by the same cut, while the sample still stands for the keys
 * dropped. A merge takes over the other table's bounds and sets the total of added hits itself,
 * since Add sees just the hits still kept there.
 */
#include "analysis/TrafficTable.h"

#include "analysis/KeyTableDefinitions.h"
#include "core/BinaryData.h"
#include "core/Counts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::string_view ErrorHits = "the error bound of a detail table";

// Adds to an entry of TTrafficForm::Times, apart from the traffic's path, which every other
// table takes for each line.
[[gnu::noinline]] void AddTimes(TTraffic& entry, const TTraffic& times) {
    // Two hits of 300 in sum, longest 200, and one of 500 give three hits, 800 in sum and 500 as
    // the longest.
    AddCount(entry.Hits, times.Hits, TrafficHits);
    AddCount(entry.Bytes, times.Bytes, TrafficTimes);
    entry.PageViews = std::max(entry.PageViews, times.PageViews);
}

} // namespace

void TTrafficTable::Add(std::string_view key, std::uint64_t hash, const TTraffic& traffic) {
    // The mean is rounded up so that the byte bound built on it is not too low: 10 bytes over 4
    // hits give 3.
    const std::int64_t bytesPerHit =
        traffic.Hits == 1   ? traffic.Bytes
        : traffic.Hits == 0 ? 0
                            : traffic.Bytes / traffic.Hits + (traffic.Bytes % traffic.Hits != 0);
    largestBytes_ = std::max(largestBytes_, bytesPerHit);
    TTraffic* entry = TryEntry(key, hash);
    while (entry == nullptr) {
        if (empty()) {
            // No room at all: the first entry regardless, which no other key's place needs.
            entry = &TKeyTable::Entry(key, hash);
            break;
        }
        if (!estimated_)
            BecomeEstimate();
        // Each round drops at least the middle entry, so the loop ends with room for the key or
        // with an empty table.
        Thin();
        entry = TryEntry(key, hash);
    }
    if (estimated_)
        sample_.Add(SampleHash(key));
    if (times_) [[unlikely]]
        AddTimes(*entry, traffic);
    else
        *entry += traffic;
    AddCount(addedHits_, traffic.Hits, TrafficHits);
}

void TTrafficTable::MarkEstimate(std::int64_t hitsError, std::int64_t largestBytes) {
    if (!estimated_)
        BecomeEstimate();
    hitsError_ = hitsError;
    largestBytes_ = largestBytes;
}

// Must run before the first Thin: the sample gets the keys held so far from this pass, and a key
// already dropped could not be added any more. Later keys reach the sample through Add.
void TTrafficTable::BecomeEstimate() {
    estimated_ = true;
    ForEach([&](std::string_view key, const TTraffic&) { sample_.Add(SampleHash(key)); });
}

// Needs a table that is not empty, as size() - 1 would wrap, and hits that are not negative, as
// they index the array. With hits 1, 1, 3, 90 and 200, `at` starts at 2, the two ones bring it to
// 0, and the result is 3.
std::int64_t TTrafficTable::MiddleHits() const {
    // Most entries have few hits: those are counted by their number, and only the others
    // are put in order, when the middle lies among them.
    constexpr std::int64_t counted = 64;
    std::array<std::size_t, counted + 1> entriesWith{};
    std::vector<std::int64_t> more;
    ForEachValueBySlot([&](const TTraffic& traffic) {
        if (traffic.Hits <= counted)
            ++entriesWith[static_cast<std::size_t>(traffic.Hits)];
        else
            more.push_back(traffic.Hits);
    });
    // The middle of the order, largest first, counted from the smallest.
    std::size_t at = size() - 1 - size() / 2;
    for (std::int64_t hits = 0; hits <= counted; ++hits) {
        if (at < entriesWith[static_cast<std::size_t>(hits)])
            return hits;
        at -= entriesWith[static_cast<std::size_t>(hits)];
    }
    // Here `at` has lost all the entries counted by number, so it is a place among the larger ones
    // alone.
    std::nth_element(more.begin(), more.begin() + static_cast<std::ptrdiff_t>(at), more.end());
    return more[at];
}

void TTrafficTable::Thin() {
    if (empty())
        return;
    // With hits 1, 1, 3, 90 and 200 the cut is 3: three entries go, 87 and 197 stay, and the error
    // bound grows by 3. Page views and bytes of the kept entries are left as they are.
    const std::int64_t cut = std::max<std::int64_t>(MiddleHits(), 1);
    AddCount(hitsError_, cut, ErrorHits);
    KeepIf([cut](TTraffic& traffic) {
        if (traffic.Hits <= cut)
            return false;
        traffic.Hits -= cut;
        return true;
    });
}

void TTrafficTable::Merge(const TTrafficTable& other) {
    // The other table may have added 100 hits and kept 70. Add would count the 70, so the full sum
    // is worked out first and put in place after the entries.
    std::int64_t added = addedHits_;
    AddCount(added, other.addedHits_, TrafficHits);
    TakeBounds(other);
    other.ForEachAhead(*this, [&](std::string_view key, std::uint64_t hash,
                                  const TTraffic& traffic) { Add(key, hash, traffic); });
    addedHits_ = added;
}

// Only for an exact table: the error bound and the sample are not handed over, and Clear drops
// them.
void TTrafficTable::MoveEntriesTo(TTrafficEntries& entries) {
    entries.entries_.clear();
    entries.keys_.clear();
    entries.entries_.reserve(size());
    // The table's slots are still in this core's cache: asking them ahead costs nothing.
    ForEachAhead(*this, [&](std::string_view key, std::uint64_t hash, const TTraffic& traffic) {
        // The key's place is the length of keys_ before the key is appended; an offset stays right
        // when the string moves as it grows.
        entries.entries_.push_back({hash, entries.keys_.size(), key.size(), traffic});
        entries.keys_.append(key);
    });
    entries.largestBytes_ = largestBytes_;
    entries.addedHits_ = addedHits_;
    Clear();
}

void TTrafficTable::Merge(const TTrafficEntries& other) {
    // An exact table's bounds: no sample, no error, its largest bytes of a hit.
    std::int64_t added = addedHits_;
    AddCount(added, other.addedHits_, TrafficHits);
    largestBytes_ = std::max(largestBytes_, other.largestBytes_);
    constexpr std::size_t ahead = 32;
    const auto& entries = other.entries_;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + ahead < entries.size())
            Prefetch(entries[i + ahead].Hash);
        const TTrafficEntries::TEntry& entry = entries[i];
        Add(std::string_view(other.keys_.data() + entry.KeyOffset, entry.KeyLength), entry.Hash,
            entry.Traffic);
    }
    addedHits_ = added;
}

void TTrafficTable::TakeBounds(const TTrafficTable& other) {
    if (other.estimated_ && !estimated_)
        BecomeEstimate();
    // An exact table brings no sample of its own; its keys are sampled as Add takes them in.
    if (estimated_)
        sample_.Merge(other.sample_);
    AddCount(hitsError_, other.hitsError_, ErrorHits);
    largestBytes_ = std::max(largestBytes_, other.largestBytes_);
}

void TTrafficTable::Absorb(TTrafficTable&& other) {
    // Having no entries is not enough, since a table thinned to nothing still has its bounds and
    // sample to keep. After the move this table goes on with its own budget.
    if (empty() && !estimated_ && addedHits_ == 0) {
        TMemoryBudget* budget = Budget();
        *this = std::move(other);
        SetBudget(budget);
        return;
    }
    std::vector<char, TSlotAllocator<char>> keys;
    std::vector<std::pair<std::size_t, TTraffic>, TSlotAllocator<std::pair<std::size_t, TTraffic>>>
        entries;
    entries.reserve(other.size());
    other.ForEach([&](std::string_view key, const TTraffic& traffic) {
        entries.emplace_back(key.size(), traffic);
        keys.insert(keys.end(), key.begin(), key.end());
    });
    // Bounds and added hits are read before Clear sets them to zero.
    TakeBounds(other);
    std::int64_t added = addedHits_;
    AddCount(added, other.addedHits_, TrafficHits);
    other.Free();
    other.Clear();
    std::size_t offset = 0;
    for (const auto& [length, traffic] : entries) {
        Add(std::string_view(keys.data() + offset, length), traffic);
        offset += length;
    }
    addedHits_ = added;
}

void TTrafficTable::Clear() {
    TKeyTable::Clear();
    estimated_ = false;
    hitsError_ = 0;
    largestBytes_ = 0;
    addedHits_ = 0;
    distinctMost_ = 0;
    sample_.Clear();
}

// The form, traffic or times, is not written, so the table that loads must have been made with the
// same one.
void TTrafficTable::Save(TDataWriter& out) const {
    out.Unsigned(estimated_ ? 1 : 0);
    out.Unsigned(static_cast<std::uint64_t>(hitsError_));
    out.Unsigned(static_cast<std::uint64_t>(largestBytes_));
    out.Unsigned(static_cast<std::uint64_t>(addedHits_));
    if (estimated_)
        sample_.Save(out);
    // In the order of the keys, each written as the bytes it shares with the one before and
    // the rest: paths and agents share long beginnings.
    std::vector<std::pair<std::string_view, TTraffic>> entries;
    entries.reserve(size());
    ForEach(
        [&](std::string_view key, const TTraffic& traffic) { entries.emplace_back(key, traffic); });
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.Unsigned(entries.size());
    std::string_view previous;
    for (const auto& [key, traffic] : entries) {
        // After "/img/a.png", the key "/img/b.png" is written as 5 shared bytes and "b.png". The
        // first key shares none.
        const std::size_t shared = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.end(), previous.begin(), previous.end()).first -
            key.begin());
        out.Unsigned(shared);
        out.Text(key.substr(shared));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Hits));
        out.Unsigned(static_cast<std::uint64_t>(traffic.PageViews));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Bytes));
        previous = key;
    }
}

void TTrafficTable::Load(TDataReader& in) {
    constexpr std::uint64_t most = MaxLoadedCount;
    Clear();
    estimated_ = in.UpTo(1) == 1;
    hitsError_ = static_cast<std::int64_t>(in.UpTo(most));
    largestBytes_ = static_cast<std::int64_t>(in.UpTo(most));
    addedHits_ = static_cast<std::int64_t>(in.UpTo(most));
    if (estimated_)
        sample_.Load(in);
    const std::size_t count = in.Count(5);
    if (!Reserve(count))
        throw EDataPastBudget();
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t shared = in.UpTo(key.size());
        key.resize(shared);
        key.append(in.Text());
        if (key.size() > WrittenKeyBytes + HeldKeyTail)
            throw EDataError("a key is too long");
        const std::size_t entries = size();
        // Entries go in directly and not through Add, so the counts and bounds read above stand as
        // written, with no thinning. An unchanged size shows that the key was there already.
        TTraffic& traffic = TKeyTable::operator[](key);
        if (size() == entries)
            throw EDataError("a key of a table comes twice");
        if (Budget() != nullptr && Budget()->Exceeded())
            throw EDataPastBudget();
        traffic.Hits = static_cast<std::int64_t>(in.UpTo(most));
        traffic.PageViews = static_cast<std::int64_t>(in.UpTo(most));
        traffic.Bytes = static_cast<std::int64_t>(in.UpTo(most));
    }
}

std::int64_t TTrafficTable::Distinct() const {
    const auto kept = static_cast<std::int64_t>(size());
    // The kept keys have the last word: with 1000 hits added and 300 keys kept, an estimate of
    // 1200 gives 1000 and one of 250 gives 300.
    return estimated_ ? std::max(std::min(sample_.Estimate(), addedHits_), kept) : kept;
}

double TTrafficTable::DistinctError() const {
    if (!estimated_)
        return 0.0;
    const std::int64_t distinct = Distinct();
    // With 400 distinct keys and a bound of 500, this is 0.25, which counts if the sample's own
    // error is smaller.
    const double wider =
        distinctMost_ > distinct && distinct > 0
            ? static_cast<double>(distinctMost_ - distinct) / static_cast<double>(distinct)
            : 0.0;
    return std::max(sample_.Error(), wider);
}

template class TKeyTable<TTraffic>;
