#pragma once
// Tables by text key (host, path, agent, ...) and the traffic they count.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TDataReader;
class TDataWriter;

struct TTraffic {
    std::int64_t Hits = 0;
    std::int64_t PageViews = 0;
    std::int64_t Bytes = 0;

    TTraffic& operator+=(const TTraffic& other) {
        Hits += other.Hits;
        PageViews += other.PageViews;
        Bytes += other.Bytes;
        return *this;
    }
    TTraffic& operator-=(const TTraffic& other) {
        Hits -= other.Hits;
        PageViews -= other.PageViews;
        Bytes -= other.Bytes;
        return *this;
    }
};

// Memory for the slots of a table. A large block is asked to be backed by large pages where
// the system has them: look-ups spread over megabytes then miss far fewer address
// translations, and the block is mapped in a few steps instead of thousands.
void* AllocateSlots(std::size_t bytes, std::size_t alignment);
void FreeSlots(void* block, std::size_t bytes, std::size_t alignment);
// The block moved to `newBytes`, its first bytes kept; a large block is remapped, not copied.
void* ResizeSlots(void* block, std::size_t bytes, std::size_t newBytes, std::size_t alignment);
template <typename T> struct TSlotAllocator {
    using value_type = T;
    TSlotAllocator() = default;
    template <typename U> TSlotAllocator(const TSlotAllocator<U>&) {} // NOLINT
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateSlots(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { FreeSlots(p, n * sizeof(T), alignof(T)); }
    friend bool operator==(const TSlotAllocator&, const TSlotAllocator&) { return true; }
};

// An array of plain values whose memory is the tables' (AllocateSlots): a large block grows
// by being remapped rather than copied, so that growing never holds the old and the new
// block at once, and grows by a quarter, so that its unused room stays small.
template <typename T> class TPlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    TPlainArray() = default;
    TPlainArray(const TPlainArray& other) {
        Reserve(other.size_);
        if (other.size_ != 0)
            std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        size_ = other.size_;
    }
    TPlainArray(TPlainArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    TPlainArray& operator=(TPlainArray other) noexcept {
        swap(other);
        return *this;
    }
    ~TPlainArray() { Reallocate(0); }
    void swap(TPlainArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    // The capacity the next growth brings, and the one that room for `count` records brings.
    std::size_t NextCapacity() const { return capacity_ + capacity_ / 4 + 1024; }
    std::size_t CapacityFor(std::size_t count) const {
        return count <= capacity_ ? capacity_ : std::max(NextCapacity(), count);
    }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_)
            Reallocate(capacity);
    }
    void ShrinkToFit() { Reallocate(size_); }
    void push_back(const T& value) {
        if (size_ == capacity_)
            Reallocate(NextCapacity());
        data_[size_++] = value;
    }
    void Append(const T* values, std::size_t count) {
        Reserve(CapacityFor(size_ + count));
        if (count != 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    // Keeps the first `count` records, `count` being at most size().
    void Truncate(std::size_t count) { size_ = count; }
    // `count` records; those added are left uninitialised, to be written over.
    void Resize(std::size_t count) {
        Reserve(CapacityFor(count));
        size_ = count;
    }
    // Drops the first `count` records.
    void EraseFront(std::size_t count) {
        if (count == 0)
            return;
        std::memmove(data_, data_ + count, (size_ - count) * sizeof(T));
        size_ -= count;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

  private:
    void Reallocate(std::size_t capacity) {
        if (capacity == capacity_)
            return;
        if (capacity_ == 0)
            data_ = static_cast<T*>(AllocateSlots(capacity * sizeof(T), alignof(T)));
        else if (capacity == 0)
            FreeSlots(data_, capacity_ * sizeof(T), alignof(T));
        else
            data_ = static_cast<T*>(
                ResizeSlots(data_, capacity_ * sizeof(T), capacity * sizeof(T), alignof(T)));
        if (capacity == 0)
            data_ = nullptr;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Seeded per process: the same key hashes alike in every table of a run, and differently in
// the next run.
std::uint64_t KeyHash(std::string_view key);
std::uint64_t KeyHash(std::string_view key, std::uint64_t seed);
// A key hash stirred once more, so that its top bits, by which the samples of keys are
// picked, depend on all of the key's bytes as evenly as its low bits do.
inline std::uint64_t SampleBits(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 33);
}
// The bits by which the samples of keys pick: the same in every process, so that samples
// gathered by separate runs (partial results) merge. A sample is no table to pile keys up
// in; the tables' own hashes keep their seed per process.
inline constexpr std::uint64_t SampleSeed = 0x6A09E667F3BCC908ULL;
inline std::uint64_t SampleHash(std::string_view key) {
    return SampleBits(KeyHash(key, SampleSeed));
}

// The deepest level of a sample read back: 2^32 times fewer keys than there were lie far
// beyond any log, and its scaled figures stay far within their range.
inline constexpr unsigned MaxLoadedLevel = 32;
// The largest hits, page views or bytes of one entry read back: far beyond any log, and
// sums of many such stay within their range.
inline constexpr std::uint64_t MaxLoadedCount = std::uint64_t{1} << 56;

// A key longer than WrittenKeyBytes is held cut, with a tail of HeldKeyTail bytes that keeps
// it apart from other keys cut alike (HeldKey, DetailTables.h): no table holds a longer key.
inline constexpr std::size_t WrittenKeyBytes = std::size_t{64} << 10;
inline constexpr std::size_t HeldKeyTail = 17;

// The memory a run's tables may take together, shared by every table and thread of the run.
class TMemoryBudget {
  public:
    explicit TMemoryBudget(std::size_t limitBytes) : limit_(limitBytes) {}
    // Takes `bytes` when they fit within the limit; false, and nothing taken, when not.
    bool Reserve(std::size_t bytes);
    // Takes `bytes` whether they fit or not.
    void Force(std::size_t bytes) { used_ += bytes; }
    void Release(std::size_t bytes) { used_ -= bytes; }
    std::size_t Used() const { return used_; }
    bool Exceeded() const { return used_ > limit_; }
    std::size_t Limit() const { return limit_; }
    void SetLimit(std::size_t limitBytes) { limit_ = limitBytes; }

  private:
    std::atomic<std::size_t> used_{0};
    std::size_t limit_;
};

// Asks for the cache line at `address` to be brought into the cache. A statement of its own:
// GCC 12 drops a __builtin_prefetch inlined into a caller (it did in TTrafficTable::Merge).
inline void PrefetchLine(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// A table of values by text key: open addressing over one flat array, keys kept together in
// one block, so that the per-line look-up costs one hash and mostly one cache line.
template <typename TValue> class TKeyTable {
  public:
    TKeyTable() = default;
    // A copy has no budget; a move takes the budget and what was taken from it along.
    TKeyTable(const TKeyTable& other);
    TKeyTable& operator=(const TKeyTable& other);
    TKeyTable(TKeyTable&& other) noexcept;
    TKeyTable& operator=(TKeyTable&& other) noexcept;
    ~TKeyTable() { SetBudget(nullptr); }

    // The entry of `key`, added with a value-initialised value when missing.
    TValue& operator[](std::string_view key) { return Entry(key, HashOf(key)); }
    // The same, with the key's hash already at hand. The table grows whatever its budget.
    TValue& Entry(std::string_view key, std::uint64_t hash);
    // The entry of `key`; none when the key is new and its room does not fit in the budget.
    TValue* TryEntry(std::string_view key, std::uint64_t hash);
    // The memory of the table is taken from `budget` from now on (none: no budget).
    void SetBudget(TMemoryBudget* budget);
    TMemoryBudget* Budget() const { return budget_; }
    static std::uint64_t HashOf(std::string_view key) { return KeyHash(key); }
    static std::uint64_t HashOf(std::string_view key, std::uint64_t seed) {
        return KeyHash(key, seed);
    }
    // Asks for the slot where a look-up of `hash` starts to be brought into the cache.
    void Prefetch(std::uint64_t hash) const {
        if (!slots_.empty())
            PrefetchLine(slots_.data() + (hash & (slots_.size() - 1)));
    }
    const TValue* Find(std::string_view key) const;
    std::size_t size() const { return used_.size(); }
    bool empty() const { return used_.empty(); }
    // Empties the table and keeps its memory for the next use.
    void Clear();
    // Empties the table and gives its memory back.
    void Free();
    // Room for `count` entries in an empty table, so that filling it never grows it.
    void Reserve(std::size_t count);
    // What the growth of the table depends on.
    struct TGrowthState {
        std::size_t Entries = 0;
        std::size_t Slots = 0;
        std::size_t KeyBytes = 0;
        std::size_t KeyCapacity = 0;
        std::size_t IndexCapacity = 0;
    };
    TGrowthState GrowthState() const {
        return {used_.size(), slots_.size(), keys_.size(), keys_.capacity(), used_.capacity()};
    }
    // The most a table in `state` can take from its budget while `entries` keys are added,
    // whose bytes past InlineKeyBytes come to `keyBytes`.
    static std::size_t GrowthBound(const TGrowthState& state, std::size_t entries,
                                   std::size_t keyBytes);
    // The bytes of `key` that the table keeps apart from its slots.
    static std::size_t OutOfSlotBytes(std::string_view key) {
        return key.size() > InlineKeyBytes ? key.size() : 0;
    }

    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const std::size_t index : used_)
            visit(KeyOf(slots_[index]), slots_[index].Value);
    }
    // Goes through the entries as ForEach does, telling each its hash as well, and asks into
    // the cache the slots of entries a few places on, and of `into` where entries nearer on
    // will be looked up: adding the entries of a table no longer in the cache to a large
    // table then seldom waits on memory.
    template <typename TOther, typename Visit>
    void ForEachAhead(const TKeyTable<TOther>& into, Visit&& visit) const {
        constexpr std::size_t ahead = 16;
        const std::size_t count = used_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * ahead < count)
                PrefetchLine(&slots_[used_[i + 2 * ahead]]);
            if (i + ahead < count)
                into.Prefetch(slots_[used_[i + ahead]].Hash);
            const TSlot& slot = slots_[used_[i]];
            visit(KeyOf(slot), slot.Hash, slot.Value);
        }
    }
    template <typename Visit> void ForEachValue(Visit&& visit) {
        for (const std::size_t index : used_)
            visit(slots_[index].Value);
    }
    // Goes through the values in the order of the slots, not of the entries: a full table is
    // then read front to back instead of all over.
    template <typename Visit> void ForEachValueBySlot(Visit&& visit) const {
        for (const TSlot& slot : slots_)
            if (slot.Hash != 0)
                visit(slot.Value);
    }
    // Keeps the entries for which `keep(value)` holds, as `keep` leaves their values and in
    // their order; the table keeps its memory.
    template <typename Keep> void KeepIf(Keep&& keep);

  private:
    // One cache line a slot. Short keys (hosts, statuses, most paths) live in the slot
    // itself, so that finding them touches nothing else; longer ones live in `keys_`.
    static constexpr std::size_t InlineKeyBytes = 64 - 20 - sizeof(TValue);
    static_assert(sizeof(TValue) <= 28 && alignof(TValue) <= 8);
    struct alignas(64) TSlot {
        std::uint64_t Hash = 0;      // 0: empty
        std::uint64_t KeyOffset = 0; // in keys_, for keys longer than InlineKeyBytes
        TValue Value{};
        std::uint32_t KeyLength = 0; // a key is part of one line, so well below 4 GB
        char InlineKey[InlineKeyBytes] = {};
    };

    std::string_view KeyOf(const TSlot& slot) const {
        return {slot.KeyLength <= InlineKeyBytes ? slot.InlineKey : keys_.data() + slot.KeyOffset,
                slot.KeyLength};
    }
    std::size_t SlotOf(std::string_view key, std::uint64_t hash) const;
    // Empties every slot.
    void EmptySlots();
    void Grow();
    // Adds `key` at the empty slot `index` found for it.
    TValue& Insert(std::size_t index, std::string_view key, std::uint64_t hash);
    // The bytes the table holds, and those an insertion of a key of `keyLength` bytes adds.
    std::size_t Footprint() const;
    std::size_t GrowthFor(std::size_t keyLength) const;
    // Brings what is taken from the budget to the footprint.
    void Account();

    std::vector<TSlot, TSlotAllocator<TSlot>> slots_;
    // The filled slots, so that going through or emptying a sparse table costs its entries,
    // not its capacity.
    std::vector<std::size_t, TSlotAllocator<std::size_t>> used_;
    // The keys longer than InlineKeyBytes, in the order of their entries in used_.
    TPlainArray<char> keys_;
    TMemoryBudget* budget_ = nullptr;
    std::size_t reserved_ = 0; // taken from budget_
};

template <typename TValue> template <typename Keep> void TKeyTable<TValue>::KeepIf(Keep&& keep) {
    std::vector<TSlot, TSlotAllocator<TSlot>> kept;
    std::size_t keyBytes = 0;
    for (const std::size_t index : used_) {
        TSlot& slot = slots_[index];
        if (!keep(slot.Value))
            continue;
        // The keys lie in the order of the entries, so a kept one moves towards the front.
        if (slot.KeyLength > InlineKeyBytes) {
            std::memmove(keys_.data() + keyBytes, keys_.data() + slot.KeyOffset, slot.KeyLength);
            slot.KeyOffset = keyBytes;
            keyBytes += slot.KeyLength;
        }
        kept.push_back(slot);
    }
    EmptySlots();
    used_.clear();
    keys_.Truncate(keyBytes);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : kept) {
        std::size_t index = slot.Hash & mask;
        while (slots_[index].Hash != 0)
            index = (index + 1) & mask;
        slots_[index] = slot;
        used_.push_back(index);
    }
}

// The keys whose hash lies below a threshold, halved whenever they grow past a number: the
// number of distinct keys is estimated from them, whatever the order of the keys, and
// samples gathered apart merge into the sample of all their keys.
class TKeySample {
  public:
    static constexpr std::size_t Kept = 4096;
    // Adds the key of SampleHash `hash`.
    void Add(std::uint64_t hash);
    void Merge(const TKeySample& other);
    void Clear();
    std::int64_t Estimate() const;
    // Three standard errors of the estimate, relative to it.
    double Error() const;
    // Writes the sample, and reads one written so in its place; throws EDataError.
    void Save(TDataWriter& out) const;
    void Load(TDataReader& in);

  private:
    bool Holds(std::uint64_t hash) const { return level_ == 0 || (hash >> (64 - level_)) == 0; }
    void Halve();

    std::vector<std::uint64_t> hashes_; // sorted
    unsigned level_ = 0;                // the threshold is 2^(64 - level_)
};

// Traffic by host, path, agent, ...: exact for every key while the budget gives the table
// room. Past it, the table keeps the keys with the most hits in the room it has (counts
// thinned as they are past a fixed number of entries, the decrements added up as the
// error bound) and estimates its distinct keys from a sample.
class TTrafficTable : public TKeyTable<TTraffic> {
  public:
    // Adds the traffic of one hit or more to the entry of `key`.
    void Add(std::string_view key, std::uint64_t hash, const TTraffic& traffic);
    void Add(std::string_view key, const TTraffic& traffic) { Add(key, HashOf(key), traffic); }
    // Adds the traffic of `other`, gathered over other lines.
    void Merge(const TTrafficTable& other);
    // The same, taking the table: its entries, once copied out, give back their room in the
    // budget before they are added here.
    void Absorb(TTrafficTable&& other);
    void Clear();

    bool Estimated() const { return estimated_; }
    // Each key's hits lie between its count and its count plus HitsError (0 when exact); a
    // key not in the table had at most HitsError hits. Its page views and bytes fall short
    // by at most HitsError page views and BytesError bytes.
    std::int64_t HitsError() const { return hitsError_; }
    std::int64_t BytesError() const { return hitsError_ * largestBytes_; }
    // The distinct keys seen, and its error relative to it (0 when exact). An estimate lies
    // between the keys kept and the hits added: each key came with a hit at least.
    std::int64_t Distinct() const;
    double DistinctError() const;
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

    bool estimated_ = false;
    std::int64_t hitsError_ = 0;
    std::int64_t largestBytes_ = 0; // of one hit, over the traffic added (the mean of a merge)
    std::int64_t addedHits_ = 0;
    TKeySample sample_; // once estimated
};
