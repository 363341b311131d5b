#pragma once
// Tables by text key (host, path, agent, ...) and the traffic they count.

#include "analysis/KeySample.h"
#include "analysis/KeyTable.h"
#include "core/Counts.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class TDataReader;
class TDataWriter;

// The counts of a detail table, as an overflow names them.
inline constexpr std::string_view TrafficHits = "the hits of a detail table";
inline constexpr std::string_view TrafficPageViews = "the page views of a detail table";
inline constexpr std::string_view TrafficBytes = "the bytes of a detail table";
inline constexpr std::string_view TrafficTimes = "the response times of a detail table";

struct TTraffic {
    std::int64_t Hits = 0;
    std::int64_t PageViews = 0;
    std::int64_t Bytes = 0;

    // Throws ECountOverflow when a sum would pass the 64-bit range.
    TTraffic& operator+=(const TTraffic& other) {
        AddCount(Hits, other.Hits, TrafficHits);
        AddCount(PageViews, other.PageViews, TrafficPageViews);
        AddCount(Bytes, other.Bytes, TrafficBytes);
        return *this;
    }
};

// The largest hits, page views or bytes of one entry read back: what a count holds, so that
// whatever a run counted reads back; sums of them are checked (AddCount).
inline constexpr std::uint64_t MaxLoadedCount =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A key longer than WrittenKeyBytes is held cut, with a tail of HeldKeyTail bytes that keeps
// it apart from other keys cut alike (HeldKey, DetailTables.h): no table holds a longer key.
inline constexpr std::size_t WrittenKeyBytes = std::size_t{64} << 10;
inline constexpr std::size_t HeldKeyTail = 17;

class TTrafficTable;

// What the entries of a table hold: traffic, or the response times of their keys' hits (each
// entry's Hits the hits with a time, Bytes their microseconds added up and PageViews the
// longest of them), so that the table of times costs no other table a byte.
enum class TTrafficForm : std::uint8_t { Traffic, Times };

// The entries of an exact traffic table laid out one after the other in the order they came,
// with their keys and hashes, and its bounds: a fold into a large table reads them front to
// back, where it would read the table's slots all over its memory.
class TTrafficEntries {
  public:
    std::size_t size() const { return entries_.size(); }

  private:
    friend class TTrafficTable;
    struct TEntry {
        std::uint64_t Hash = 0;
        std::size_t KeyOffset = 0; // in keys_
        std::size_t KeyLength = 0;
        TTraffic Traffic;
    };
    std::vector<TEntry> entries_;
    std::string keys_;
    std::int64_t largestBytes_ = 0;
    std::int64_t addedHits_ = 0;
};

// Traffic by host, path, agent, ...: exact for every key while the budget gives the table
// room. Past it, the table keeps the keys with the most hits in the room it has (counts
// thinned as they are past a fixed number of entries, the decrements added up as the
// error bound) and estimates its distinct keys from a sample.
class TTrafficTable : public TKeyTable<TTraffic> {
  public:
    TTrafficTable() = default;
    explicit TTrafficTable(TTrafficForm form) : times_(form == TTrafficForm::Times) {}
    // Entries of TTrafficForm::Times: their PageViews the longest, not added up.
    bool Times() const { return times_; }

    // Adds the traffic of one hit or more to the entry of `key`.
    void Add(std::string_view key, std::uint64_t hash, const TTraffic& traffic);
    void Add(std::string_view key, const TTraffic& traffic) { Add(key, HashOf(key), traffic); }
    // Adds the traffic of `other`, gathered over other lines.
    void Merge(const TTrafficTable& other);
    // The same, taking the table: its entries, once copied out, give back their room in the
    // budget before they are added here.
    void Absorb(TTrafficTable&& other);
    // Lays the entries of this table, exact, out in `entries` and empties the table; Merge
    // adds them as it adds the table.
    void MoveEntriesTo(TTrafficEntries& entries);
    void Merge(const TTrafficEntries& other);
    void Clear();

    bool Estimated() const { return estimated_; }
    // Each key's hits lie between its count and its count plus HitsError (0 when exact); a
    // key not in the table had at most HitsError hits. Its page views and bytes fall short
    // by at most HitsError page views and BytesError bytes.
    std::int64_t HitsError() const { return hitsError_; }
    // Past the 64-bit range, the bound is the range: no key's bytes can pass it.
    std::int64_t BytesError() const {
        std::int64_t error = 0;
        return __builtin_mul_overflow(hitsError_, largestBytes_, &error)
                   ? std::numeric_limits<std::int64_t>::max()
                   : error;
    }
    // The distinct keys seen, and its error relative to it (0 when exact). An estimate lies
    // between the keys kept and the hits added: each key came with a hit at least.
    std::int64_t Distinct() const;
    double DistinctError() const;
    // For a table worked out from the visits of a sample of the hosts, whose own sample sees
    // only their keys: its distinct keys may be as many as `most`, and DistinctError says so.
    // Clear forgets it.
    void BoundDistinct(std::int64_t most) { distinctMost_ = most; }
    // The hits added to the table, kept in it or not.
    std::int64_t AddedHits() const { return addedHits_; }
    // For a table summed up from an estimated one: each count may fall short by up to
    // `hitsError` hits of at most `largestBytes` bytes each.
    void MarkEstimate(std::int64_t hitsError, std::int64_t largestBytes);

    // Writes the table, its entries in the order of their keys, with its estimate; Load reads
    // one written so into this table, empty before, as it was. Throws EDataError.
    void Save(TDataWriter& out) const;
    void Load(TDataReader& in);

  private:
    // Makes room: the hits of every entry go down by those of the entry at the middle of
    // the order, and the entries left with none go.
    void Thin();
    // The hits of the entry at the middle of the order, largest first.
    std::int64_t MiddleHits() const;
    void BecomeEstimate();
    // Takes on the estimate of `other`, whose entries are added here: its sample and bounds.
    void TakeBounds(const TTrafficTable& other);

    bool times_ = false;
    bool estimated_ = false;
    std::int64_t hitsError_ = 0;
    std::int64_t largestBytes_ = 0; // of one hit, over the traffic added (the mean of a merge)
    std::int64_t addedHits_ = 0;
    std::int64_t distinctMost_ = 0; // BoundDistinct's; 0: none
    TKeySample sample_;             // once estimated
};
